#include "ionbuild.h"

#include "tiprogram.h"
#include "textio/calcname.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace ionasm {

const CalcTarget kTi83{"TI-83", "83p", CALC_TI83, false, 27000, 0x10000};
// The TI-83 Plus resets when it runs code at $C000 or above.
const CalcTarget kTi83Plus{"TI-83 Plus", "8xp", CALC_TI83P, true, 24000, 0xC000};

namespace {

QString hex(int address)
{
    return QStringLiteral("$%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

// The program is named after the source file, upper-cased.
QByteArray programName(const QString &base)
{
    const QString name = base.toUpper();
    textio::checkCalculatorName(name);
    return name.toLatin1();
}

} // namespace

QByteArray assembleFor(const QString &sourcePath, const QString &shownName, const CalcTarget &target)
{
    QSet<QByteArray> defined;
    if (target.definesTI83P)
        defined.insert("TI83P");
    const bool markCode = target.codeLimit < 0x10000;

    PasmoSource source;
    Preprocessor(defined).run(sourcePath, shownName, [&](const SourceLine &line) {
        return translateLine(line, markCode, source);
    });
    const Assembled result = runPasmo(source);

    if (result.bytes.isEmpty())
        throw textio::Error(QStringLiteral("%1: no program: the source gives no byte").arg(shownName));
    // pasmo wraps round past $FFFF; what got there is far too large anyway.
    if (result.origin + result.bytes.size() > 0x10000) {
        throw textio::Error(QStringLiteral("%1: the program runs past the top of memory, far more than the "
                                      "%2 bytes of free memory of a %3").arg(shownName)
                           .arg(target.maxProgramBytes).arg(QString::fromLatin1(target.modelName)));
    }
    if (result.bytes.size() > target.maxProgramBytes) {
        throw textio::Error(QStringLiteral("%1: the program is %2 bytes, more than the %3 bytes of free "
                                      "memory of a %4").arg(shownName).arg(result.bytes.size())
                           .arg(target.maxProgramBytes).arg(QString::fromLatin1(target.modelName)));
    }
    for (size_t i = 0; i < result.codeAddresses.size(); ++i) {
        if (result.codeAddresses[i] >= target.codeLimit) {
            throw textio::Error(source.codeMarkers[i],
                           QStringLiteral("instruction at %1, at or above %2, where the %3 resets; "
                                          "the text is too long for it")
                               .arg(hex(result.codeAddresses[i]), hex(target.codeLimit),
                                    QString::fromLatin1(target.modelName)));
        }
    }
    return result.bytes;
}

void buildProgramFile(const QString &folder, const QString &base, const CalcTarget &target)
{
    const QDir dir(folder);
    const QString finalPath = dir.filePath(base + '.' + QLatin1String(target.extension));
    // Two runs at once (a second compile while the first one works) must not
    // share a temporary file.
    const QString partialPath = finalPath + QStringLiteral(".partial") + QString::number(getpid());
    try {
        const QByteArray name = programName(base);
        const QByteArray program = assembleFor(dir.filePath(base + QStringLiteral(".z80")),
                                               base + QStringLiteral(".z80"), target);
        writeProgramFile(partialPath, target.model, name, program);
        if (std::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(finalPath).constData()) != 0)
            throw textio::Error(QStringLiteral("cannot rename %1 to %2").arg(partialPath, finalPath));
    } catch (...) {
        QFile::remove(partialPath);
        QFile::remove(finalPath);
        throw;
    }
}

} // namespace ionasm
