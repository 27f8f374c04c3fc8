#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QSize>

#include <cmath>

// The window layouts are drawn in twips, 1/1440 inch: 15 twips a pixel on a
// 96 dpi screen. The screen's logical DPI turns them into pixels.
namespace twips {

inline int toPixels(int twips, int dpi)
{
    return int(std::lround(twips * double(dpi) / 1440.0));
}

inline QSize size(const QPaintDevice &device, int width, int height)
{
    return {toPixels(width, device.logicalDpiX()), toPixels(height, device.logicalDpiY())};
}

inline QRect rect(const QPaintDevice &device, int left, int top, int width, int height)
{
    return {QPoint(toPixels(left, device.logicalDpiX()), toPixels(top, device.logicalDpiY())),
            size(device, width, height)};
}

inline QPoint point(const QPaintDevice &device, int x, int y)
{
    return {toPixels(x, device.logicalDpiX()), toPixels(y, device.logicalDpiY())};
}

} // namespace twips
