#include "ListDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace report {

namespace {

QFont makeFont(qreal points, bool bold, QPaintDevice *device)
{
    QFont font;
    font.setFamilies(ListRenderer::fontFamilies());
    font.setPointSizeF(points);
    font.setBold(bold);
    return QFont(font, device);
}

// Everything the pages of one document on one device share: fonts, measures and the rows of each page.
struct Layout
{
    QPaintDevice *device = nullptr;
    qreal dpi = 96;
    qreal width = 0, height = 0;
    QFont smallFont, titleFont, textFont, boldFont;
    qreal smallLine = 0, titleLine = 0, textLine = 0;
    qreal pad = 0;
    qreal bodyTop = 0, bodyBottom = 0;
    qreal rowHeight = 0; // kind 1 rows and the header row
    qreal extraHeight = 0;
    QVector<qreal> columnWidths; // kind 1: one per column; kind 5: name, value
    QVector<qreal> rowHeights; // kind 5: one per row
    QVector<std::pair<int, int>> pages; // [first, end) rows of each page

    qreal mm(qreal millimetres) const { return millimetres * dpi / 25.4; }
};

constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

Layout layOut(const ListDocument &doc, QPaintDevice *device)
{
    Layout l;
    l.device = device;
    l.dpi = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    l.width = device->width();
    l.height = device->height();
    l.smallFont = makeFont(9, false, device);
    l.titleFont = makeFont(16, true, device);
    l.textFont = makeFont(10, false, device);
    l.boldFont = makeFont(10, true, device);
    l.smallLine = QFontMetricsF(l.smallFont, device).height();
    l.titleLine = QFontMetricsF(l.titleFont, device).height();
    l.textLine = QFontMetricsF(l.textFont, device).height();
    l.pad = l.mm(1.0);
    l.rowHeight = std::ceil(l.textLine + 2 * l.pad);

    qreal y = 0;
    y += l.smallLine + l.mm(2); // page header line
    y += l.titleLine + l.mm(2);
    if (!doc.extraText.isEmpty()) {
        const QRectF box = QFontMetricsF(l.textFont, device)
                               .boundingRect(QRectF(0, 0, l.width, 1e9), Qt::AlignHCenter | kWrapFlags, doc.extraText);
        l.extraHeight = std::min(box.height(), l.height / 4);
        y += l.extraHeight + l.mm(2);
    }
    l.bodyTop = y + l.mm(2);
    l.bodyBottom = l.height - l.smallLine - l.mm(3);
    const qreal bodyHeight = std::max(l.bodyBottom - l.bodyTop, l.rowHeight * 2);

    const QFontMetricsF text(l.textFont, device), bold(l.boldFont, device);
    if (doc.kind == ListDocument::RecordForm) {
        qreal nameWidth = 0;
        for (const QStringList &row : doc.rows)
            nameWidth = std::max(nameWidth, std::ceil(bold.horizontalAdvance(row.value(0)) + 2 * l.pad + l.mm(0.5)));
        nameWidth = std::min(nameWidth, l.width * 0.35);
        const qreal valueWidth = l.width - nameWidth;
        l.columnWidths = { nameWidth, valueWidth };
        for (const QStringList &row : doc.rows) {
            const qreal valueHeight
                = text.boundingRect(QRectF(0, 0, valueWidth - 2 * l.pad, 1e9), kWrapFlags, row.value(1)).height();
            const qreal nameHeight
                = bold.boundingRect(QRectF(0, 0, nameWidth - 2 * l.pad, 1e9), kWrapFlags, row.value(0)).height();
            const qreal h = std::ceil(std::max(valueHeight, nameHeight) + 2 * l.pad);
            l.rowHeights << std::min(std::max(h, l.rowHeight), bodyHeight);
        }
        int first = 0;
        qreal used = 0;
        for (int r = 0; r < doc.rows.size(); ++r) {
            if (used + l.rowHeights[r] > bodyHeight && r > first) {
                l.pages << std::make_pair(first, r);
                first = r;
                used = 0;
            }
            used += l.rowHeights[r];
        }
        l.pages << std::make_pair(first, int(doc.rows.size()));
    } else {
        const int columns = int(doc.headers.size());
        QVector<qreal> natural(columns, 0);
        for (int c = 0; c < columns; ++c)
            natural[c] = bold.horizontalAdvance(doc.headers[c]);
        for (const QStringList &row : doc.rows) {
            for (int c = 0; c < columns && c < row.size(); ++c)
                natural[c] = std::max(natural[c], text.horizontalAdvance(row[c]));
        }
        qreal total = 0;
        for (qreal &w : natural) {
            w += 2 * l.pad + 1;
            total += w;
        }
        // Columns share the width of the page in proportion to their content; too wide a text is cut short.
        l.columnWidths.resize(columns);
        for (int c = 0; c < columns; ++c)
            l.columnWidths[c] = total > 0 ? natural[c] * l.width / total : 0;
        const int perPage = std::max(1, int((bodyHeight - l.rowHeight) / l.rowHeight));
        for (int first = 0; first < doc.rows.size(); first += perPage)
            l.pages << std::make_pair(first, std::min(int(doc.rows.size()), first + perPage));
        if (l.pages.isEmpty())
            l.pages << std::make_pair(0, 0);
    }
    return l;
}

void drawCell(QPainter &p, const Layout &l, const QRectF &cell, const QString &text, bool grid, int flags = 0)
{
    if (grid)
        p.drawRect(cell);
    const QRectF inner = cell.adjusted(l.pad, l.pad, -l.pad, -l.pad);
    if (flags & kWrapFlags) {
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | flags, text);
    } else {
        const QString shown = QFontMetricsF(p.font(), l.device).elidedText(text, Qt::ElideRight, inner.width());
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void drawPage(QPainter &p, const ListDocument &doc, const Layout &l, int page)
{
    const QPen gridPen(Qt::black, std::max(1.0, l.mm(0.2)));
    // Page header texts: left, centre, right.
    p.setFont(l.smallFont);
    p.setPen(Qt::black);
    const QRectF headerLine(0, 0, l.width, l.smallLine);
    const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    for (int i = 0; i < 3 && i < doc.headerTexts.size(); ++i) {
        if (!doc.headerTexts[i].isEmpty())
            p.drawText(headerLine, aligns[i] | Qt::AlignVCenter | Qt::TextSingleLine, doc.headerTexts[i]);
    }
    qreal y = l.smallLine + l.mm(2);
    p.setFont(l.titleFont);
    p.drawText(QRectF(0, y, l.width, l.titleLine), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(l.titleFont, l.device).elidedText(doc.title, Qt::ElideRight, l.width));
    y += l.titleLine + l.mm(2);
    if (!doc.extraText.isEmpty()) {
        p.setFont(l.textFont);
        p.drawText(QRectF(0, y, l.width, l.extraHeight), Qt::AlignHCenter | Qt::AlignTop | kWrapFlags, doc.extraText);
    }

    // Footer: its text on the left, the page number in the centre.
    p.setFont(l.smallFont);
    const QRectF footerLine(0, l.height - l.smallLine, l.width, l.smallLine);
    const QString footer = doc.footerTexts.join(QLatin1Char(' ')).trimmed();
    if (!footer.isEmpty())
        p.drawText(footerLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, footer);
    p.drawText(footerLine, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(l.pages.size()));

    const auto [first, end] = l.pages[page];
    y = l.bodyTop;
    p.setPen(gridPen);
    p.setBrush(Qt::NoBrush);
    if (doc.kind == ListDocument::RecordForm) {
        for (int r = first; r < end; ++r) {
            const QStringList &row = doc.rows[r];
            const qreal h = l.rowHeights[r];
            p.setFont(l.boldFont);
            drawCell(p, l, QRectF(0, y, l.columnWidths[0], h), row.value(0), doc.gridLines, kWrapFlags);
            p.setFont(l.textFont);
            drawCell(p, l, QRectF(l.columnWidths[0], y, l.columnWidths[1], h), row.value(1), doc.gridLines, kWrapFlags);
            y += h;
        }
        return;
    }
    // The column headers open every page.
    p.setFont(l.boldFont);
    qreal x = 0;
    for (int c = 0; c < doc.headers.size(); ++c) {
        const QRectF cell(x, y, l.columnWidths[c], l.rowHeight);
        p.fillRect(cell, QColor(230, 230, 230));
        drawCell(p, l, cell, doc.headers[c], doc.gridLines);
        x += l.columnWidths[c];
    }
    y += l.rowHeight;
    p.setFont(l.textFont);
    for (int r = first; r < end; ++r) {
        x = 0;
        for (int c = 0; c < doc.headers.size(); ++c) {
            drawCell(p, l, QRectF(x, y, l.columnWidths[c], l.rowHeight), doc.rows[r].value(c), doc.gridLines);
            x += l.columnWidths[c];
        }
        y += l.rowHeight;
    }
}

} // namespace

QStringList ListRenderer::fontFamilies()
{
    return { QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"),
        QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei") };
}

int ListRenderer::pageCount(QPaintDevice *device) const
{
    return int(layOut(m_doc, device).pages.size());
}

int ListRenderer::render(QPaintDevice *device, const std::function<bool()> &newPage) const
{
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const int painted = paint(painter, newPage);
    painter.end();
    return painted;
}

int ListRenderer::paint(QPainter &painter, const std::function<bool()> &newPage) const
{
    const Layout layout = layOut(m_doc, painter.device());
    int painted = 0;
    for (int page = 0; page < layout.pages.size(); ++page) {
        if (page > 0 && !(newPage && newPage()))
            break;
        painter.save();
        drawPage(painter, m_doc, layout, page);
        painter.restore();
        ++painted;
    }
    return painted;
}

} // namespace report
