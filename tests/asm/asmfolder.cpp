#include "asmfolder.h"

#include "compiler/iongenerator.h"
#include "compiler/linesplitter.h"
#include "document/documentformat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

AsmFolder::AsmFolder()
{
    for (const char *name : {"asm.bat", "ion.inc", "ionasm"}) {
        const QString from = QStringLiteral(ZIZA_PROGRAM_DIR "/") + QLatin1String(name);
        if (!QFile::copy(from, filePath(QLatin1String(name))))
            qFatal("cannot copy %s into the test folder", qPrintable(from));
    }
}

QByteArray AsmFolder::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void AsmFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

bool AsmFolder::exists(const QString &name) const
{
    return QFile::exists(filePath(name));
}

QByteArray AsmFolder::program(const QString &name) const
{
    // 55 bytes of file header, then the variable: the length of its header,
    // that header, the data length, and the data: a length word, the program.
    const QByteArray file = read(name);
    const auto word = [&file](qsizetype at) {
        return at + 1 < file.size() ? int(uchar(file[at]) | uchar(file[at + 1]) << 8) : -1;
    };
    const int headerSize = word(55);
    if (headerSize < 0)
        return {};
    const qsizetype lengthAt = 55 + 2 + headerSize + 2;
    const int length = word(lengthAt);
    if (length < 0 || lengthAt + 2 + length > file.size())
        return {};
    return file.mid(lengthAt + 2, length);
}

QList<QByteArray> AsmFolder::generateSource(const QByteArray &programName, const QByteArray &body,
                                            StringCodes codes) const
{
    const QString document = filePath(QStringLiteral("text.zzz"));
    writeDocument(document, DocumentBytes{programName, "tmp", body});
    const int nbLignes = DecouperLignes(document, m_dir.path());
    GenererSourceIon(m_dir.path(), kIonHeaderTemplate, programName, nbLignes, {}, {}, codes);

    QList<QByteArray> lines;
    textio::LineReader reader(filePath(kLineFileName));
    while (!reader.atEnd())
        lines << reader.readLine();
    return lines;
}

AsmFolder::Result AsmFolder::runAsmBat(const QStringList &arguments, const QProcessEnvironment &environment) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::rootPath());
    process.start(filePath(QStringLiteral("asm.bat")), arguments);
    if (!process.waitForFinished(120000))
        qFatal("asm.bat did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}
