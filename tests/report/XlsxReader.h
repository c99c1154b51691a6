#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads back what the exporter wrote: the members of a zip archive and the cells of the first worksheet.
namespace xlsxreader {

// Member name -> content; empty when the file is not a readable zip archive.
QMap<QString, QByteArray> unzip(const QString &path);
// Rows of texts of xl/worksheets/sheet1.xml, resolved through the shared strings; missing cells are empty.
QVector<QStringList> readSheet(const QString &path);
// The name of the first sheet in xl/workbook.xml.
QString firstSheetName(const QString &path);

} // namespace xlsxreader
