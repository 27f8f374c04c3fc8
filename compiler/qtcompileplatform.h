#pragma once

#include "compileplatform.h"

#include <QElapsedTimer>
#include <QProcess>

// The compile command's platform on Qt.

// The script runs in a session of its own, so that stopping it stops what it
// started too (the assembler, pasmo). Of what it prints, only the last
// kKeptOutputBytes are kept: enough for any message, and a script that
// floods its output cannot fill the editor's memory.
class QtScriptProcess : public ScriptProcess
{
public:
    static constexpr qsizetype kKeptOutputBytes = 64 * 1024;

    // isRunning() waits up to `waitPerLookMs` for the script to end: 0 for a
    // window that must stay responsive, more where nothing else has to run.
    explicit QtScriptProcess(int waitPerLookMs = 0) : m_waitPerLookMs(waitPerLookMs) {}
    ~QtScriptProcess() override;

    void start(const QString &program, const QStringList &arguments) override;
    bool isRunning() override;
    bool succeeded() override;
    QByteArray output() override;
    void kill() override;

private:
    void keepOutput();

    QProcess m_process;
    QByteArray m_output;
    int m_waitPerLookMs;
};

class SteadyClock : public Clock
{
public:
    SteadyClock() { m_timer.start(); }
    double seconds() override { return m_timer.nsecsElapsed() / 1e9; }
    void pause(double seconds) override;

private:
    QElapsedTimer m_timer;
};
