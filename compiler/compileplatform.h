#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the compile command needs from the platform besides the window: a
// process for the assembler script and a monotonic clock. The program uses
// QProcess and QElapsedTimer (qtcompileplatform.h); tests use scripted stand-ins.

class ScriptProcess
{
public:
    virtual ~ScriptProcess() = default;

    // Starts `program` with `arguments`, each handed over as it stands, with
    // no shell in between. Throws textio::Error naming the program and the
    // reason when it cannot start.
    virtual void start(const QString &program, const QStringList &arguments) = 0;
    virtual bool isRunning() = 0;
    // After the end: whether it exited normally with status 0.
    virtual bool succeeded() = 0;
    // Everything it printed so far, standard output and standard error mixed.
    virtual QByteArray output() = 0;
    virtual void kill() = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual double seconds() = 0;         // monotonic, from any fixed start
    virtual void pause(double seconds) = 0; // a short rest between two yields
};
