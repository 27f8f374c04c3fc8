// Which program folder a compile uses, and how the user's own one is kept.

#include "compiler/programfolder.h"
#include "testfiles.h"
#include "textio/error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An assembler folder as installed: the three files asm.bat needs.
void makeAssemblerFolder(const QString &folder, const QByteArray &version = "1")
{
    QDir().mkpath(folder);
    for (const QString &name : programFolderFiles())
        writeBytes(folder + u'/' + name, name.toUtf8() + " version " + version);
}

} // namespace

class TstProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void folderBesideTheExecutable();
    void installedFolderFoundFromTheExecutable();
    void systemInstallIsNeverWritten();
    void userFolderMirrorsTheInstalledFiles();
    void staleEntriesArePutRight();
    void missingInstalledFileIsReported();
};

void TstProgramFolder::folderBesideTheExecutable()
{
    // The build: asm.bat beside the executable, in a folder that can be written.
    QTemporaryDir top;
    const QString exe = top.filePath(QStringLiteral("program"));
    makeAssemblerFolder(exe);
    makeAssemblerFolder(top.filePath(QStringLiteral("libexec/ziza")));
    const ProgramFolder found = findProgramFolder({exe, QStringLiteral("../libexec/ziza"), top.filePath(QStringLiteral("user"))});
    QCOMPARE(found.folder, exe);
    QVERIFY(!found.perUser);
    QVERIFY(found.problem.isEmpty());
    QVERIFY(!QFileInfo::exists(top.filePath(QStringLiteral("user"))));
}

void TstProgramFolder::installedFolderFoundFromTheExecutable()
{
    // An install into a prefix of the user's own: bin/ziza and libexec/ziza.
    QTemporaryDir top;
    QDir().mkpath(top.filePath(QStringLiteral("bin")));
    const QString installed = top.filePath(QStringLiteral("libexec/ziza"));
    makeAssemblerFolder(installed);
    const ProgramFolder found = findProgramFolder(
        {top.filePath(QStringLiteral("bin")), QStringLiteral("../libexec/ziza"), top.filePath(QStringLiteral("user"))});
    QCOMPARE(found.folder, installed);
    QCOMPARE(found.assembler, installed);
    QVERIFY(!found.perUser);
}

void TstProgramFolder::systemInstallIsNeverWritten()
{
    // The distribution's package: even a user who may write there (root)
    // assembles in the per-user folder, so the package's folder stays as
    // installed.
    QTemporaryDir top;
    QDir().mkpath(top.filePath(QStringLiteral("usr/bin")));
    const QString installed = top.filePath(QStringLiteral("usr/libexec/ziza"));
    makeAssemblerFolder(installed);
    ProgramFolderLookup lookup{top.filePath(QStringLiteral("usr/bin")), QStringLiteral("../libexec/ziza"),
                               top.filePath(QStringLiteral("user"))};
    lookup.systemPrefix = top.filePath(QStringLiteral("usr"));
    // Both executables: ziza in bin, ziza-editor beside the script.
    for (const QString &executableFolder : {top.filePath(QStringLiteral("usr/bin")), installed}) {
        lookup.executableFolder = executableFolder;
        const ProgramFolder found = findProgramFolder(lookup);
        QCOMPARE(found.assembler, installed);
        QCOMPARE(found.folder, top.filePath(QStringLiteral("user")));
        QVERIFY(found.perUser);
        QVERIFY(found.problem.isEmpty());
    }
}

void TstProgramFolder::userFolderMirrorsTheInstalledFiles()
{
    QTemporaryDir top;
    const QString installed = top.filePath(QStringLiteral("libexec/ziza"));
    const QString user = top.filePath(QStringLiteral("data/ziza/program"));
    makeAssemblerFolder(installed);
    prepareProgramFolder(installed, user);
    for (const QString &name : programFolderFiles()) {
        QCOMPARE(readBytes(user + u'/' + name), readBytes(installed + u'/' + name));
        QVERIFY2(QFileInfo(user + u'/' + name).isSymLink(), qPrintable(name));
    }
    // An upgrade of the installed files shows through at once.
    makeAssemblerFolder(installed, "2");
    prepareProgramFolder(installed, user);
    QCOMPARE(readBytes(user + QStringLiteral("/ion.inc")), QByteArray("ion.inc version 2"));
}

void TstProgramFolder::staleEntriesArePutRight()
{
    // A copy of an older version, a link to a former install and a file the
    // user removed all come back as the installed files.
    QTemporaryDir top;
    const QString installed = top.filePath(QStringLiteral("new"));
    const QString former = top.filePath(QStringLiteral("old"));
    const QString user = top.filePath(QStringLiteral("user"));
    makeAssemblerFolder(installed, "new");
    makeAssemblerFolder(former, "old");
    QDir().mkpath(user);
    writeBytes(user + QStringLiteral("/asm.bat"), "asm.bat version old");
    QVERIFY(QFile::link(former + QStringLiteral("/ion.inc"), user + QStringLiteral("/ion.inc")));
    writeBytes(user + QStringLiteral("/tmp.z80"), "a compile's source");

    prepareProgramFolder(installed, user);
    for (const QString &name : programFolderFiles())
        QCOMPARE(readBytes(user + u'/' + name), name.toUtf8() + " version new");
    QCOMPARE(readBytes(user + QStringLiteral("/tmp.z80")), QByteArray("a compile's source"));
    QCOMPARE(QDir(user).entryList(QDir::Files | QDir::System).size(), 4); // no leftovers
}

void TstProgramFolder::missingInstalledFileIsReported()
{
    QTemporaryDir top;
    const QString installed = top.filePath(QStringLiteral("libexec/ziza"));
    makeAssemblerFolder(installed);
    QFile::remove(installed + QStringLiteral("/ionasm"));
    try {
        prepareProgramFolder(installed, top.filePath(QStringLiteral("user")));
        QFAIL("the missing file went unnoticed");
    } catch (const textio::Error &error) {
        const QString problem = error.message();
        QVERIFY2(problem.contains(QStringLiteral("ionasm")) && problem.contains(QStringLiteral("missing")),
                 qPrintable(problem));
    }
}

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
