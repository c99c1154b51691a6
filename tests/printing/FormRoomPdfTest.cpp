// How a form's text fills its room, read back from a PDF: a text cut short uses every line its room holds, a value
// that would fit on one line only below 60 % of its size wraps, and a label that fits at 55 % stays on one line.
#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "printing/FormPage.h"
#include "printing/basPrintTv.h"

#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The lines a text of these characters came back as, top to bottom.
QStringList linesOf(const QList<PdfWord> &words, const QString &alphabetText)
{
    const QSet<QChar> alphabet(alphabetText.begin(), alphabetText.end());
    QMap<int, QString> byLine; // by the top in tenths of a point
    for (const PdfWord &w : words) {
        QString kept;
        for (QChar c : w.text)
            if (alphabet.contains(c))
                kept += c;
        if (kept.isEmpty())
            continue;
        int top = int(std::lround(w.yMin * 10));
        for (auto it = byLine.begin(); it != byLine.end(); ++it)
            if (std::abs(it.key() - top) <= 10)
                top = it.key();
        byLine[top] += kept;
    }
    return byLine.values();
}

class FormRoomPdfTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        basPrintTv::pPrintDevice = nullptr;
        basPrintTv::sngPrintScale = 1;
    }
};

TEST_F(FormRoomPdfTest, CutTextsFillTheirRoomAndValuesWrapWhereLabelsShrink)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString cutText = QString(254, QChar(u'址')) + QChar(u'尾');
    const QString value = QStringLiteral("子丑寅卯辰巳午未");
    const QString label = QStringLiteral("甲乙丙丁戊己庚辛");
    const QString pdf = testsupport::newTempDir() + QStringLiteral("/room.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        PainterSurface surface(painter);
        basPrintTv::FormPage page;
        const double x = 1000;

        // A room 40 mm wide and three and a half lines high at the smallest size of a 10-point value (6 points:
        // lines of 120 twips, 132 apart), its rule a tenth of an em (20 twips) below: three lines fit, not four.
        const double cutTop = 1000, cutBottom = cutTop + 120 + 2 * 132 + 66 + 20;
        page.text(x, cutTop, 10);
        page.box(x - 100, cutTop - 100, x + 40 * MmTw, cutBottom);

        // Rooms as wide as the eight characters at 57.5 % of 16 points: too narrow for a value on one line at
        // its smallest (60 %), wide enough for a label at its smallest (50 %); two lines high at full size.
        surface.setFontSize(16);
        const double width = surface.textWidthAt(value, 16 * 0.575) / 0.995;
        const double ruleGap = 16 * 20 / 10.0;
        const double valueTop = 3000, labelTop = 5000, height = 2 * 320 + 200;
        page.text(x, valueTop, 16);
        page.box(x - 100, valueTop - 100, x + width + ruleGap, valueTop + height);
        page.text(x, labelTop, 16, true);
        page.box(x - 100, labelTop - 100, x + width + ruleGap, labelTop + height);

        surface.setFontSize(10);
        ASSERT_TRUE(page.print(surface, 1, x, cutTop, cutText));
        surface.setFontSize(16);
        ASSERT_TRUE(page.print(surface, 1, x, valueTop, value));
        ASSERT_TRUE(page.print(surface, 1, x, labelTop, label));
        ASSERT_TRUE(painter.end());
    }
    const QList<PdfWord> words = readWords(pdf);
    ASSERT_FALSE(words.isEmpty());

    const QStringList cut = linesOf(words, cutText + QChar(basPrintTv::CutMark));
    EXPECT_EQ(cut.size(), 3) << cut.join('|').toStdString();
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_TRUE(cut.last().endsWith(QChar(basPrintTv::CutMark))) << cut.last().toStdString();
    EXPECT_FALSE(cut.join(QString()).contains(QChar(u'尾')));

    const QStringList valueLines = linesOf(words, value);
    EXPECT_EQ(valueLines.size(), 2) << valueLines.join('|').toStdString();
    EXPECT_EQ(valueLines.join(QString()), value);

    const QStringList labelLines = linesOf(words, label);
    EXPECT_EQ(labelLines, QStringList { label });
}

} // namespace
