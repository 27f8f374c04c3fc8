#include "sendtask.h"

#include <QMetaObject>
#include <QPointer>

namespace calclink {

namespace {

// Hands the sending thread's reports to the task's own thread.
class QueuedObserver : public SendObserver
{
public:
    QueuedObserver(SendTask *task, std::atomic_bool &cancel) : m_task(task), m_cancel(cancel) {}

    void progress(const SendProgress &progress) override
    {
        SendTask *task = m_task;
        QMetaObject::invokeMethod(task, [task, progress] { emit task->progressed(progress); },
                                  Qt::QueuedConnection);
    }
    bool cancelRequested() override { return m_cancel; }

private:
    SendTask *m_task;
    std::atomic_bool &m_cancel;
};

} // namespace

SendTask::SendTask(const QString &path, const LinkSettings &settings, QObject *parent)
    : QObject(parent), m_path(path), m_settings(settings)
{
    qRegisterMetaType<SendProgress>();
    qRegisterMetaType<SendResult>();
}

SendTask::~SendTask()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SendTask::start()
{
    if (m_running || m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] {
        QueuedObserver observer(this, m_cancel);
        const SendResult result = sendProgram(m_path, m_settings, observer);
        // Queued after every progress report, so `finished` comes last.
        QMetaObject::invokeMethod(this, [this, result] {
            m_running = false;
            emit finished(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace calclink
