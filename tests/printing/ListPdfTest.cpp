/*
 * Prints the list window's contents to real PDF files and checks the text that comes out, once in
 * portrait and once in landscape. SetUp stores thirty subscribers and a page setup for the title
 * 计费用户; printToPdf then answers the save dialog, runs the print, and reads the file back with the
 * command line tools pdftotext and pdfinfo. Most checks count how often a value occurs in that
 * text, so the helpers that build the values serve both the inserts and the expectations. Where
 * the position matters, the words are read with their coordinates from lastPdf.
 */
#include "DataFileFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "desktop/ListWindow.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"
#include "printing/modPrintOut.h"
#include "report/ListPrinter.h"
#include "report/ListTable.h"
#include "report/ReportComponents.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The lists of the main window, printed for real: the list window, the list print module and the list printer,
// without a printer, so each goes to a PDF file named in the save dialog.
class ListPdfTest : public testsupport::DataFileFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        // With a printer present the output would not go through the save dialog. GTEST_SKIP
        // returns from SetUp at once, so after a skip the database of the base class was never set
        // up.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            GTEST_SKIP() << "this machine has a printer";
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        modPrintOut::ResetForNewRun();
        // An empty maker takes out a fake that another test may have installed. The reset before
        // it starts a new run of the print module, so no earlier printer is carried over.
        report::setListPrinterMaker({});
        installListCommands();
        bPageSetup = true;
        // The rent is 100 + i and the balance 12.5 * i - 100, so every row has figures of its own
        // that can be looked for in the printed text.
        for (int i = 1; i <= 30; ++i)
            dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 电话, 单位, 地址, 身份证, 区域, 用户类型, "
                                           "IP地址, 优惠金额, 初装费, 月租, 开通日期, 终止日期, 销售人员, 计费状态, "
                                           "备注, 当前余额, 滞纳金, 其它资料) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { number(i), name(i), phone(i), QStringLiteral("幸福实业有限公司第%1分公司").arg(i),
                    QStringLiteral("中山路%1号幸福大厦%2层").arg(i).arg(i % 20 + 1),
                    QStringLiteral("3301061980010100%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("城东区"),
                    QStringLiteral("网吧"), QStringLiteral("10.0.%1.1").arg(i), 0.0, 200.0, 100.0 + i,
                    QStringLiteral("2026-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                    QStringLiteral("2027-06-30"), QStringLiteral("李四"), true, QStringLiteral("按季交费"),
                    balance(i), 0.0, QStringLiteral("机房在二楼") });
        // The page setup the list printer keeps for the title.
        dbData->execute(QStringLiteral("INSERT INTO PrintSetup (Title, Setup) VALUES (?, ?)"),
            { QStringLiteral("计费用户"), QStringLiteral("orientation=") + QString::fromLatin1(GetParam()) });
        // The title stored above has to equal the title given to ShowRecords, or the orientation
        // would not be found; printToPdf checks that it took effect.
        rPrintSetup = dbData->openRecordset(QStringLiteral("PrintSetup"), engine::RecordsetType::Dynaset);
    }
    void TearDown() override
    {
        if (fPView *w = fPView::instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modPrintOut::ResetForNewRun();
        // After a skip the base SetUp did not run, so its TearDown must not run either.
        if (!IsSkipped())
            DataFileFixture::TearDown();
    }

    // Pads to six digits: 7 becomes 000007.
    static QString number(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }
    // Not padded, so the name of row 1 is also the beginning of the names of rows 10 to 19;
    // whoever counts names must look at the character that follows.
    static QString name(int i) { return QStringLiteral("张三网吧分店%1").arg(i); }
    static QString phone(int i) { return QStringLiteral("0571-8866%1").arg(i, 4, 10, QLatin1Char('0')); }
    // Runs from -87.5 for row 1 through 0 for row 8 to 275 for row 30, so negative and zero
    // balances are printed too.
    static double balance(int i) { return i * 12.5 - 100; }

    // Prints the list window's list to a PDF file and reads its text back.
    QString printToPdf(const std::function<void()> &print)
    {
        const QString pdf = testsupport::newTempDir() + QStringLiteral("/list.pdf");
        // The scripted answer to the save dialog; it has to be queued before print() opens the
        // dialog.
        seams.files << pdf;
        print();
        EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        QProcess p;
        // The -layout option keeps the columns side by side as printed, and the dash sends the
        // text to standard output.
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        p.waitForFinished(60000);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), { pdf });
        info.waitForFinished(60000);
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
        const auto m = size.match(infoText);
        EXPECT_TRUE(m.hasMatch()) << infoText.toStdString();
        // pdfinfo gives width before height, so a page wider than high is landscape.
        const bool landscape = m.captured(1).toDouble() > m.captured(2).toDouble();
        EXPECT_EQ(landscape, QString::fromLatin1(GetParam()) == QStringLiteral("landscape"));
        lastPdf = pdf;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    testsupport::ScriptedSeams seams;
    QString lastPdf;
};

// True when, on some page, the value stands under the header: both start at the left of the same cell.
bool standsUnder(const QList<printtest::PdfWord> &words, const QString &value, const QString &header)
{
    // Headers repeat from sheet to sheet, so each occurrence is tried until one has the value on
    // the same page at nearly the same left edge.
    for (const printtest::PdfWord &h : words) {
        if (h.text != header)
            continue;
        for (const printtest::PdfWord &v : words) {
            if (v.page == h.page && v.text == value && std::abs(v.xMin - h.xMin) < 3)
                return true;
        }
    }
    return false;
}

TEST_P(ListPdfTest, APrintedListOfThirtySubscribersShowsEveryValueWhole)
{
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("计费用户")));
    fPView *w = fPView::instance();
    w->cmdAll->click();
    w->TongJi();
    // Thirty subscribers and the subtotal row.
    ASSERT_EQ(w->Lvw->topLevelItemCount(), 31);

    const QString text = printToPdf([w] { w->cmdPrint->click(); });
    // pdftotext ends each page with a form feed; skipping empty parts drops the piece after the
    // last one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Captures the number of sheets side by side and the number of pages down. A footer with 1/3
    // and 2, for example, means 3 * 2 = 6 pages in the PDF.
    static const QRegularExpression sheets(QStringLiteral("第 1 页 第 1/(\\d+) 张，共 (\\d+) 页"));
    const auto m = sheets.match(text);
    ASSERT_TRUE(m.hasMatch()) << "twenty fields do not fit one sheet across";
    const int across = m.captured(1).toInt();
    EXPECT_EQ(pages.size(), across * m.captured(2).toInt());
    for (int i = 1; i <= 30; ++i) {
        // The number and the name open every sheet across; the others stand once.
        EXPECT_EQ(text.count(number(i)), across) << i;
        // The blank or line end after the name keeps row 1 from being counted again inside rows 10
        // to 19.
        EXPECT_EQ(text.count(name(i) + QLatin1Char(' ')) + text.count(name(i) + QLatin1Char('\n')), across) << i;
        EXPECT_EQ(text.count(phone(i)), 1) << i;
        EXPECT_EQ(text.count(QStringLiteral("3301061980010100%1").arg(i, 2, 10, QLatin1Char('0'))), 1) << i;
        EXPECT_TRUE(text.contains(QString::number(100 + i))) << i;
        EXPECT_TRUE(text.contains(QString::number(balance(i)))) << i;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("2026-01-02"))) << "dates whole";
    EXPECT_FALSE(text.contains(QChar(u'…'))) << "nothing cut short";
    // The subtotal row: its sums under their columns (the rents add up to 3465, the balances to 2812.5).
    EXPECT_TRUE(text.contains(QStringLiteral("小计:")));
    const QList<printtest::PdfWord> words = printtest::readWords(lastPdf);
    // The numbers 1 to 30 add up to 465, so the rents give 30 * 100 + 465 = 3465 and the balances
    // 12.5 * 465 - 30 * 100 = 2812.5.
    EXPECT_TRUE(standsUnder(words, QStringLiteral("3465"), QStringLiteral("月租")));
    EXPECT_TRUE(standsUnder(words, QStringLiteral("2812.5"), QStringLiteral("当前余额")));
    // The counter-check: standsUnder must also be able to say no, and the rent total must not slip
    // under another amount.
    EXPECT_FALSE(standsUnder(words, QStringLiteral("3465"), QStringLiteral("初装费")));
}

TEST_P(ListPdfTest, TheListKeepsTheFieldTypeOfEachColumnForTheExport)
{
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("计费用户")));
    const report::ListTable table = report::readListView(fPView::instance()->Lvw);
    // Types and headers are parallel lists; typeOf below uses the position of a header to look up
    // its type.
    ASSERT_EQ(table.types.size(), table.headers.size());
    // An unknown header gives index -1, for which value() returns a default instead of reading
    // outside the list.
    const auto typeOf = [&](const char16_t *header) { return table.types.value(table.headers.indexOf(QString::fromUtf16(header))); };
    EXPECT_EQ(typeOf(u"编号"), engine::dbText);
    EXPECT_EQ(typeOf(u"月租"), engine::dbDouble);
    EXPECT_EQ(typeOf(u"开通日期"), engine::dbDate);
    EXPECT_EQ(typeOf(u"计费状态"), engine::dbBoolean);
}

// Googletest expands the parameters when it registers the tests at startup, so the TEST_P further
// down is covered as well. The parameter itself becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Orientations, ListPdfTest, ::testing::Values("portrait", "landscape"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST_P(ListPdfTest, TheSelectedRowsPrintWhole)
{
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("计费用户")));
    fPView *w = fPView::instance();
    w->cmdAll->click();
    // The listing is in number order here, so these are subscribers 1 to 5.
    for (int r = 0; r < 5; ++r)
        w->Lvw->topLevelItem(r)->setSelected(true);
    const QString text = printToPdf([w] { w->DoSelPrint(false); });
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    // Both places take the same number, so this looks for the footer of the last sheet across,
    // such as 3/3, on a list one page deep.
    ASSERT_TRUE(text.contains(QStringLiteral("第 1 页 第 %1/%1 张，共 1 页").arg(pages.size())));
    for (int i = 1; i <= 30; ++i) {
        const int expected = i <= 5 ? 1 : 0;
        EXPECT_EQ(text.count(phone(i)), expected) << i;
        // The number column is repeated on every sheet across, while the phone above stands on
        // just one; rows 6 to 30 must not appear at all.
        EXPECT_EQ(text.count(number(i)), expected * pages.size()) << i;
    }
    EXPECT_FALSE(text.contains(QChar(u'…')));
}

} // namespace
