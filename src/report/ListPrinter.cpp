/*
 * Collects titles, texts and rows, then prints them or shows them in a preview window. LoadList or
 * LoadTable must succeed first, since PageSetup and PrintOut throw while m_loaded is false.
 * PageSetup chooses the page layout that PrintOut uses later and, in preview mode, opens the
 * window at once. Both outputs take their content from document(), a snapshot of the current
 * members. PrintOut paints on the installed device, else into a PDF when no printer exists, else
 * on the default printer.
 */
#include "ListPrinter.h"

#include "ComponentError.h"
#include "ListPreviewWindow.h"
#include "ListTable.h"
#include "PdfFile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

// A function-local static, built on first use, so a chooser can be installed at any point of
// start-up.
ListPrinter::FileChooser &defaultChooser()
{
    static ListPrinter::FileChooser chooser;
    return chooser;
}

} // namespace

void ListPrinter::setDefaultFileChooser(FileChooser chooser)
{
    defaultChooser() = std::move(chooser);
}

ListPrinter::ListPrinter() = default;

ListPrinter::~ListPrinter() = default;

// Choose the kind before LoadTable, which arranges its rows by it; an unknown kind throws and
// leaves the old one in force.
void ListPrinter::SetLayoutKind(int kind)
{
    if (kind != ListOrTable && kind != RecordForm)
        throw ComponentError(QStringLiteral("打印格式 %1 不存在。").arg(kind));
    m_kind = kind;
}

void ListPrinter::SetHeaderFooter(const QVariantList &header, const QVariantList &footer)
{
    m_headerTexts.clear();
    for (const QVariant &v : header)
        m_headerTexts << displayText(v);
    m_footerTexts.clear();
    for (const QVariant &v : footer)
        m_footerTexts << displayText(v);
}

bool ListPrinter::LoadList()
{
    // Cleared first, so a load that fails leaves nothing printable instead of the previous list.
    m_loaded = false;
    m_headers.clear();
    m_rows.clear();
    if (!m_list)
        return false;
    ListTable table = readListView(m_list);
    if (table.headers.isEmpty())
        return false;
    m_headers = std::move(table.headers);
    m_rows = std::move(table.rows);
    m_loaded = true;
    return true;
}

// For a record form, names and values pair up by index. Otherwise values is one flat run cut into
// rows as wide as names: 3 names and 7 values give rows starting at 0, 3 and 6, the last filled up
// from two invalid variants.
bool ListPrinter::LoadTable(const QVariantList &names, const QVariantList &values)
{
    m_loaded = false;
    m_headers.clear();
    m_rows.clear();
    if (names.isEmpty())
        return false;
    if (m_kind == RecordForm) {
        for (int i = 0; i < names.size(); ++i)
            m_rows << QStringList { displayText(names[i]), displayText(values.value(i)) };
    } else {
        for (const QVariant &name : names)
            m_headers << displayText(name);
        const int columns = int(m_headers.size());
        // The step cannot be zero, because empty names returned above; otherwise this loop would
        // not end.
        for (int first = 0; first < values.size(); first += columns) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << displayText(values.value(first + c));
            m_rows << row;
        }
    }
    m_loaded = true;
    return true;
}

ListDocument ListPrinter::document() const
{
    ListDocument doc;
    doc.kind = m_kind;
    doc.title = m_title;
    doc.extraText = m_extraText;
    doc.headerTexts = m_headerTexts;
    doc.footerTexts = m_footerTexts;
    doc.gridLines = m_gridLines;
    doc.headers = m_kind == RecordForm ? QStringList() : m_headers;
    doc.rows = m_rows;
    return doc;
}

ListPreviewWindow *ListPrinter::previewWindow() const
{
    return m_previewWindow.data();
}

void ListPrinter::PageSetup(bool usePageSetups, const std::shared_ptr<engine::Recordset> &setups, const QString &title)
{
    if (!m_loaded)
        throw ComponentError(QStringLiteral("没有可以打印的内容。"));
    // Starts again from the defaults, so a setup loaded for an earlier title does not carry over.
    m_page = PageSettings();
    if (usePageSetups && setups)
        loadPageSettings(*setups, title, &m_page);
    if (!m_preview)
        return;

    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(m_page.toLayout());
    printer->setDocName(m_title);
    ErrorSink sink = m_errorSink ? m_errorSink : [](const QString &message) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("打印"), message);
    };
    // The window gets copies of the document and the sink, so it does not depend on this object.
    // Without usePageSetups it gets no recordset and therefore stores nothing on closing. It
    // deletes itself when closed, which resets the QPointer m_previewWindow.
    auto *window = new ListPreviewWindow(
        std::move(printer), document(), usePageSetups ? setups : nullptr, title, std::move(sink));
    m_previewWindow = window;
    window->resize(1000, 760);
    window->show();
}

void ListPrinter::paintCopies(QPagedPaintDevice *device, int copies) const
{
    const ListDocument doc = document();
    // The renderer keeps only a reference, so doc must outlive it.
    const ListRenderer renderer(doc);
    // The layout has to be set before the painter begins, as that already starts the first page.
    if (!device->setPageLayout(m_page.toLayout()))
        throw ComponentError(QStringLiteral("打印失败：不能使用所选的纸张和页边距。"));
    QPainter painter;
    if (!painter.begin(device))
        throw ComponentError(QStringLiteral("打印失败：不能在输出设备上绘图。"));
    // A device without copies of its own gets each further copy as further pages.
    for (int copy = 0; copy < copies; ++copy) {
        // The first copy uses the page that begin() opened. Two copies of a 3-page document thus
        // make 5 newPage calls: two within each copy and one between them. A refused page drops
        // the remaining copies.
        if (copy > 0 && !device->newPage())
            break;
        renderer.paint(painter, [device] { return device->newPage(); });
    }
    if (!painter.end())
        throw ComponentError(QStringLiteral("打印失败：输出设备没有接受所画的页。"));
}

void ListPrinter::printToPdf(int copies) const
{
    // In the home folder unless the program's chooser proposes its own (see FileChooser).
    const QString proposed
        = QDir::home().filePath(fileNameFromTitle(m_title, QStringLiteral("打印")) + QStringLiteral(".pdf"));
    const QString caption = QStringLiteral("打印到文件");
    const QString filter = QStringLiteral("PDF 文件 (*.pdf)");
    QString path = defaultChooser()
        ? defaultChooser()(caption, proposed, filter)
        : QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposed, filter);
    // An empty path means the operator cancelled, which ends the print without an error.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");

    bool written = false;
    QString why;
    try {
        const auto draw = [&](QPdfWriter &writer) {
            paintCopies(&writer, copies);
            return true;
        };
        // If draw throws, this assignment is skipped and written stays false, so one of the two
        // errors below is raised with the file's path.
        written = writePdfFile(path, m_title, draw, &why);
    } catch (const ComponentError &) {
        // What went wrong on the pages reaches the operator as the file that could not be written.
    }
    if (!written && !why.isEmpty())
        throw ComponentError(
            QStringLiteral("打印失败：不能写入文件“%1”（%2）。").arg(QDir::toNativeSeparators(path), why));
    if (!written)
        throw ComponentError(QStringLiteral("打印失败：不能写入文件“%1”。").arg(QDir::toNativeSeparators(path)));
}

void ListPrinter::PrintOut(int copies)
{
    if (!m_loaded)
        throw ComponentError(QStringLiteral("没有可以打印的内容。"));
    // Zero or a negative count still prints one copy.
    copies = std::max(1, copies);
    // An installed device takes precedence, so neither the printer lookup nor the file dialog is
    // reached.
    if (m_output) {
        paintCopies(m_output, copies);
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printToPdf(copies);
        return;
    }
    const ListDocument doc = document();
    const ListRenderer renderer(doc);
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid())
        throw ComponentError(QStringLiteral("打印失败：打印机“%1”不可用。").arg(printer.printerName()));
    printer.setPageLayout(m_page.toLayout());
    printer.setDocName(m_title);
    // Here the copies are left to the printer and the pages are painted once, unlike paintCopies,
    // which paints them again for each copy.
    printer.setCopyCount(copies);
    // Zero pages painted is the only sign of failure checked here.
    if (renderer.render(&printer, [&printer] { return printer.newPage(); }) == 0)
        throw ComponentError(QStringLiteral("打印失败：不能在打印机“%1”上开始打印。").arg(printer.printerName()));
}

} // namespace report
