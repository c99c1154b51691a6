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

// Everything the pages of one document on one device share: fonts, measures, the rows of each page and, for a list
// too wide for the page, the columns of each sheet across.
struct Layout
{
    QPaintDevice *device = nullptr;
    qreal dpi = 96;
    qreal width = 0, height = 0;
    QFont smallFont, titleFont, textFont, boldFont;
    qreal smallLine = 0, titleLine = 0, textLine = 0;
    qreal pad = 0;
    qreal bodyTop = 0, bodyBottom = 0;
    qreal rowHeight = 0; // the least height of a row
    qreal headerHeight = 0; // kind 1: the column header row
    qreal extraHeight = 0;
    QVector<qreal> columnWidths; // kind 1: one per column; kind 5: name, value
    QVector<qreal> rowHeights; // one per row
    QVector<std::pair<int, int>> blocks; // [first, end) rows of each page down
    QVector<QVector<int>> sheets; // kind 1: the columns of each sheet across, the repeated ones first

    qreal mm(qreal millimetres) const { return millimetres * dpi / 25.4; }
    int pageCount() const { return int(blocks.size() * std::max<qsizetype>(1, sheets.size())); }
};

constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// The widest line of a text.
qreal naturalWidth(const QFontMetricsF &metrics, const QString &text)
{
    qreal width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The height a text needs inside a cell of the given width, wrapped where it is wider.
qreal cellHeight(const Layout &l, const QFontMetricsF &metrics, const QString &text, qreal cellWidth)
{
    const qreal inner = cellWidth - 2 * l.pad;
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= inner)
        return std::ceil(l.textLine + 2 * l.pad);
    const qreal h = metrics.boundingRect(QRectF(0, 0, inner, 1e9), kWrapFlags, text).height();
    return std::ceil(std::max(h, l.textLine) + 2 * l.pad);
}

// Breaks rows into pages down: as many whole rows as fit under the repeated part of the page.
QVector<std::pair<int, int>> blocksOf(const QVector<qreal> &rowHeights, qreal space)
{
    QVector<std::pair<int, int>> blocks;
    int first = 0;
    qreal used = 0;
    for (int r = 0; r < rowHeights.size(); ++r) {
        if (used + rowHeights[r] > space && r > first) {
            blocks << std::make_pair(first, r);
            first = r;
            used = 0;
        }
        used += rowHeights[r];
    }
    blocks << std::make_pair(first, int(rowHeights.size()));
    return blocks;
}

// Columns keep their natural width; when they do not all fit, the list goes on over sheets across, each opening with
// the first two columns (the number and the name of the lists), or only the first when two would take half the page.
QVector<QVector<int>> sheetsOf(const QVector<qreal> &widths, qreal pageWidth)
{
    const int columns = int(widths.size());
    int keys = std::min(2, columns);
    auto keyWidth = [&] {
        qreal w = 0;
        for (int c = 0; c < keys; ++c)
            w += widths[c];
        return w;
    };
    while (keys > 0 && keyWidth() > pageWidth / 2)
        --keys;
    QVector<QVector<int>> sheets;
    int next = 0;
    while (next < columns || sheets.isEmpty()) {
        QVector<int> sheet;
        qreal used = 0;
        if (!sheets.isEmpty()) {
            for (int c = 0; c < keys; ++c) {
                sheet << c;
                used += widths[c];
            }
        }
        const qsizetype fixed = sheet.size();
        while (next < columns && (sheet.size() == fixed || used + widths[next] <= pageWidth)) {
            sheet << next;
            used += widths[next];
            ++next;
        }
        sheets << sheet;
        if (columns == 0)
            break;
    }
    return sheets;
}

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
            const qreal h = std::max(
                cellHeight(l, text, row.value(1), valueWidth), cellHeight(l, bold, row.value(0), nameWidth));
            l.rowHeights << std::min(h, bodyHeight);
        }
        l.blocks = blocksOf(l.rowHeights, bodyHeight);
        return l;
    }

    // A column is as wide as its widest value and header, up to a cap above which its text wraps in the cell.
    const int columns = int(doc.headers.size());
    const qreal cap = std::ceil(std::min(l.mm(60), l.width / 2));
    l.columnWidths.resize(columns);
    for (int c = 0; c < columns; ++c) {
        qreal w = naturalWidth(bold, doc.headers[c]);
        for (const QStringList &row : doc.rows)
            w = std::max(w, naturalWidth(text, row.value(c)));
        l.columnWidths[c] = std::min(cap, std::ceil(w + 2 * l.pad + l.mm(0.5)));
    }
    l.headerHeight = l.rowHeight;
    for (int c = 0; c < columns; ++c)
        l.headerHeight = std::max(l.headerHeight, cellHeight(l, bold, doc.headers[c], l.columnWidths[c]));
    const qreal rowSpace = std::max(bodyHeight - l.headerHeight, l.rowHeight);
    for (const QStringList &row : doc.rows) {
        qreal h = l.rowHeight;
        for (int c = 0; c < columns; ++c)
            h = std::max(h, cellHeight(l, text, row.value(c), l.columnWidths[c]));
        l.rowHeights << std::min(h, rowSpace);
    }
    l.blocks = blocksOf(l.rowHeights, rowSpace);
    l.sheets = sheetsOf(l.columnWidths, l.width);
    return l;
}

void drawCell(QPainter &p, const Layout &l, const QRectF &cell, const QString &text, bool grid)
{
    if (grid)
        p.drawRect(cell);
    const QRectF inner = cell.adjusted(l.pad, l.pad, -l.pad, -l.pad);
    p.save();
    p.setClipRect(cell);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | kWrapFlags, text);
    p.restore();
}

QString pageNumberText(const Layout &l, int page)
{
    const int across = int(std::max<qsizetype>(1, l.sheets.size()));
    const int down = page / across + 1;
    if (across == 1)
        return QStringLiteral("第 %1 页，共 %2 页").arg(down).arg(l.blocks.size());
    // Sheets of one page down carry its number and their place across, so they can be laid side by side.
    return QStringLiteral("第 %1 页 第 %2/%3 张，共 %4 页").arg(down).arg(page % across + 1).arg(across).arg(l.blocks.size());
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
    p.drawText(footerLine, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, pageNumberText(l, page));

    const int across = int(std::max<qsizetype>(1, l.sheets.size()));
    const auto [first, end] = l.blocks[page / across];
    y = l.bodyTop;
    p.setPen(gridPen);
    p.setBrush(Qt::NoBrush);
    if (doc.kind == ListDocument::RecordForm) {
        for (int r = first; r < end; ++r) {
            const QStringList &row = doc.rows[r];
            const qreal h = l.rowHeights[r];
            p.setFont(l.boldFont);
            drawCell(p, l, QRectF(0, y, l.columnWidths[0], h), row.value(0), doc.gridLines);
            p.setFont(l.textFont);
            drawCell(p, l, QRectF(l.columnWidths[0], y, l.columnWidths[1], h), row.value(1), doc.gridLines);
            y += h;
        }
        return;
    }
    const QVector<int> &columns = l.sheets[page % across];
    // The column headers open every page.
    p.setFont(l.boldFont);
    qreal x = 0;
    for (int c : columns) {
        const QRectF cell(x, y, l.columnWidths[c], l.headerHeight);
        p.fillRect(cell, QColor(230, 230, 230));
        drawCell(p, l, cell, doc.headers[c], doc.gridLines);
        x += l.columnWidths[c];
    }
    y += l.headerHeight;
    p.setFont(l.textFont);
    for (int r = first; r < end; ++r) {
        x = 0;
        for (int c : columns) {
            drawCell(p, l, QRectF(x, y, l.columnWidths[c], l.rowHeights[r]), doc.rows[r].value(c), doc.gridLines);
            x += l.columnWidths[c];
        }
        y += l.rowHeights[r];
    }
}

} // namespace

QStringList ListRenderer::fontFamilies()
{
    // Song faces whose character maps give every ideograph back as itself in a PDF's text come first; the Noto faces
    // share glyphs between ideographs and Kangxi radicals and only stand in for what the others lack.
    return { QStringLiteral("AR PL SungtiL GB"), QStringLiteral("AR PL UMing CN"), QStringLiteral("SimSun"),
        QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") };
}

int ListRenderer::pageCount(QPaintDevice *device) const
{
    return layOut(m_doc, device).pageCount();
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
    for (int page = 0; page < layout.pageCount(); ++page) {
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
