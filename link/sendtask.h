#pragma once

#include "sendprogram.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

namespace calclink {

// One send on a thread of its own, so that the window stays responsive. Its
// signals arrive on the thread that created the task.
class SendTask : public QObject
{
    Q_OBJECT

public:
    SendTask(const QString &path, const LinkSettings &settings, QObject *parent = nullptr);
    // Asks a running send to stop and waits for it to end.
    ~SendTask() override;

    void start();
    // Safe from any thread; the send stops at its next block or wait.
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }

signals:
    void progressed(const calclink::SendProgress &progress);
    void finished(const calclink::SendResult &result);

private:
    QString m_path;
    LinkSettings m_settings;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    std::thread m_thread;
};

} // namespace calclink

Q_DECLARE_METATYPE(calclink::SendProgress)
Q_DECLARE_METATYPE(calclink::SendResult)
