#include "exitguard.h"

#include "textio/error.h"

#include <QFile>

#include <atomic>

#include <signal.h>
#include <unistd.h>

namespace ionasm::exitguard {

namespace {

// Two models a run: two pasmo children and two partial files at most.
constexpr int kSlots = 8;

// Read by the signal handler, so lock-free atomics only.
std::atomic<pid_t> g_children[kSlots];
std::atomic<const char *> g_files[kSlots];

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<const char *>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onEndingSignal(int signal)
{
    for (auto &child : g_children) {
        const pid_t pid = child.load();
        if (pid > 0)
            kill(pid, SIGKILL);
    }
    for (auto &file : g_files) {
        if (const char *path = file.load())
            unlink(path);
    }
    // Ends by the signal itself once this handler returns (it is blocked
    // until then), so that whoever started us sees how we ended.
    ::signal(signal, SIG_DFL);
    raise(signal);
}

template <typename T>
int claim(std::atomic<T> (&table)[kSlots], T value)
{
    for (int i = 0; i < kSlots; ++i) {
        T empty{};
        if (table[i].compare_exchange_strong(empty, value))
            return i;
    }
    throw textio::Error(QStringLiteral("internal error: too many processes or files to watch"));
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void installSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    action.sa_mask = endingSignals(); // one handler at a time
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
}

WatchedChild::WatchedChild(pid_t pid) : m_slot(claim(g_children, pid)) {}

WatchedChild::~WatchedChild()
{
    g_children[m_slot].store(0);
}

WatchedFile::WatchedFile(const QString &path)
    : m_path(QFile::encodeName(path)), m_slot(claim(g_files, static_cast<const char *>(m_path.constData())))
{
}

WatchedFile::~WatchedFile()
{
    g_files[m_slot].store(nullptr);
}

SignalsHeld::SignalsHeld()
{
    const sigset_t set = endingSignals();
    sigprocmask(SIG_BLOCK, &set, &m_saved);
}

SignalsHeld::~SignalsHeld()
{
    sigprocmask(SIG_SETMASK, &m_saved, nullptr);
}

} // namespace ionasm::exitguard
