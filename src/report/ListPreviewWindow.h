#pragma once

#include "ListDocument.h"
#include "PageSettings.h"

#include <QPrintPreviewDialog>
#include <functional>
#include <memory>

class QPrinter;

namespace engine {
class Recordset;
}

namespace report {

// The preview of one document: a print-preview window that keeps its own copy of what it shows, so later loads of
// the list printer do not change it. Closing it keeps a page setup the operator changed under its title.
class ListPreviewWindow : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString &message)>;

    ListPreviewWindow(std::unique_ptr<QPrinter> printer, const ListDocument &document,
        std::shared_ptr<engine::Recordset> setups, const QString &setupTitle, ErrorSink onError,
        QWidget *parent = nullptr);
    ~ListPreviewWindow() override;

    const ListDocument &document() const { return m_document; }
    // Stores the page setup when it differs from the one the window opened with; called when the window closes.
    void keepPageSetup();

protected:
    void done(int result) override;

private:
    void paint(QPrinter *printer);

    std::unique_ptr<QPrinter> m_printer;
    ListDocument m_document;
    std::shared_ptr<engine::Recordset> m_setups;
    QString m_setupTitle;
    PageSettings m_opened;
    ErrorSink m_onError;
    bool m_kept = false;
};

} // namespace report
