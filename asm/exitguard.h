#pragma once

#include <QByteArray>
#include <QString>

#include <signal.h>
#include <sys/types.h>

// What ionasm undoes when SIGTERM, SIGINT or SIGHUP ends it (the editor's
// time limit, a closed terminal, Ctrl+C): pasmo runs under way are killed and
// half-written program files removed; then the process ends by that signal.
// Ordinary exits undo the same through the destructors.
namespace ionasm::exitguard {

void installSignalHandlers();

// While it lives, the signal handler kills this child.
class WatchedChild
{
public:
    explicit WatchedChild(pid_t pid);
    ~WatchedChild();
    WatchedChild(const WatchedChild &) = delete;
    WatchedChild &operator=(const WatchedChild &) = delete;

private:
    int m_slot;
};

// While it lives, the signal handler removes this file (whether it has been
// made yet or not).
class WatchedFile
{
public:
    explicit WatchedFile(const QString &path);
    ~WatchedFile();
    WatchedFile(const WatchedFile &) = delete;
    WatchedFile &operator=(const WatchedFile &) = delete;

private:
    QByteArray m_path; // the encoded name, which the handler reads
    int m_slot;
};

// Holds SIGTERM, SIGINT and SIGHUP back while it lives, so that a child is
// never started without being watched.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t m_saved;
};

} // namespace ionasm::exitguard
