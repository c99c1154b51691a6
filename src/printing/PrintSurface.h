#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

class QPainter;
class QPaintDevice;

// A failure while preparing or drawing a document; what() is the description the operator sees.
class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The one drawing surface every document layout draws on: positions in twips (1440 per inch) from the top-left of
// the page or paper picture, font sizes in points, pen widths in device pixels. Text output puts the top-left corner
// of the text at the current position and then ends the line, as the counter printers always did.
class PrintSurface
{
public:
    virtual ~PrintSurface() = default;

    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    void setCurrentX(double twips) { m_x = twips; }
    void setCurrentY(double twips) { m_y = twips; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points);
    bool fontBold() const { return m_bold; }
    void setFontBold(bool on) { m_bold = on; }
    bool fontUnderline() const { return m_underline; }
    void setFontUnderline(bool on) { m_underline = on; }
    double drawWidth() const { return m_drawWidth; }
    void setDrawWidth(double pixels) { m_drawWidth = pixels; }

    // Draws one value at the current position and moves to the start of the next line. The layouts fit a text into
    // its room before it gets here (FormPage); the surface draws it as it is given.
    void print(const QVariant &value);
    // A straight line, or the outline of the rectangle with corners (x1, y1) and (x2, y2).
    void line(double x1, double y1, double x2, double y2);
    void box(double x1, double y1, double x2, double y2);
    // Width of a text in the current font, in twips; and in the current font set at another size.
    double textWidth(const QString &text) const;
    double textWidthAt(const QString &text, double points) const;
    // The height of a line: one em, as a Song face sets its lines.
    double textHeight() const;
    // The font size in twips.
    double emSize() const;
    // Where the glyphs (and the underline, when set) of a text in the current font stand, in twips from the
    // position it is printed at.
    QRectF inkBox(const QString &text) const;

    // Text is placed from its em: the baseline lies this far below the given point, where Song faces put it, so
    // that glyph tops reach down to the same place whichever face stands in.
    static constexpr double SongAscent = 0.88;

    // The font the surface draws with at a given size: the one typeface of the settings, bold and underline as set.
    QFont currentFont() const;
    // The text a value prints as: a text unchanged, a date as the short date text, a number with a blank before
    // (or its minus sign) and a blank after.
    static QString printText(const QVariant &value);

    // The paper drawn on, in twips at the scale being drawn at; no text is placed beyond it. Empty for a surface
    // without paper of its own (nothing then limits the text but the form itself).
    QRectF paper() const { return m_paper; }
    void setPaper(const QRectF &twips) { m_paper = twips; }

protected:
    virtual void drawText(double x, double y, const QString &text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void drawBox(double x1, double y1, double x2, double y2) = 0;

private:
    QRectF m_paper;
    double m_x = 0;
    double m_y = 0;
    double m_fontSize = 9;
    bool m_bold = false;
    bool m_underline = false;
    double m_drawWidth = 1;
};

// Draws on any Qt paint device: a printer, a PDF writer, the preview's paper picture. Twips are mapped to the
// device's own resolution.
class PainterSurface : public PrintSurface
{
public:
    explicit PainterSurface(QPainter &painter);

protected:
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawBox(double x1, double y1, double x2, double y2) override;

private:
    QPointF toDevice(double x, double y) const;
    void applyPen();

    QPainter &m_painter;
    double m_pixelsPerTwipX;
    double m_pixelsPerTwipY;
};

// Keeps what a layout drew, so that a document reaches a printer only once it has been drawn whole, and so that
// tests can read every position.
class RecordingSurface : public PrintSurface
{
public:
    enum class Kind { Text, Line, Box };
    struct Op
    {
        Kind kind = Kind::Text;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        QString text;
        double fontSize = 0;
        bool bold = false;
        bool underline = false;
        double drawWidth = 1;
    };

    const QVector<Op> &ops() const { return m_ops; }
    // Draws everything again, in the same order, on another surface.
    void replay(PrintSurface &target) const;
    void clear() { m_ops.clear(); }

protected:
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawBox(double x1, double y1, double x2, double y2) override;

private:
    // An operation at the given corners, with the font and pen set now.
    Op current(Kind kind, double x1, double y1, double x2 = 0, double y2 = 0) const;
    QVector<Op> m_ops;
};

// The typeface all documents print in (setting "FontName" of section "Print").
QString PrintTypeface();
// That typeface followed by the faces that stand in for characters it lacks.
QStringList PrintTypefaces();
