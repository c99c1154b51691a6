#include "PrintSurface.h"

#include "core/Settings.h"
#include "report/ListDocument.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>

PrintError::PrintError(const QString &description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

namespace {

constexpr double TwipsPerInch = 1440.0;

// A device of 1440 dots per inch, so that font metrics come out in twips whatever the target's resolution.
QPaintDevice *twipsDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(TwipsPerInch / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

QString numberText(double v)
{
    QString t = QLocale::c().toString(v, 'g', 15);
    return v < 0 ? t + QLatin1Char(' ') : QLatin1Char(' ') + t + QLatin1Char(' ');
}

} // namespace

QString PrintTypeface()
{
    return GetSetting(QStringLiteral("Print"), QStringLiteral("FontName"), QStringLiteral("AR PL SungtiL GB"));
}

QStringList PrintTypefaces()
{
    // The same stand-ins as printed lists, so that every document's text reads back from a PDF alike.
    QStringList families { PrintTypeface() };
    for (const QString &family : report::ListRenderer::fontFamilies()) {
        if (!families.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    return families;
}

void PrintSurface::setFontSize(double points)
{
    // A size of 0 or below cannot be drawn; the printers of old took the smallest they had.
    m_fontSize = points > 0.5 ? points : 0.5;
}

QFont PrintSurface::currentFont() const
{
    QFont f;
    f.setFamilies(PrintTypefaces());
    f.setPointSizeF(m_fontSize);
    f.setBold(m_bold);
    f.setUnderline(m_underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QString PrintSurface::printText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

void PrintSurface::print(const QVariant &value)
{
    const QString text = printText(value);
    if (!text.isEmpty())
        drawText(m_x, m_y, text);
    m_x = 0;
    m_y += textHeight();
}

void PrintSurface::line(double x1, double y1, double x2, double y2)
{
    drawLine(x1, y1, x2, y2);
    m_x = x2;
    m_y = y2;
}

void PrintSurface::box(double x1, double y1, double x2, double y2)
{
    drawBox(x1, y1, x2, y2);
    m_x = x2;
    m_y = y2;
}

double PrintSurface::textWidth(const QString &text) const
{
    return QFontMetricsF(currentFont(), twipsDevice()).horizontalAdvance(text);
}

double PrintSurface::textWidthAt(const QString &text, double points) const
{
    QFont font = currentFont();
    font.setPointSizeF(points > 0.5 ? points : 0.5);
    return QFontMetricsF(font, twipsDevice()).horizontalAdvance(text);
}

double PrintSurface::textHeight() const
{
    return emSize();
}

double PrintSurface::emSize() const
{
    return m_fontSize * 20.0;
}

QRectF PrintSurface::inkBox(const QString &text) const
{
    const QFont font = currentFont();
    const QFontMetricsF metrics(font, twipsDevice());
    const double baseline = SongAscent * emSize();
    QRectF ink = metrics.tightBoundingRect(text).translated(0, baseline);
    if (m_underline) {
        const double bottom = baseline + metrics.underlinePos() + std::max(1.0, metrics.lineWidth());
        ink.setLeft(std::min(ink.left(), 0.0));
        ink.setRight(std::max(ink.right(), metrics.horizontalAdvance(text)));
        ink.setBottom(std::max(ink.bottom(), bottom));
    }
    return ink;
}

// ---------------------------------------------------------------------------------------------------------------

PainterSurface::PainterSurface(QPainter &painter) : m_painter(painter)
{
    QPaintDevice *device = painter.device();
    if (!device)
        throw PrintError(QStringLiteral("打印设备未准备好"));
    m_pixelsPerTwipX = device->logicalDpiX() / TwipsPerInch;
    m_pixelsPerTwipY = device->logicalDpiY() / TwipsPerInch;
}

QPointF PainterSurface::toDevice(double x, double y) const
{
    return QPointF(x * m_pixelsPerTwipX, y * m_pixelsPerTwipY);
}

void PainterSurface::applyPen()
{
    QPen pen(Qt::black);
    pen.setWidthF(drawWidth() < 1 ? 1 : drawWidth());
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
}

void PainterSurface::drawText(double x, double y, const QString &text)
{
    const QFont font = currentFont();
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    // The baseline stands where a Song face puts it, whatever the ascent of the face actually used.
    const QPointF baseline = toDevice(x, y + SongAscent * emSize());
    m_painter.drawText(baseline, text);
}

void PainterSurface::drawLine(double x1, double y1, double x2, double y2)
{
    applyPen();
    m_painter.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void PainterSurface::drawBox(double x1, double y1, double x2, double y2)
{
    applyPen();
    m_painter.drawRect(QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized());
}

// ---------------------------------------------------------------------------------------------------------------

RecordingSurface::Op RecordingSurface::current(Kind kind, double x1, double y1, double x2, double y2) const
{
    Op op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.fontSize = fontSize();
    op.bold = fontBold();
    op.underline = fontUnderline();
    op.drawWidth = drawWidth();
    return op;
}

void RecordingSurface::drawText(double x, double y, const QString &text)
{
    Op op = current(Kind::Text, x, y);
    op.text = text;
    m_ops.push_back(op);
}

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2)
{
    m_ops.push_back(current(Kind::Line, x1, y1, x2, y2));
}

void RecordingSurface::drawBox(double x1, double y1, double x2, double y2)
{
    m_ops.push_back(current(Kind::Box, x1, y1, x2, y2));
}

void RecordingSurface::replay(PrintSurface &target) const
{
    for (const Op &op : m_ops) {
        target.setFontSize(op.fontSize);
        target.setFontBold(op.bold);
        target.setFontUnderline(op.underline);
        target.setDrawWidth(op.drawWidth);
        switch (op.kind) {
        case Kind::Text:
            target.setCurrentX(op.x1);
            target.setCurrentY(op.y1);
            target.print(op.text);
            break;
        case Kind::Line:
            target.line(op.x1, op.y1, op.x2, op.y2);
            break;
        case Kind::Box:
            target.box(op.x1, op.y1, op.x2, op.y2);
            break;
        }
    }
}
