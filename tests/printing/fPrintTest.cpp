#include "printing/fPrint.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

class fPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        basPrintTv::pPrintDevice = nullptr;
    }
    void TearDown() override
    {
        if (fPrint *w = fPrint::Instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        basPrintTv::pPrintDevice = nullptr;
    }

    fPrint *openPreview(long mode, const QVariantList &content = receiptContent())
    {
        TblPrint job;
        job.cContent = content;
        job.iPrintTvMode = mode;
        job.SetInfo();
        job.doSetup();
        return fPrint::Instance();
    }

    // Chooses a title as the operator does: the list drops down and Enter takes the highlighted entry.
    static void chooseTitle(fPrint *w, int row)
    {
        w->cboTitle->showPopup();
        QAbstractItemView *list = w->cboTitle->view();
        list->setCurrentIndex(list->model()->index(row, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
    }

    void closePreview()
    {
        fPrint::Instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testsupport::ScriptedSeams seams;
};

TEST_F(fPrintTest, TheWindowShowsTheStoredSettingsAndStoresWhatTheOperatorChanged)
{
    SaveSetting("Print30", "sngLeft", "12.5");
    SaveSetting("Print30", "sngTop", "8");
    SaveSetting("Print30", "bTaoDa", "True");
    SaveSetting("Print30", "bSale", "True");
    SaveSetting("Print30", "sngBi", "1.5");
    SaveSetting("Print30", "TitleSize", "20");
    SaveSetting("Print30", "ContenSize", "11");
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("资料打印"));
    EXPECT_EQ(w->txtTop->text(), "8");
    EXPECT_EQ(w->txtLeft->text(), "12.5");
    EXPECT_EQ(w->txtBi->text(), "150");
    EXPECT_TRUE(w->cekTaoDa->isChecked());
    EXPECT_EQ(w->txtTitleSize->text(), "20");
    EXPECT_EQ(w->txtContenSize->text(), "11");
    EXPECT_EQ(w->cboTitle->currentIndex(), -1);

    w->UpDown3->stepBy(1); // top 9
    w->UpDown4->stepBy(-1); // left 11.5
    w->UpdBi->stepBy(-1); // 145 %
    w->txtTitleSize->setText("100"); // out of range: drawn at 10, the box keeps 100
    w->UpDown1->stepBy(10); // content size stops at 16
    w->cekTaoDa->click();
    EXPECT_EQ(w->txtTitleSize->text(), "100");
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTitleSize, 10);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTop, 9);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintBi, 1.45f);
    EXPECT_FALSE(basPrintTv::bPrintTaoDa);
    closePreview();

    EXPECT_EQ(GetSetting("Print30", "sngTop"), "9");
    EXPECT_EQ(GetSetting("Print30", "sngLeft"), "11.5");
    EXPECT_EQ(GetSetting("Print30", "sngBi"), "1.45");
    EXPECT_EQ(GetSetting("Print30", "TitleSize"), "10");
    EXPECT_EQ(GetSetting("Print30", "ContenSize"), "16");
    EXPECT_EQ(GetSetting("Print30", "bTaoDa"), "False");
    EXPECT_EQ(GetSetting("Print30", "bSale"), "True");
    EXPECT_EQ(GetSetting("Print30", "cekSize"), "1");

    // The next job of the mode reads back exactly what the window stored.
    TblPrint next;
    next.iPrintTvMode = 30;
    next.SetInfo();
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTop, 9);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintLeft, 11.5f);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintBi, 1.45f);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTitleSize, 10);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintContentSize, 16);
    EXPECT_FALSE(basPrintTv::bPrintTaoDa);
    EXPECT_TRUE(basPrintTv::bPrintSale);
}

// The preview is a window of its own: screen readers announce it as a window with its title, not as a filler.
TEST_F(fPrintTest, ThePreviewIsAWindowToAccessibilityTools)
{
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isWindow());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("资料打印"));
}

TEST_F(fPrintTest, ASecondJobReplacesTheStateAndIsStoredUnderItsOwnMode)
{
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    SaveSetting("Print31", "sngLeft", "20");
    TblPrint second;
    second.cContent = receiptContent();
    second.iPrintTvMode = 31;
    second.SetInfo();
    second.doSetup();
    EXPECT_EQ(fPrint::Instance(), w) << "one window";
    EXPECT_EQ(w->txtLeft->text(), "20") << "the inputs show the second job's own settings";
    closePreview();
    EXPECT_EQ(GetSetting("Print31", "sngLeft"), "20");
    EXPECT_EQ(GetSetting("Print31", "cekSize"), "1");
    EXPECT_EQ(GetSetting("Print30", "sngLeft"), "10") << "the receipt keeps its own margin, not the second job's";
}

TEST_F(fPrintTest, ASecondJobInAnOpenPreviewIsAdjustedFromItsOwnSettingsAndKeepsTheFirstJobsApart)
{
    // The dispatch order's own settings, set apart from the receipt's.
    const std::pair<const char *, const char *> order40[]
        = { { "sngTop", "30" }, { "sngBi", "1.2" }, { "TitleSize", "20" }, { "ContenSize", "12" }, { "bTaoDa", "True" } };
    for (const auto &[key, value] : order40)
        SaveSetting("Print40", key, value);
    SaveSetting("Print30", "sngTop", "15");
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    w->UpDown4->stepBy(1); // the receipt's left margin: 11

    TblPrint order;
    order.cContent = workOrderContent();
    order.iPrintTvMode = 40;
    order.SetInfo();
    order.doSetup();
    ASSERT_EQ(fPrint::Instance(), w);
    // Every input now holds the dispatch order's own settings.
    EXPECT_EQ(w->txtTop->text(), "30");
    EXPECT_EQ(w->txtLeft->text(), "10");
    EXPECT_EQ(w->txtBi->text(), "120");
    EXPECT_EQ(w->txtTitleSize->text(), "20");
    EXPECT_EQ(w->txtContenSize->text(), "12");
    EXPECT_TRUE(w->cekTaoDa->isChecked());
    // The receipt's adjustment was stored for the receipt.
    EXPECT_EQ(GetSetting("Print30", "sngLeft"), "11");
    EXPECT_EQ(GetSetting("Print30", "sngTop"), "15");

    // A spinner steps from the order's value, and closing stores the order's settings under its own mode.
    w->UpDown3->stepBy(1);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTop, 31);
    closePreview();
    EXPECT_EQ(GetSetting("Print40", "sngTop"), "31");
    EXPECT_EQ(GetSetting("Print40", "sngLeft"), "10");
    for (const auto &[key, value] : order40) {
        if (QString::fromLatin1(key) != QStringLiteral("sngTop")) {
            EXPECT_EQ(GetSetting("Print40", key), value) << key;
        }
    }
    EXPECT_EQ(GetSetting("Print30", "sngTop"), "15") << "nothing of the order reaches the receipt";
    EXPECT_EQ(GetSetting("Print30", "sngLeft"), "11");
}

TEST_F(fPrintTest, ThePaperIsTwoThirdsOfThePageLessTheMarginsOfThePicture)
{
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    w->SetPageTwipsForTesting(QSizeF(11906, 16838)); // A4
    w->ResizePaper();
    EXPECT_NEAR(w->PreviewScale(), 1.0 / 1.5, 1e-6);
    EXPECT_NEAR(basPrintTv::sngPrintScale, 1.0 / 1.5, 1e-6);
    const int tppX = 1440 / w->logicalDpiX();
    EXPECT_NEAR(w->picP->width(), (11906 / 1.5 - 1417.5) / tppX, 1.0);
    EXPECT_NEAR(w->picP->height(), (16838 / 1.5 - 453.6) / (1440 / w->logicalDpiY()), 1.0);

    w->UpdBi->stepBy(10); // 150 %
    EXPECT_NEAR(w->PreviewScale(), 1.5 / 1.5, 1e-6);

    // A backdrop narrower than the paper puts the paper at its left edge.
    w->showNormal();
    w->resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->picP->x(), 0);
    EXPECT_EQ(w->picP->y(), 0);
}

TEST_F(fPrintTest, ThePreviewDrawsTheDocumentOnItsPaper)
{
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    ASSERT_FLOAT_EQ(basPrintTv::sngPrintLeft, 10);
    ASSERT_FLOAT_EQ(basPrintTv::sngPrintTop, 10);
    ASSERT_FLOAT_EQ(basPrintTv::sngPrintTitleSize, 16);
    QPixmap paper(w->picP->size());
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        w->PaintPaper(painter);
    }
    const QImage image = paper.toImage();
    // Receipt millimetres from the frame's top-left corner, which stands 10 mm in and 10 + (16 - 16) + 30 mm down,
    // to paper pixels at the preview's scale.
    const double scale = w->PreviewScale();
    const auto at = [&](double mmX, double mmY) {
        return QPointF((10 + mmX) * MmTw * scale * paper.logicalDpiX() / 1440.0,
            (40 + mmY) * MmTw * scale * paper.logicalDpiY() / 1440.0);
    };
    const auto dark = [&](const QPointF &p, int reach) {
        int n = 0;
        for (int y = int(p.y()) - reach; y <= int(p.y()) + reach; ++y)
            for (int x = int(p.x()) - reach; x <= int(p.x()) + reach; ++x)
                n += image.valid(x, y) && qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    const double frameBottom = 2569 / MmTw; // mm below the frame's top
    struct Mark
    {
        const char *what;
        double x, y;
        bool drawn;
    };
    const Mark marks[] = {
        { "frame, top left corner", 0, 0, true },
        { "frame, top right corner", 150, 0, true },
        { "frame, bottom left corner", 0, frameBottom, true },
        { "frame, bottom right corner", 150, frameBottom, true },
        { "rule under the heading row, middle", 40, 8.5, true },
        { "rule above the total, middle", 100, 34, true },
        { "rule between items and amounts", 84, 20, true },
        { "the items-amounts rule stops at the total", 84, 37.5, false },
        { "empty item cell", 50, 22, false },
        { "empty amount cell", 120, 22, false },
        { "right of the frame", 160, 20, false },
    };
    for (const Mark &m : marks)
        EXPECT_EQ(dark(at(m.x, m.y), 2) > 0, m.drawn) << m.what;
    EXPECT_GT(dark(at(0, -11), 0) + dark(at(4, -9), 4), 0) << "the label 编号: above the frame";
    EXPECT_EQ(basPrintTv::pPrintDevice, nullptr) << "painting leaves the state as it found it";
}

TEST_F(fPrintTest, TheTitleEditorOffersTheStoredTitleAndStoresOnlyAnAnswer)
{
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    seams.inputs << std::make_pair(true, QStringLiteral("新收据标题"));
    chooseTitle(w, 0);
    ASSERT_EQ(seams.inputRequests.size(), 1);
    EXPECT_EQ(seams.inputRequests[0].prompt, QStringLiteral("请输入收费单 标题："));
    EXPECT_EQ(seams.inputRequests[0].defaultText, QStringLiteral("2026 专 线 用 户 收 费 专 用 收 据"));
    EXPECT_EQ(GetSetting("Print", "收费单"), QStringLiteral("新收据标题"));

    seams.inputs << std::make_pair(false, QString());
    chooseTitle(w, 3);
    ASSERT_EQ(seams.inputRequests.size(), 2);
    EXPECT_EQ(seams.inputRequests[1].prompt, QStringLiteral("请输入移机 标题："));
    EXPECT_EQ(seams.inputRequests[1].defaultText, QStringLiteral("移 机 登 记"));
    EXPECT_EQ(GetSetting("Print", "移机", "absent"), "absent");

    seams.inputs << std::make_pair(true, QStringLiteral("派 工 单 甲"));
    chooseTitle(w, 1);
    seams.inputs << std::make_pair(true, QString());
    chooseTitle(w, 1);
    EXPECT_EQ(seams.inputRequests[3].defaultText, QStringLiteral("派 工 单 甲"));
    EXPECT_EQ(GetSetting("Print", "派工单"), QStringLiteral("派 工 单 甲")) << "an empty answer stores nothing";
}

TEST_F(fPrintTest, ThePrintButtonPrintsTheAdjustedDocumentAndKeepsItsOwnScale)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    const float previewScale = w->PreviewScale();
    const QString pdf = testsupport::newTempDir() + "/preview.pdf";
    seams.files << pdf;
    w->cmdPrint_Click();
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintScale, previewScale);
    EXPECT_EQ(basPrintTv::pPrintDevice, nullptr);
}

TEST_F(fPrintTest, AFailedPrintFromThePreviewReturnsThePreviewToItsScaleAndSurface)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    fPrint *w = openPreview(30);
    ASSERT_TRUE(w);
    const float previewScale = w->PreviewScale();
    RecordingSurface own;
    basPrintTv::pPrintDevice = &own;

    // The output cannot be written.
    const QString dir = testsupport::newTempDir();
    seams.files << dir + "/no/such/folder.pdf";
    w->cmdPrint_Click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintScale, previewScale);
    EXPECT_EQ(basPrintTv::pPrintDevice, &own);

    // The layout fails before its resume point.
    basPrintTv::RegisterLayout(99, [] {
        basPrintTv::PrintAt(0, 0, QStringLiteral("半页"));
        throw PrintError(QStringLiteral("打印机出错"));
    });
    basPrintTv::iPrintMode = 99;
    w->cmdPrint_Click();
    basPrintTv::UnregisterLayout(99);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("打印机出错"));
    EXPECT_EQ(seams.fileRequests.size(), 1) << "nothing was sent";
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintScale, previewScale);
    EXPECT_EQ(basPrintTv::pPrintDevice, &own);
    basPrintTv::iPrintMode = 30;
}

TEST_F(fPrintTest, NumericValueReadsTheLeadingNumber)
{
    EXPECT_EQ(fPrint::NumericValue("12"), 12);
    EXPECT_EQ(fPrint::NumericValue("  7.5mm"), 7.5);
    EXPECT_EQ(fPrint::NumericValue("abc"), 0);
    EXPECT_EQ(fPrint::NumericValue(""), 0);
    EXPECT_EQ(fPrint::NumericValue("-3"), 0);
}

} // namespace
