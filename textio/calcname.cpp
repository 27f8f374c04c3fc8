#include "calcname.h"

#include "error.h"

namespace textio {

void checkCalculatorName(const QString &name)
{
    if (name.isEmpty())
        throw Error(QStringLiteral("The calculator name is empty."));
    if (name.size() > kCalcNameSize)
        throw Error(QStringLiteral("The calculator name \"%1\" is longer than %2 characters.").arg(name).arg(kCalcNameSize));
    if (!(name[0] >= u'A' && name[0] <= u'Z'))
        throw Error(QStringLiteral("The calculator name \"%1\" must start with a letter.").arg(name));
    for (QChar c : name) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            throw Error(QStringLiteral("The calculator name \"%1\" may hold only the letters A to Z and the digits 0 to 9.").arg(name));
    }
}

} // namespace textio
