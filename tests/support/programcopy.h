#pragma once

#include "asmfolder.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A copy of the program with its own program folder: ziza and ziza-editor
// beside asm.bat, ion.inc and ionasm. It runs as a command would from a terminal
// without a display.
class ProgramCopy
{
public:
    ProgramCopy()
    {
        for (const char *name : {"ziza", "ziza-editor"})
            if (!QFile::copy(QStringLiteral(ZIZA_PROGRAM_DIR "/") + QLatin1String(name), m_folder.filePath(QLatin1String(name))))
                qFatal("cannot copy the program");
    }

    QString folder() const { return m_folder.path(); }
    QString executable() const { return m_folder.filePath(QStringLiteral("ziza")); }

    struct Run
    {
        int exitCode = -1; // -1 when it crashed
        QString out;
        QString err;
    };

    // Starts the program in `currentFolder`; `environment` adds to (or, with
    // an empty value, removes from) the test's own environment.
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &currentFolder,
                                    const QProcessEnvironment &environment = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(currentFolder);
        QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
        merged.remove(QStringLiteral("DISPLAY"));
        merged.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString &name : environment.keys()) {
            if (environment.value(name).isEmpty())
                merged.remove(name);
            else
                merged.insert(name, environment.value(name));
        }
        process->setProcessEnvironment(merged);
        process->start(executable(), arguments);
        return process;
    }

    static Run finish(QProcess &process, int timeoutMs = 120000)
    {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return {-2, {}, QStringLiteral("ziza did not finish in time")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    Run run(const QStringList &arguments, const QString &currentFolder,
            const QProcessEnvironment &environment = {}) const
    {
        return finish(*start(arguments, currentFolder, environment));
    }

private:
    AsmFolder m_folder;
};
