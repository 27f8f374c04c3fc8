#include "pasmorun.h"

#include "exitguard.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ionasm {

namespace {

constexpr int kPasmoTimeoutMs = 60000;

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The child gets its files as descriptors 0 to 4 through dup2; one that
// already had such a number would keep its close-on-exec flag there.
constexpr int kFirstFreeDescriptor = 5;

int memoryFile(const char *name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        throw textio::Error(systemError("cannot make an in-memory file for pasmo"));
    if (fd >= kFirstFreeDescriptor)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    close(fd);
    if (moved < 0)
        throw textio::Error(systemError("cannot make an in-memory file for pasmo"));
    return moved;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw textio::Error(systemError("cannot hand the source to pasmo"));
        done += n;
    }
}

QByteArray readAll(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        throw textio::Error(systemError("cannot read what pasmo wrote"));
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// pasmo reports its first fault as "ERROR on line N of file F" and then
// "ERROR: what"; N is a line of the translated source. Our names reach pasmo
// with kNamePrefix in front, which the message does not show.
textio::Error explainFailure(const QByteArray &output, const PasmoSource &source)
{
    const QString text = QString::fromLocal8Bit(output);
    static const QRegularExpression where(QStringLiteral("ERROR on line (\\d+) of file"));
    static const QRegularExpression what(QStringLiteral("^ERROR: (.*)$"), QRegularExpression::MultilineOption);
    const auto whereMatch = where.match(text);
    const auto whatMatch = what.match(text);
    QString message = whatMatch.hasMatch() ? whatMatch.captured(1).trimmed() : text.trimmed();
    message.replace(QLatin1Char('\'') + QLatin1String(kNamePrefix), QStringLiteral("'"));
    const int line = whereMatch.hasMatch() ? whereMatch.captured(1).toInt() : 0;
    if (line >= 1 && size_t(line) <= source.lineOrigins.size())
        return textio::Error(source.lineOrigins[line - 1], message);
    return textio::Error(QStringLiteral("pasmo: ") + message);
}

// Lines of pasmo's symbol table read "name<tab>EQU 09D95H".
void readMarkers(const QByteArray &symbols, Assembled &result, size_t codeCount)
{
    result.codeAddresses.assign(codeCount, -1);
    const QByteArray codePrefix = kCodeMarker;
    for (const QByteArray &line : symbols.split('\n')) {
        if (!line.startsWith("ziza_"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3 || !fields[2].endsWith('H'))
            continue;
        bool addressOk = false;
        const int address = fields[2].chopped(1).toInt(&addressOk, 16);
        if (!addressOk)
            continue;
        if (fields[0] == kOriginMarker)
            result.origin = address;
        if (fields[0].startsWith(codePrefix)) {
            bool numberOk = false;
            const qulonglong index = fields[0].mid(codePrefix.size()).toULongLong(&numberOk);
            if (numberOk && index < codeCount)
                result.codeAddresses[index] = address;
        }
    }
}

// Waits for `pid` up to `timeoutMs`; returns false when it is still running.
bool waitForExit(pid_t pid, int timeoutMs, int &status)
{
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int ready;
        do
            ready = poll(&p, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0)
            return false;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    // Kernels before 5.3: look every millisecond.
    for (int waited = 0; waited <= timeoutMs; ++waited) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        usleep(1000);
    }
    return false;
}

} // namespace

PasmoRun::PasmoRun(const PasmoSource &source) : m_source(source)
{
    const int input = memoryFile("pasmo-source");
    try {
        m_binary = memoryFile("pasmo-binary");
        m_symbols = memoryFile("pasmo-symbols");
        m_output = memoryFile("pasmo-output");
        writeAll(input, source.text);
        if (lseek(input, 0, SEEK_SET) != 0)
            throw textio::Error(systemError("cannot hand the source to pasmo"));

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, input, 0);
        posix_spawn_file_actions_adddup2(&files, m_output, 1);
        posix_spawn_file_actions_adddup2(&files, m_output, 2);
        posix_spawn_file_actions_adddup2(&files, m_binary, 3);
        posix_spawn_file_actions_adddup2(&files, m_symbols, 4);
        // pasmo starts with no signal held back and every ending signal at
        // its default, whatever we hold or handle.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        // pasmo opens its files by name; /dev/fd/N names our descriptors.
        char *const arguments[] = {const_cast<char *>("pasmo"), const_cast<char *>("--bin"),
                                   const_cast<char *>("/dev/fd/0"), const_cast<char *>("/dev/fd/3"),
                                   const_cast<char *>("/dev/fd/4"), nullptr};
        int failure;
        {
            const exitguard::SignalsHeld held;
            failure = posix_spawnp(&m_pid, "pasmo", &files, &attributes, arguments, environ);
            if (failure == 0)
                m_watch = std::make_unique<exitguard::WatchedChild>(m_pid);
        }
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (failure != 0) {
            m_pid = -1;
            throw textio::Error(QStringLiteral("cannot start pasmo (Debian package pasmo): %1")
                               .arg(QString::fromLocal8Bit(std::strerror(failure))));
        }
    } catch (...) {
        close(input);
        closeFiles();
        throw;
    }
    close(input);
}

PasmoRun::~PasmoRun()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_watch.reset();
    }
    closeFiles();
}

void PasmoRun::closeFiles()
{
    for (int *fd : {&m_binary, &m_symbols, &m_output}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

Assembled PasmoRun::finish()
{
    int status = 0;
    if (!waitForExit(m_pid, kPasmoTimeoutMs, status))
        throw textio::Error(QStringLiteral("pasmo did not finish")); // the destructor kills it
    m_pid = -1;
    m_watch.reset();
    if (WIFSIGNALED(status))
        throw textio::Error(QStringLiteral("pasmo: ended by signal %1").arg(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw explainFailure(readAll(m_output), m_source);

    Assembled result;
    result.bytes = readAll(m_binary);
    readMarkers(readAll(m_symbols), result, m_source.codeMarkers.size());
    return result;
}

} // namespace ionasm
