/*
 * Shows its own copy of a document in a print preview and, on closing, stores the page layout if
 * it changed. The dialog asks for pages through paintRequested, which renders the document again
 * on the window's printer; done() saves the setup before the dialog finishes.
 */
#include "ListPreviewWindow.h"

#include "engine/EngineError.h"

#include <QPrinter>

namespace report {

// The dialog base gets the raw pointer before m_printer takes ownership, and m_opened reads the
// layout through m_printer, so m_printer must stay declared ahead of m_opened.
ListPreviewWindow::ListPreviewWindow(std::unique_ptr<QPrinter> printer, const ListDocument &document,
    std::shared_ptr<engine::Recordset> setups, const QString &setupTitle, ErrorSink onError, QWidget *parent)
    : QPrintPreviewDialog(printer.get(), parent, Qt::Window), m_printer(std::move(printer)), m_document(document),
      m_setups(std::move(setups)), m_setupTitle(setupTitle),
      m_opened(PageSettings::fromLayout(m_printer->pageLayout())), m_onError(std::move(onError))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // An open preview must not keep the program running after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(
        document.title.isEmpty() ? QStringLiteral("打印预览") : document.title + QStringLiteral(" - 打印预览"));
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ListPreviewWindow::paint);
}

ListPreviewWindow::~ListPreviewWindow() = default;

void ListPreviewWindow::paint(QPrinter *printer)
{
    printer->setDocName(m_document.title);
    ListRenderer(m_document).render(printer, [printer] { return printer->newPage(); });
}

void ListPreviewWindow::keepPageSetup()
{
    if (m_kept)
        return;
    // Set before saving, so a save that fails is reported once and not tried again by a later
    // call.
    m_kept = true;
    const PageSettings now = PageSettings::fromLayout(m_printer->pageLayout());
    if (!m_setups || now == m_opened)
        return;
    try {
        savePageSettings(*m_setups, m_setupTitle, now);
        m_opened = now;
    } catch (const engine::EngineError &e) {
        if (m_onError)
            m_onError(QStringLiteral("不能保存“%1”的页面设置：%2").arg(m_setupTitle, e.description()));
    }
}

void ListPreviewWindow::done(int result)
{
    keepPageSetup();
    QPrintPreviewDialog::done(result);
}

} // namespace report
