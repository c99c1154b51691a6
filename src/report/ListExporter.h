#pragma once

#include "AbstractListExporter.h"
#include "ListTable.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>

namespace report {

// The list exporter: .xlsx (through libxlsxwriter) or .csv (UTF-8 with a byte-order mark, RFC 4180 quoting),
// chosen by the suffix of the file name; a name without a suffix gets the suffix of the file type chosen in the
// dialog. Columns the list knows as numbers or dates are written as such; everything else as the text shown.
//
// It never opens a dialog of its own accord: the file name comes from a FileChooser and a failure goes to a
// MessageSink. The program installs both once (setDefaultFileChooser / setDefaultMessageSink, e.g. over its
// dialog seams); a test sets them on the instance. Without either, plain Qt dialogs are used.
class ListExporter : public AbstractListExporter
{
public:
    // Returns the chosen path, or the empty text when the operator cancelled; sets selectedFilter to the file type
    // chosen (one of filter's), or leaves it alone.
    using FileChooser = std::function<QString(
        const QString &caption, const QString &proposedPath, const QString &filter, QString *selectedFilter)>;
    using MessageSink = std::function<void(const QString &message)>;

    static void setDefaultFileChooser(FileChooser chooser);
    static void setDefaultMessageSink(MessageSink sink);

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void setMessageSink(MessageSink sink) { m_sink = std::move(sink); }

    void SetListView(QTreeWidget *list) override { m_list = list; }
    void SetErrorText(const QString &text) override { m_errorText = text; }
    int Export(short code, const QString &folder, const QString &title, int &result) override;

    QString LastPath() const override { return m_lastPath; }

    // The message of the last failed Export, empty after a good one.
    QString lastError() const { return m_lastError; }

    // Write the table; each throws report::ComponentError with a Chinese description when the file cannot be
    // written. An existing file is replaced only after the new one is complete.
    static void writeCsv(const ListTable &table, const QString &path);
    static void writeXlsx(const ListTable &table, const QString &path, const QString &sheetName);
    // Writes by the suffix of path (.csv or .xlsx, any letter case).
    static void writeFile(const ListTable &table, const QString &path, const QString &title);

    // The mark that ends a text cut at the workbook's limit of characters in a cell.
    static QString cutMark();
    // Longest text a workbook cell holds.
    static constexpr int MaxCellLength = 32767;

private:
    QPointer<QTreeWidget> m_list;
    QString m_errorText;
    QString m_lastError;
    QString m_lastPath;
    FileChooser m_chooser;
    MessageSink m_sink;
};

} // namespace report
