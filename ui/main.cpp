// ziza-editor: the window, --send and --run, started by ziza in its place
// (cli/main.cpp). It reads the same command line and can compile as well.

#include "cli/commandline.h"
#include "frmprinc.h"
#include "programwindow.h"
#include "runcommand.h"

#include "link/sendcommandline.h"
#include "settings/appsettings.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

int sendProgramFile(const CommandLine &commandLine)
{
    const QString settingsProblem = settings::takeProblem();
    if (!settingsProblem.isEmpty())
        std::fprintf(stderr, "ziza: warning: %s\n", qPrintable(settingsProblem));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return calclink::runSendCommand({commandLine.sendFile, commandLine.calc, commandLine.cable, commandLine.port},
                                    calclink::loadLinkSettings(), out, err);
}

int runProgramFile(const CommandLine &commandLine)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runProgramFile({commandLine.runFile, commandLine.keys, commandLine.screensFolder}, out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    // The modes without a window run under a core application, so that they
    // work without a display.
    CommandLine commandLine;
    {
        QCoreApplication app(argc, argv);
        if (const std::optional<int> status = readProgramCommandLine(argc, argv, &commandLine))
            return *status;
        if (commandLine.send)
            return sendProgramFile(commandLine);
        if (commandLine.run)
            return runProgramFile(commandLine);
        if (commandLine.compile)
            return compileDocuments(commandLine);
    }

    if (!editorHasDisplay())
        return 1;
    QApplication app(argc, argv);
    nameTheProgram();
    QGuiApplication::setDesktopFileName(QStringLiteral(ZIZA_APP_ID));

    FrmPRinc window;
    // A program file opens its small window alone; closing it ends the program.
    if (commandLine.files.size() == 1 && isProgramFile(commandLine.files.first())) {
        window.openProgramFile(commandLine.files.first());
        // The virtual calculator, when the program was run there, goes on.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                return app.exec();
        return 0;
    }
    window.show();
    if (!commandLine.files.isEmpty()) {
        // Once the window is up, so that a message about the file shows over it.
        const QString file = commandLine.files.first();
        QTimer::singleShot(0, &window, [&window, file] { window.openFile(file); });
    }
    return app.exec();
}
