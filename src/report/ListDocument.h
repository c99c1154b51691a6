#pragma once

#include <QStringList>
#include <QVector>
#include <functional>

class QPaintDevice;
class QPainter;

namespace report {

// What the list printer lays out: a list or table (kind 1: column headers and rows of cells) or the form of one
// record (kind 5: each row is a field name and its value).
struct ListDocument
{
    enum Kind : int { Table = 1, RecordForm = 5 };

    int kind = Table;
    QString title;
    QString extraText; // under the title when not empty
    QStringList headerTexts; // top of every page: left, centre, right
    QStringList footerTexts; // bottom of every page, left; the page number stands in the centre
    bool gridLines = true;
    QStringList headers; // kind 1 only
    QVector<QStringList> rows; // kind 1: cells of each row; kind 5: {name, value}
};

// Lays a document out on pages of a paint device, in the device's own units (its paint area is the page inside
// the margins). Long lists break over pages with the column headers repeated; every page carries the header
// texts, the title and the page number. Text is set in a CJK font.
class ListRenderer
{
public:
    explicit ListRenderer(const ListDocument &document) : m_doc(document) { }

    // Paints every page; newPage is called between pages and returns false when the device refused one.
    // Returns the number of pages painted.
    int render(QPaintDevice *device, const std::function<bool()> &newPage) const;
    // The same on a painter already begun on its device (so that several copies can follow one another).
    int paint(QPainter &painter, const std::function<bool()> &newPage) const;
    // The number of pages render would paint on this device.
    int pageCount(QPaintDevice *device) const;

    // The families tried in order for every text.
    static QStringList fontFamilies();

private:
    const ListDocument &m_doc;
};

} // namespace report
