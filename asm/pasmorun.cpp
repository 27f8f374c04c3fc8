#include "pasmorun.h"

#include "textio/textfiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace ionasm {

namespace {

constexpr int kPasmoTimeoutMs = 60000;

// pasmo reports its first fault as "ERROR on line N of file F" and then
// "ERROR: what"; N is a line of the translated source.
textio::Error explainFailure(const QByteArray &output, const PasmoSource &source)
{
    const QString text = QString::fromLocal8Bit(output);
    static const QRegularExpression where(QStringLiteral("ERROR on line (\\d+) of file"));
    static const QRegularExpression what(QStringLiteral("^ERROR: (.*)$"), QRegularExpression::MultilineOption);
    const auto whereMatch = where.match(text);
    const auto whatMatch = what.match(text);
    const QString message = whatMatch.hasMatch() ? whatMatch.captured(1).trimmed() : text.trimmed();
    const int line = whereMatch.hasMatch() ? whereMatch.captured(1).toInt() : 0;
    if (line >= 1 && size_t(line) <= source.lineOrigins.size())
        return textio::Error(source.lineOrigins[line - 1], message);
    return textio::Error(QStringLiteral("pasmo: ") + message);
}

// Lines of pasmo's symbol table read "name<tab>EQU 09D95H".
void readMarkers(const QByteArray &symbols, Assembled &result, size_t codeCount)
{
    result.codeAddresses.assign(codeCount, -1);
    const QByteArray codePrefix = kCodeMarker;
    for (const QByteArray &line : symbols.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3 || !fields[2].endsWith('H'))
            continue;
        bool addressOk = false;
        const int address = fields[2].chopped(1).toInt(&addressOk, 16);
        if (!addressOk)
            continue;
        if (fields[0] == kOriginMarker)
            result.origin = address;
        if (fields[0].startsWith(codePrefix)) {
            bool numberOk = false;
            const qulonglong index = fields[0].mid(codePrefix.size()).toULongLong(&numberOk);
            if (numberOk && index < codeCount)
                result.codeAddresses[index] = address;
        }
    }
}

} // namespace

Assembled runPasmo(const PasmoSource &source)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw textio::Error(QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString()));
    const QString asmPath = folder.filePath(QStringLiteral("source.asm"));
    const QString binPath = folder.filePath(QStringLiteral("program.bin"));
    const QString symPath = folder.filePath(QStringLiteral("program.sym"));
    textio::writeWholeFile(asmPath, source.text, textio::LineWriter::Mode::Direct);

    QProcess pasmo;
    pasmo.setProcessChannelMode(QProcess::MergedChannels);
    pasmo.start(QStringLiteral("pasmo"), {QStringLiteral("--bin"), asmPath, binPath, symPath});
    if (!pasmo.waitForStarted())
        throw textio::Error(QStringLiteral("cannot start pasmo (Debian package pasmo): %1").arg(pasmo.errorString()));
    if (!pasmo.waitForFinished(kPasmoTimeoutMs)) {
        pasmo.kill();
        pasmo.waitForFinished();
        throw textio::Error(QStringLiteral("pasmo did not finish"));
    }
    const QByteArray output = pasmo.readAll();
    if (pasmo.exitStatus() != QProcess::NormalExit || pasmo.exitCode() != 0)
        throw explainFailure(output, source);

    Assembled result;
    result.bytes = textio::readWholeFile(binPath);
    readMarkers(textio::readWholeFile(symPath), result, source.codeMarkers.size());
    return result;
}

} // namespace ionasm
