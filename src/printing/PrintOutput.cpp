#include "PrintOutput.h"

#include "PrintSurface.h"
#include "core/Paths.h"
#include "core/Seams.h"
#include "report/PdfFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace PrintOutput {

namespace {

std::optional<QPageLayout> g_chosenLayout;

QPrinterInfo targetPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    return info;
}

QPageLayout pdfDefaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void sendToPrinter(const QPrinterInfo &info, const RecordingSurface &document)
{
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Ostrivan"));
    if (g_chosenLayout)
        printer.setPageLayout(*g_chosenLayout);
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(QStringLiteral("打印机未准备好: ") + info.printerName());
    try {
        PainterSurface surface(painter);
        document.replay(surface);
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    if (!painter.end())
        throw PrintError(QStringLiteral("打印机出错: ") + info.printerName());
}

bool sendToPdf(const RecordingSurface &document)
{
    // The place every save proposes, the folder of an export or PDF saved last among them.
    QString path
        = Seams::GetSaveFileName(QStringLiteral("打印到文件"), exportFolder(), QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");

    const auto draw = [&](QPdfWriter &writer) {
        writer.setPageLayout(PageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        try {
            PainterSurface surface(painter);
            document.replay(surface);
        } catch (...) {
            painter.end();
            throw;
        }
        return painter.end();
    };
    QString why;
    const bool written = report::writePdfFile(path, QStringLiteral("Ostrivan"), draw, &why);
    if (!written)
        throw PrintError(QStringLiteral("不能写入文件: ") + QDir::toNativeSeparators(path)
            + (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）")));
    rememberExportFolder(path);
    return true;
}

} // namespace

bool HasPrinter()
{
    return !targetPrinter().isNull();
}

QPageLayout PageLayout()
{
    if (g_chosenLayout)
        return *g_chosenLayout;
    const QPrinterInfo info = targetPrinter();
    if (info.isNull())
        return pdfDefaultLayout();
    QPrinter printer(info, QPrinter::HighResolution);
    return printer.pageLayout();
}

void SetPageLayout(const QPageLayout &layout)
{
    g_chosenLayout = layout;
}

QSizeF PageSizeTwips()
{
    const QSizeF points = PageLayout().fullRectPoints().size();
    return points * 20.0;
}

QSizeF PaintSizeTwips()
{
    return PageLayout().paintRectPoints().size() * 20.0;
}

bool Send(const RecordingSurface &document)
{
    const QPrinterInfo info = targetPrinter();
    if (info.isNull())
        return sendToPdf(document);
    sendToPrinter(info, document);
    return true;
}

bool PageSetup(QWidget *parent)
{
    const QPrinterInfo info = targetPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (info.isNull())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(info.printerName());
    printer.setPageLayout(PageLayout());
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QPageLayout layout = printer.pageLayout();
    if (info.isNull())
        layout.setMargins(QMarginsF(0, 0, 0, 0));
    SetPageLayout(layout);
    return true;
}

} // namespace PrintOutput
