/*
 * Derives twips-per-pixel units from the primary screen's logical dpi and uses them to paint a
 * white frame with a grey shadow. Units and colours are shared state set by InitFx. DrawFrame
 * calls it only while the colours are unset, so a later dpi change takes effect only after another
 * InitFx call.
 */
#include "fx.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>

namespace fx {

namespace {

QColor g_colorHighlight;
QColor g_colorLight;
QColor g_colorShadow;
int g_twipsPerPixelX = 15;
int g_twipsPerPixelY = 15;
int g_unitX = 15;
int g_unitY = 15;

// An inch is 1440 twips: 96 dpi gives 15, 120 dpi gives 12. A dpi of zero or less gives 15.
int twipsPerPixel(double dpi)
{
    return dpi > 0 ? qRound(1440.0 / dpi) : 15;
}

} // namespace

void InitFx()
{
    if (!g_colorHighlight.isValid()) {
        g_colorHighlight = QColor(0xFF, 0xFF, 0xFF);
        g_colorLight = QColor(0xC0, 0xC0, 0xC0);
        g_colorShadow = QColor(0x80, 0x80, 0x80);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    g_twipsPerPixelX = twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96);
    g_twipsPerPixelY = twipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96);
    g_unitX = g_twipsPerPixelX == 12 ? 15 : g_twipsPerPixelX;
    g_unitY = g_twipsPerPixelY == 12 ? 15 : g_twipsPerPixelY;
}

int TwipsPerPixelX()
{
    return g_twipsPerPixelX;
}
int TwipsPerPixelY()
{
    return g_twipsPerPixelY;
}
int UnitX()
{
    return g_unitX;
}
int UnitY()
{
    return g_unitY;
}

void DrawFrame(QPainter &painter, const QRect &controlTwips, int offset, int penWidth)
{
    if (!g_colorHighlight.isValid())
        InitFx();
    const int left = controlTwips.left() / g_unitX - offset;
    const int top = controlTwips.top() / g_unitY - offset;
    // Subtracting 1 keeps the edge inclusive: left 0, width 1500 and unit 15 give 1499 / 15 = 99,
    // so pixels 0 to 99.
    const int right = (controlTwips.left() + controlTwips.width() - 1) / g_unitX + offset;
    const int bottom = (controlTwips.top() + controlTwips.height() - 1) / g_unitY + offset;

    painter.save();
    QPen pen(g_colorHighlight);
    pen.setWidth(penWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    pen.setColor(g_colorShadow);
    pen.setWidth(4);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Starting 8 pixels past the top and left corners makes the shadow look cast from the upper
    // left.
    painter.drawLine(QPoint(right + 3, top + 8), QPoint(right + 3, bottom));
    painter.drawLine(QPoint(left + 8, bottom + 3), QPoint(right + 3, bottom + 3));
    painter.restore();
}

} // namespace fx
