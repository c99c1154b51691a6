#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Reads back what the exporter wrote: the members of a zip archive and the cells of the first worksheet.
namespace xlsxreader {

// Member name -> content; empty when the file is not a readable zip archive.
QMap<QString, QByteArray> unzip(const QString &path);
// Rows of texts of xl/worksheets/sheet1.xml, resolved through the shared strings; missing cells are empty.
QVector<QStringList> readSheet(const QString &path);
// The name of the first sheet in xl/workbook.xml.
QString firstSheetName(const QString &path);

// The first worksheet as a spreadsheet program reads it: openpyxl (Debian's python3-openpyxl), run through the
// system's Python, gives each cell's value with its type and format.
struct Cell
{
    QString type; // "str", "int", "float", "datetime", "bool"
    QVariant value; // the text, the number, or the date-time as ISO text
    QString format; // the number format
    bool bold = false;
};
struct Sheet
{
    bool read = false; // false when openpyxl is not at hand or could not read the file
    QString error;
    QString freezePanes; // e.g. "A2"
    QMap<QString, double> widths; // column letter -> width
    QMap<std::pair<int, int>, Cell> cells; // (row, column), both from 1
    Cell at(int row, int column) const { return cells.value({ row, column }); }
};
bool openpyxlAvailable();
Sheet readWithOpenpyxl(const QString &path);

} // namespace xlsxreader
