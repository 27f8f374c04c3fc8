#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// Lets a file dropped anywhere on a window open, through `open`. Text dropped
// into a text box is left to the box, which inserts it.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    using OpenFn = std::function<void(const QString &path)>;

    // Watches `window` and its widgets; create it once they exist.
    FileDrop(QWidget *window, OpenFn open);

    // The first local file that `data` carries, or an empty text.
    static QString droppedFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OpenFn m_open;
};
