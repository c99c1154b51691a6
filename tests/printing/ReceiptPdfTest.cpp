#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The program's millimetre (56.7 twips) in points.
double programMmToPt(double mm)
{
    return mm * MmTw / 20.0;
}

TEST(ReceiptPdfTest, AReceiptPrintedToPdfReadsBackWithItsTextInPlace)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    testsupport::clearSettings();
    testsupport::ScriptedSeams seams;
    const QString pdf = testsupport::newTempDir() + "/receipt.pdf";
    seams.files << pdf;

    TblPrint job;
    job.cContent = receiptContent({ { QStringLiteral("月租费(2027.01.01-2027.06.30)"), QStringLiteral("600.00") },
        { QStringLiteral("滞纳金"), QStringLiteral("5.00") } });
    job.iPrintTvMode = 30;
    job.bWithPrinter = true;
    job.doPrint(0);
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    const QList<PdfWord> words = readWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    struct Expect
    {
        const char16_t *text;
        double x, y; // program millimetres from the page's corner
    };
    const Expect expected[] = {
        { u"编号:", 10, 29 },
        { u"0000042", 30, 29 },
        { u"用户名称:", 70, 29 },
        { u"张三网吧", 90, 29 },
        { u"收费流水号:", 120, 29 },
        { u"0000123", 140, 29 },
        { u"中山路8号", 30, 34 },
        { u"合计(大写):", 12, 75 },
        { u"陆佰零伍元整", 32, 75 },
        { u"605.00", 138, 75 },
        { u"600.00", 120, 50 },
        { u"滞纳金", 15, 56 },
        { u"(2026年12月17日)", 70, 22 },
        { u"收费员乙", 32, 87.5 },
    };
    const double tolerance = 72.0 / 25.4; // one millimetre, in points
    for (const Expect &e : expected) {
        const QString text = QString::fromUtf16(e.text);
        const auto it
            = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == text; });
        ASSERT_NE(it, words.end()) << "not in the PDF: " << text.toStdString();
        EXPECT_NEAR(it->xMin, programMmToPt(e.x), tolerance) << text.toStdString();
        EXPECT_NEAR(it->yMin, programMmToPt(e.y), tolerance) << text.toStdString();
    }
    // The title is centred over the frame (10 mm .. 160 mm): its middle lies at 85 mm.
    double left = 1e9, right = 0;
    for (const PdfWord &w : words)
        if (w.yMin < programMmToPt(20)) {
            left = std::min(left, w.xMin);
            right = std::max(right, w.xMax);
        }
    ASSERT_LT(left, right) << "no title found";
    EXPECT_NEAR((left + right) / 2, programMmToPt(85), tolerance);
}

} // namespace
