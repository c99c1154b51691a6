#pragma once

#include <QString>

class QTreeWidget;

namespace report {

// Writes the shown headers and rows of a list view to a file the operator chooses. Callers hold this interface so
// that their tests can use a fake.
class AbstractListExporter
{
public:
    // Result of Export.
    enum Result : int { Exported = 0, Cancelled = 1, Failed = -1 };

    virtual ~AbstractListExporter() = default;

    virtual void SetListView(QTreeWidget *list) = 0;
    // Appended to the message shown when the export fails.
    virtual void SetErrorText(const QString &text) = 0;
    // Asks for the file (starting in folder, proposing the title as the name) and writes it. A failed write is
    // shown to the operator through the exporter's message sink and returned as Failed; result receives the same
    // value. code is the exporter's fixed code (kExportCode); another value is refused as Failed.
    virtual int Export(short code, const QString &folder, const QString &title, int &result) = 0;
    // The file the last Export wrote; empty when it was cancelled or failed.
    virtual QString LastPath() const { return {}; }
};

// The fixed code every caller hands to Export.
constexpr short kExportCode = 2701;

} // namespace report
