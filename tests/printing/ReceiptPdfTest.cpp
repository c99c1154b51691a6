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

struct PdfWord
{
    QString text;
    double xMin, yMin, xMax, yMax; // points
};

QList<PdfWord> readWords(const QString &pdf)
{
    const QString html = pdf + ".html";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, html });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        words << PdfWord { m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble() };
    }
    return words;
}

// Qt's PDF writer names some ideographs by the radical that shares their glyph in the font (用 reads back as
// U+2F64, 户 as U+2F3E), so a radical read back stands for any ideograph; everything else must be the same.
bool sameText(const QString &readBack, const QString &expected)
{
    if (readBack.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < readBack.size(); ++i) {
        const char16_t r = readBack[i].unicode();
        const char16_t e = expected[i].unicode();
        const bool radical = r >= 0x2E80 && r <= 0x2FDF;
        const bool ideograph = e >= 0x4E00 && e <= 0x9FFF;
        if (r != e && !(radical && ideograph))
            return false;
    }
    return true;
}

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
            = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return sameText(w.text, text); });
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
