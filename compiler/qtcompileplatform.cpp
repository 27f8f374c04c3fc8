#include "qtcompileplatform.h"

#include "textio/error.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

// How long the script and its children get to clean up after SIGTERM.
constexpr int kGraceMs = 1000;

} // namespace

QtScriptProcess::~QtScriptProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

void QtScriptProcess::start(const QString &program, const QStringList &arguments)
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
    m_output.clear();
    // A session of its own makes the script the leader of a process group
    // that holds everything it starts.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setInputChannelMode(QProcess::ManagedInputChannel);
    m_process.start(program, arguments, QIODevice::ReadWrite);
    if (!m_process.waitForStarted())
        throw textio::Error(textio::describe(QStringLiteral("start"), program, m_process.errorString()));
    m_process.closeWriteChannel();
}

bool QtScriptProcess::isRunning()
{
    // Polling without waiting keeps the pipe drained and the state current.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(m_waitPerLookMs);
    keepOutput();
    return m_process.state() != QProcess::NotRunning;
}

bool QtScriptProcess::succeeded()
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

QByteArray QtScriptProcess::output()
{
    keepOutput();
    return m_output;
}

void QtScriptProcess::keepOutput()
{
    m_output += m_process.readAll();
    if (m_output.size() > kKeptOutputBytes)
        m_output.remove(0, m_output.size() - kKeptOutputBytes);
}

// Ends the script's whole process group: SIGTERM first, so that the
// assembler removes its temporary files, then SIGKILL for what is left.
void QtScriptProcess::kill()
{
    const qint64 group = m_process.processId();
    if (group <= 0)
        return;
    ::kill(pid_t(-group), SIGTERM);
    QElapsedTimer grace;
    grace.start();
    m_process.waitForFinished(kGraceMs);
    keepOutput();
    // The leader is reaped now; the group lives on while any child does.
    while (::kill(pid_t(-group), 0) == 0 && grace.elapsed() < kGraceMs)
        QThread::msleep(10);
    ::kill(pid_t(-group), SIGKILL);
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished();
    keepOutput();
}

void SteadyClock::pause(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}
