#include "programfolder.h"

#include "textio/error.h"
#include "textio/textfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

const QString kScript = QStringLiteral("asm.bat");

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
}

bool isCurrent(const QString &source, const QString &entry)
{
    const QFileInfo info(entry);
    if (info.isSymLink())
        return info.symLinkTarget() == QFileInfo(source).absoluteFilePath() && info.exists();
    return info.isFile() && sameContent(source, entry);
}

// Puts a link to `source` (or a copy of it) at `entry`, replacing whatever
// was there in one rename, so a compile never sees a half-written file.
void replaceEntry(const QString &source, const QString &entry)
{
    namespace fs = std::filesystem;
    const fs::path target = QFileInfo(source).absoluteFilePath().toStdString();
    const fs::path fresh = (entry + QStringLiteral(".new")).toStdString();
    std::error_code ignored;
    fs::remove(fresh, ignored);

    std::error_code linkError;
    fs::create_symlink(target, fresh, linkError);
    if (linkError) {
        QFile::remove(QString::fromStdString(fresh.string()));
        QFile in(source);
        if (!in.copy(QString::fromStdString(fresh.string())))
            throw textio::Error(QStringLiteral("Cannot copy \"%1\" into \"%2\": %3")
                                    .arg(source, QFileInfo(entry).path(), in.errorString()));
        QFile::setPermissions(QString::fromStdString(fresh.string()), QFile::permissions(source));
    }
    std::error_code renameError;
    fs::rename(fresh, entry.toStdString(), renameError);
    if (renameError) {
        fs::remove(fresh, ignored);
        throw textio::Error(textio::describe(QStringLiteral("write"), entry,
                                             QString::fromLocal8Bit(renameError.message().c_str())));
    }
}

} // namespace

QStringList programFolderFiles()
{
    return {kScript, QStringLiteral("ion.inc"), QStringLiteral("ionasm")};
}

ProgramFolderLookup programFolderLookup()
{
    return {
        QCoreApplication::applicationDirPath(),
        QStringLiteral(ZIZA_INSTALLED_ASSEMBLER_DIR),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/ziza/program"),
    };
}

bool canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(textio::joinPath(folder, QStringLiteral(".ziza-write-probe-XXXXXX")));
    return probe.open();
}

void prepareProgramFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw textio::Error(QStringLiteral("Cannot create the program folder \"%1\".").arg(to));
    for (const QString &name : programFolderFiles()) {
        const QString source = textio::joinPath(from, name);
        const QString entry = textio::joinPath(to, name);
        if (!QFileInfo(source).isFile())
            throw textio::Error(QStringLiteral("\"%1\" is missing, so the program folder \"%2\" cannot be prepared.")
                                    .arg(source, to));
        if (isCurrent(source, entry))
            continue;
        replaceEntry(source, entry);
    }
}

ProgramFolder findProgramFolder(const ProgramFolderLookup &lookup)
{
    ProgramFolder found;
    found.assembler = lookup.executableFolder;
    if (!QFileInfo::exists(textio::joinPath(lookup.executableFolder, kScript))) {
        const QString installed = QDir::cleanPath(lookup.executableFolder + u'/' + lookup.installedRelative);
        if (QFileInfo::exists(textio::joinPath(installed, kScript)))
            found.assembler = installed;
    }
    const QString assembler = QDir::cleanPath(QFileInfo(found.assembler).absoluteFilePath()) + u'/';
    const bool systemCopy = !lookup.systemPrefix.isEmpty()
        && assembler.startsWith(QDir::cleanPath(lookup.systemPrefix) + u'/')
        && !assembler.startsWith(QStringLiteral("/usr/local/"));
    if (!systemCopy && canWriteIn(found.assembler)) {
        found.folder = found.assembler;
        return found;
    }
    found.folder = lookup.userFolder;
    found.perUser = true;
    try {
        prepareProgramFolder(found.assembler, lookup.userFolder);
    } catch (const textio::Error &error) {
        found.problem = error.message();
    }
    return found;
}

void keepProgramFolderCurrent(const ProgramFolder &programFolder)
{
    if (programFolder.perUser)
        prepareProgramFolder(programFolder.assembler, programFolder.folder);
}
