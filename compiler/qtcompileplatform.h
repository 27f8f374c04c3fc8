#pragma once

#include "compileplatform.h"

#include <QElapsedTimer>
#include <QProcess>

// The compile command's platform on Qt.

class QtScriptProcess : public ScriptProcess
{
public:
    // isRunning() waits up to `waitPerLookMs` for the script to end: 0 for a
    // window that must stay responsive, more where nothing else has to run.
    explicit QtScriptProcess(int waitPerLookMs = 0) : m_waitPerLookMs(waitPerLookMs) {}

    void start(const QString &program, const QStringList &arguments) override;
    bool isRunning() override;
    bool succeeded() override;
    QByteArray output() override;
    void kill() override;

private:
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
