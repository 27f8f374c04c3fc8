#pragma once

#include <QString>

namespace textio {

// An exclusive lock on a file (flock), which processes take in turns. The
// system drops it when its holder ends, however it ends, so a crash leaves
// no lock behind and nothing has to judge whether one is stale. The holder
// removes the file when it lets go, so that it is there only while held;
// a process that took the lock on a file since removed sees that the name
// no longer leads to its file and tries again.
class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock(); // removes the file and releases the lock

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum class Result { Locked, Busy, Failed };
    // Takes the lock without waiting. Busy: another process holds it.
    // Failed: the file cannot be made or opened (errorString() says why).
    Result tryLock();
    QString errorString() const { return m_error; }

private:
    QByteArray m_path;
    int m_fd = -1;
    QString m_error;
};

} // namespace textio
