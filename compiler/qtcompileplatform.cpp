#include "qtcompileplatform.h"

#include "textio/error.h"

#include <QThread>

void QtScriptProcess::start(const QString &program, const QStringList &arguments)
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
    m_output.clear();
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
    m_output += m_process.readAll();
    return m_process.state() != QProcess::NotRunning;
}

bool QtScriptProcess::succeeded()
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}

QByteArray QtScriptProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

void QtScriptProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished();
}

void SteadyClock::pause(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}
