#include "error.h"

namespace textio {

QString describe(const QString &action, const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(action, path, reason);
}

} // namespace textio
