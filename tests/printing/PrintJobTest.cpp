#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "Workstations.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "desktop/Commands.h"
#include "printing/PrintCommands.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        basPrintTv::pPrintDevice = nullptr;
    }
    void TearDown() override
    {
        basPrintTv::UnregisterLayout(99);
        basPrintTv::pPrintDevice = nullptr;
    }

    testsupport::ScriptedSeams seams;
};

TEST_F(PrintJobTest, WithoutStoredSettingsTheDefaultsApply)
{
    TblPrint job;
    job.iPrintTvMode = 30;
    job.blnTaoDa = true; // no effect: the mode's stored setting decides
    job.SetInfo();
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintLeft, 10);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTop, 10);
    EXPECT_FALSE(basPrintTv::bPrintTaoDa);
    EXPECT_FALSE(basPrintTv::bPrintSale);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintBi, 1);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintScale, 1);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTitleSize, 16);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintContentSize, 10);
    EXPECT_EQ(basPrintTv::iPrintMode, 30);
}

TEST_F(PrintJobTest, StoredSettingsAreReadInTheCLocaleForTheJobsOwnMode)
{
    SaveSetting("Print31", "sngLeft", "12.5");
    SaveSetting("Print31", "sngTop", " 7.25 ");
    SaveSetting("Print31", "bTaoDa", "True");
    SaveSetting("Print31", "bSale", "-1");
    SaveSetting("Print31", "sngBi", "1.5");
    SaveSetting("Print31", "TitleSize", "20");
    SaveSetting("Print31", "ContenSize", "11");
    SaveSetting("Print30", "sngLeft", "99");
    TblPrint job;
    job.iPrintTvMode = 31;
    job.SetInfo();
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintLeft, 12.5f);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTop, 7.25f);
    EXPECT_TRUE(basPrintTv::bPrintTaoDa);
    EXPECT_TRUE(basPrintTv::bPrintSale);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintBi, 1.5f);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintScale, 1.5f);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintTitleSize, 20);
    EXPECT_FLOAT_EQ(basPrintTv::sngPrintContentSize, 11);
}

TEST_F(PrintJobTest, ASettingThatIsNotANumberFailsSetInfoAndIsReportedByDoPrint)
{
    SaveSetting("Print30", "sngBi", "1,5");
    TblPrint job;
    job.iPrintTvMode = 30;
    EXPECT_THROW(job.SetInfo(), PrintError);

    RecordingSurface surface;
    job.pObj = &surface;
    job.doPrint(0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("类型不匹配"));
    EXPECT_TRUE(surface.ops().isEmpty());
}

TEST_F(PrintJobTest, AnUnlistedModeDrawsNothing)
{
    RecordingSurface surface;
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 2;
    job.pObj = &surface;
    job.doPrint(0);
    EXPECT_TRUE(surface.ops().isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(PrintJobTest, WithoutASurfaceTheFirstDrawingCallFailsAndIsShown)
{
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.doPrint(0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
}

TEST_F(PrintJobTest, ThePrintStateKeepsItsOwnCopyOfTheContent)
{
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.SetInfo();
    job.cContent[1] = QStringLiteral("另一个用户");
    job.cContent.clear();
    ASSERT_EQ(basPrintTv::cPrintContent.size(), 10);
    EXPECT_EQ(basPrintTv::cPrintContent[1].toString(), QStringLiteral("张三网吧"));
}

// The file is proposed where every save is: here, the program's folder not writable, where the last export went;
// the next save is proposed where the PDF went.
TEST_F(PrintJobTest, PrintingWithoutAPrinterWritesThePdfFileTheOperatorNames)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    setExecutableFolderForTests(testsupport::newTempDir(), false);
    const QString exported = testsupport::newTempDir();
    rememberExportFolder(exported + QStringLiteral("/日志.xlsx"));
    const QString path = testsupport::newTempDir() + "/receipt"; // the suffix is added
    seams.files << path;
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.bWithPrinter = true;
    job.doPrint(0);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    ASSERT_EQ(seams.fileRequests.size(), 1);
    EXPECT_EQ(seams.fileRequests[0].kind, Seams::FileDialogKind::Save);
    EXPECT_EQ(seams.fileRequests[0].caption, QStringLiteral("打印到文件"));
    EXPECT_TRUE(seams.fileRequests[0].filter.contains("*.pdf"));
    EXPECT_EQ(QDir(seams.fileRequests[0].directory), QDir(exported));
    EXPECT_EQ(QDir(exportFolder()), QDir(QFileInfo(path).absolutePath()));
    setExecutableFolderForTests(QString(), false);
    rememberExportFolder(QString());
    QFile pdf(path + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { "receipt.pdf" })
        << "nothing but the document is left behind";
    EXPECT_EQ(basPrintTv::pPrintDevice, nullptr) << "no surface of a finished job stays in the state";
}

TEST_F(PrintJobTest, CancellingTheFileChoicePrintsNothingAndSaysNothing)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    seams.files << QString();
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.bWithPrinter = true;
    job.doPrint(0);
    EXPECT_TRUE(seams.messages.isEmpty());
    ASSERT_EQ(seams.fileRequests.size(), 1) << "the operator was asked where to print";
    EXPECT_EQ(seams.fileRequests[0].kind, Seams::FileDialogKind::Save);
    EXPECT_EQ(basPrintTv::pPrintDevice, nullptr);
}

TEST_F(PrintJobTest, APrintThatFailsHalfwaySendsNothingToThePrinter)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    basPrintTv::RegisterLayout(99, [] {
        basPrintTv::PrintAt(100, 100, QStringLiteral("半页"));
        throw PrintError(QStringLiteral("打印机出错"));
    });
    const QString dir = testsupport::newTempDir();
    seams.files << dir + "/half.pdf";
    TblPrint job;
    job.iPrintTvMode = 99;
    job.bWithPrinter = true;
    job.doPrint(0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("打印机出错"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_TRUE(seams.fileRequests.isEmpty()) << "the output is not even opened";
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintJobTest, AnOutputThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    const QString dir = testsupport::newTempDir();
    seams.files << dir + "/missing-folder/receipt.pdf";
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.bWithPrinter = true;
    job.doPrint(0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_TRUE(seams.messages[0].prompt.contains("receipt.pdf"));
    EXPECT_FALSE(QDir(dir).exists("missing-folder"));
}

// A document printed to a PDF file never writes over a file that another workstation has open as its data file
// (kardu at its login, the checker), whatever it is called: the file stays as it was, and the message says why.
class PrintOverHeldFileTest : public PrintJobTest, public ::testing::WithParamInterface<testsupport::Holder>
{
};

TEST_P(PrintOverHeldFileTest, AnOutputOpenElsewhereAsADataFileIsNotWrittenOverAndTheMessageSaysWhy)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    const QString path = testsupport::makeTestDataFile(false, QStringLiteral("receipt.pdf"));
    const auto holder = testsupport::holdOpen(GetParam(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    seams.files << path;
    TblPrint job;
    job.cContent = receiptContent();
    job.iPrintTvMode = 30;
    job.bWithPrinter = true;
    job.doPrint(0);
    EXPECT_EQ(seams.prompts(),
        QStringList { QStringLiteral("不能写入文件: ") + QDir::toNativeSeparators(path)
            + QStringLiteral("（该文件正被本系统的程序作为数据文件打开）") });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { "receipt.pdf" });
    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(SecondWorkstation, PrintOverHeldFileTest, ::testing::ValuesIn(testsupport::kOpenHolders),
    [](const ::testing::TestParamInfo<testsupport::Holder> &info) { return std::string(info.param.name); });

TEST_F(PrintJobTest, ValuesPrintAsTheCounterPrintersPrintedThem)
{
    EXPECT_EQ(PrintSurface::printText(QStringLiteral("45")), QStringLiteral("45"));
    EXPECT_EQ(PrintSurface::printText(12), QStringLiteral(" 12 "));
    EXPECT_EQ(PrintSurface::printText(-2.5), QStringLiteral("-2.5 "));
    EXPECT_EQ(PrintSurface::printText(QDate(2008, 5, 25)), QStringLiteral("2008-05-25"));

    RecordingSurface s;
    s.setFontSize(10);
    s.setCurrentX(500);
    s.setCurrentY(700);
    s.print(QStringLiteral("行"));
    EXPECT_EQ(s.currentX(), 0) << "text output ends the line";
    EXPECT_GT(s.currentY(), 700 + 10 * 20 * 0.9);
}

} // namespace

TEST(PrintCommandsTest, ThePrinterSetupIsRegisteredForTheMainWindow)
{
    Commands::clear();
    installPrintCommands();
    EXPECT_TRUE(Commands::has(QStringLiteral("PrintSetup")));
    Commands::clear();
}
