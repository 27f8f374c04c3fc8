#include "filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textio {
namespace {

// Whether the name still leads to the open file `fd`.
bool nameLeadsTo(const QByteArray &path, int fd)
{
    struct stat byName {};
    struct stat open {};
    return ::lstat(path.constData(), &byName) == 0 && ::fstat(fd, &open) == 0
        && byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

} // namespace

FileLock::FileLock(const QString &path) : m_path(QFile::encodeName(path)) {}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd); // closing the last descriptor releases the lock
}

FileLock::Result FileLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Locked;
    // A few rounds, for a file removed by its holder between our open and
    // our lock.
    for (int round = 0; round < 3; ++round) {
        // Never through a link: the lock is this folder's own file.
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK || error == EINTR)
                return Result::Busy;
            m_error = QString::fromLocal8Bit(std::strerror(error));
            return Result::Failed;
        }
        if (nameLeadsTo(m_path, fd)) {
            m_fd = fd;
            return Result::Locked;
        }
        ::close(fd);
    }
    return Result::Busy;
}

} // namespace textio
