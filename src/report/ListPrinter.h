#pragma once

#include "AbstractListPrinter.h"
#include "ListDocument.h"
#include "PageSettings.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace report {

class ListPreviewWindow;

// The list printer of the program (one per run). Printing goes to the system's default printer or, on a machine
// without any printer, to a PDF file named in a save dialog; a test hands it another paged device (a QPdfWriter)
// with setOutputDevice.
class ListPrinter : public AbstractListPrinter
{
public:
    using ErrorSink = std::function<void(const QString &message)>;
    // Asks for the PDF file a print goes to without a printer; the empty text when the operator cancelled. The path
    // proposed names the file in the home folder: the program's chooser puts it where every save of the program
    // proposes, and remembers the folder chosen.
    using FileChooser
        = std::function<QString(const QString &caption, const QString &proposedPath, const QString &filter)>;

    // The program installs its dialog seam here once; without one a plain file dialog asks.
    static void setDefaultFileChooser(FileChooser chooser);

    ListPrinter();
    ~ListPrinter() override;

    void SetListView(QTreeWidget *list) override { m_list = list; }
    void SetLayoutKind(int kind) override;
    void SetPreview(bool preview) override { m_preview = preview; }
    void SetTitle(const QString &title) override { m_title = title; }
    void SetExtraText(const QString &text) override { m_extraText = text; }
    void SetHeaderFooter(const QVariantList &header, const QVariantList &footer) override;
    void SetOption(bool gridLines) override { m_gridLines = gridLines; }
    bool LoadList() override;
    bool LoadTable(const QVariantList &names, const QVariantList &values) override;
    void PageSetup(bool usePageSetups, const std::shared_ptr<engine::Recordset> &setups, const QString &title) override;
    void PrintOut(int copies = 1) override;

    // PrintOut paints here instead of on a printer (the caller keeps ownership); nullptr restores the printer.
    void setOutputDevice(QPagedPaintDevice *device) { m_output = device; }
    // Where a failure that happens after the call returned (storing a page setup when a preview closes) is told;
    // without one it goes to a plain message box.
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

    // The loaded document and the page setup PageSetup chose, as PrintOut and the preview use them.
    ListDocument document() const;
    PageSettings pageSettings() const { return m_page; }
    // The preview window opened last, while it is open.
    ListPreviewWindow *previewWindow() const;

private:
    void paintCopies(QPagedPaintDevice *device, int copies) const;
    void printToPdf(int copies) const;

    QPointer<QTreeWidget> m_list;
    int m_kind = ListOrTable;
    bool m_preview = false;
    QString m_title;
    QString m_extraText;
    QStringList m_headerTexts;
    QStringList m_footerTexts;
    bool m_gridLines = true;
    bool m_loaded = false;
    QStringList m_headers;
    QVector<QStringList> m_rows;
    PageSettings m_page;
    QPagedPaintDevice *m_output = nullptr;
    ErrorSink m_errorSink;
    QPointer<ListPreviewWindow> m_previewWindow;
};

} // namespace report
