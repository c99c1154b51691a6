#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <QFile>
#include <QMap>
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

// The note under the signature row has the paper's width to itself: the values and labels of the row above reach
// down into its line at large content sizes, but they stand on a line of their own and do not narrow it.
TEST(ReceiptPdfTest, TheNoteReadsOnOneLineOrAcrossThePageAtEveryContentSize)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    struct Case
    {
        const char *contentSize, *scale;
    };
    const Case cases[] = { { "10", "1" }, { "14", "1.2" }, { "16", "1" }, { "16", "1.2" } };
    const QString note = QStringLiteral("说明:本收据经收款员盖章方为有效。");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("content ") + c.contentSize + ", scale " + c.scale);
        testsupport::clearSettings();
        SaveSetting(basPrintTv::SectionOf(30), QStringLiteral("ContenSize"), QString::fromLatin1(c.contentSize));
        SaveSetting(basPrintTv::SectionOf(30), QStringLiteral("sngBi"), QString::fromLatin1(c.scale));
        testsupport::ScriptedSeams seams;
        const QString pdf = testsupport::newTempDir() + "/receipt.pdf";
        seams.files << pdf;
        TblPrint job;
        job.cContent = receiptContent({ { QStringLiteral("月租费"), QStringLiteral("600.00") } });
        job.iPrintTvMode = 30;
        job.bWithPrinter = true;
        job.doPrint(0);
        ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
        const QList<PdfWord> words = readWords(pdf);
        // The signature row's label "制 票:" is the last thing above the note.
        const auto signature = std::find_if(
            words.begin(), words.end(), [](const PdfWord &w) { return w.text == QStringLiteral("票:"); });
        ASSERT_NE(signature, words.end());
        QMap<int, QList<PdfWord>> lines; // by the line's top, in tenths of a point
        for (const PdfWord &w : words)
            if (w.yMin > signature->yMax)
                lines[qRound(w.yMin * 10)] << w;
        ASSERT_FALSE(lines.isEmpty());
        QString read;
        double widest = 0;
        const QList<int> tops = lines.keys();
        for (int i = 0; i < tops.size(); ++i) {
            QList<PdfWord> line = lines[tops[i]];
            std::sort(line.begin(), line.end(), [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
            for (const PdfWord &w : line)
                read += w.text;
            const double width = line.last().xMax - line.first().xMin;
            widest = std::max(widest, width);
            // A line broken off before the last must have used the width of the page.
            if (i + 1 < tops.size()) {
                EXPECT_GT(width, PrintOutput::PaintSizeTwips().width() / 20.0 * 0.6) << "line " << i;
            }
        }
        EXPECT_EQ(read, note);
        EXPECT_LE(tops.size(), 2) << "the note is broken into " << tops.size() << " lines";
    }
}

} // namespace
