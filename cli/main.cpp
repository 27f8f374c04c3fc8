// ziza: compiles documents itself and starts ziza-editor, in its place, for
// the window, --send and --run. It loads Qt Core and the compiler only.

#include "commandline.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

const char kEditor[] = "ziza-editor";

// Beside this executable in the build; in the program's own folder
// (libexec/ziza) once installed.
QString editorExecutable()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + u'/' + QLatin1String(kEditor);
    if (QFileInfo::exists(beside))
        return beside;
    return QFileInfo(folder + QStringLiteral("/" ZIZA_INSTALLED_ASSEMBLER_DIR "/") + QLatin1String(kEditor))
        .absoluteFilePath();
}

// Replaces this process with the editor's executable, given the same
// arguments: the same process, so whoever started ziza (a desktop, a
// terminal, a script waiting for --send) sees the editor's exit status.
int startEditor(char *argv[])
{
    const QByteArray editor = QFile::encodeName(editorExecutable());
    std::fflush(stdout);
    ::execv(editor.constData(), argv);
    std::fprintf(stderr, "ziza: cannot start %s: %s; reinstall the program.\n", editor.constData(),
                 std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine;
    if (const std::optional<int> status = readProgramCommandLine(argc, argv, &commandLine))
        return *status;
    if (commandLine.compile)
        return compileDocuments(commandLine);
    if (!commandLine.send && !commandLine.run && !editorHasDisplay())
        return 1;
    return startEditor(argv);
}
