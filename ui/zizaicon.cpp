#include "zizaicon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap drawZizaEye(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // The white of the eye: two arcs meeting at the corners.
    QPainterPath eye;
    eye.moveTo(0.04 * s, 0.5 * s);
    eye.quadTo(0.5 * s, 0.02 * s, 0.96 * s, 0.5 * s);
    eye.quadTo(0.5 * s, 0.98 * s, 0.04 * s, 0.5 * s);
    painter.setPen(QPen(Qt::black, qMax(1.0, s / 16)));
    painter.setBrush(Qt::white);
    painter.drawPath(eye);

    // Iris and pupil, clipped to the eye.
    painter.setClipPath(eye);
    painter.setPen(QPen(QColor(0, 0, 128), qMax(1.0, s / 32)));
    painter.setBrush(QColor(0, 96, 255));
    const qreal iris = 0.22 * s;
    painter.drawEllipse(QPointF(0.5 * s, 0.5 * s), iris, iris);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.09 * s, 0.09 * s);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0.44 * s, 0.43 * s), 0.04 * s, 0.04 * s);
    return pixmap;
}

QIcon zizaIcon()
{
    QIcon icon;
    icon.addPixmap(drawZizaEye(32));
    icon.addPixmap(drawZizaEye(16));
    return icon;
}
