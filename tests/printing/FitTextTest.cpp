#include "printing/FormPage.h"
#include "printing/PrintSurface.h"

#include <gtest/gtest.h>

namespace {

constexpr double MmTw = 56.7;

struct FitCase
{
    const char *name;
    QString text;
    double widthMm, heightMm;
    enum Outcome { Whole, Shrunk, Wrapped, Cut, Nothing } outcome;
};

QString repeated(char16_t c, int n)
{
    return QString(n, QChar(c));
}

const FitCase Cases[] = {
    { "FitsAsItIs", QStringLiteral("张三网吧"), 50, 6, FitCase::Whole },
    { "BlanksAtTheEndNeedNoRoom", QStringLiteral(" 12 "), 6, 6, FitCase::Whole },
    { "ShrinksOnOneLine", repeated(u'名', 12), 35, 6, FitCase::Shrunk },
    { "WrapsWhenTheMinimumIsNotEnough", repeated(u'址', 40), 40, 10, FitCase::Wrapped },
    { "WrapsBetweenWords", QStringLiteral("Room 1203 Building 7 Harbour Road East District"), 30, 12,
        FitCase::Wrapped },
    { "CutWithAMarkWhenTheRoomIsFull", repeated(u'址', 255), 40, 5, FitCase::Cut },
    { "NothingBeyondThePaper", QStringLiteral("张三"), -5, 6, FitCase::Nothing },
};

class FitTextTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitTextTest, TextKeepsToItsRoom)
{
    const FitCase &c = GetParam();
    RecordingSurface surface;
    surface.setFontSize(10);
    const double width = c.widthMm * MmTw, height = c.heightMm * MmTw;
    const basPrintTv::FittedText f = basPrintTv::FitText(surface, c.text, 10, 6, width, height);

    if (c.outcome == FitCase::Nothing) {
        EXPECT_TRUE(f.lines.isEmpty());
        return;
    }
    ASSERT_FALSE(f.lines.isEmpty());
    EXPECT_LE(f.size, 10);
    EXPECT_GE(f.size, 6);
    for (const QString &line : f.lines) {
        QString inked = line;
        while (inked.endsWith(u' '))
            inked.chop(1);
        EXPECT_LE(surface.textWidthAt(inked, f.size), width + 1e-6) << line.toStdString();
    }
    const double em = f.size * 20;
    EXPECT_LE(em + (f.lines.size() - 1) * basPrintTv::LinePitch * em, height + 1e-6);
    EXPECT_EQ(f.cut, c.outcome == FitCase::Cut);

    switch (c.outcome) {
    case FitCase::Whole:
        EXPECT_EQ(f.lines, QStringList { c.text });
        EXPECT_EQ(f.size, 10);
        break;
    case FitCase::Shrunk:
        EXPECT_EQ(f.lines, QStringList { c.text });
        EXPECT_LT(f.size, 10);
        break;
    case FitCase::Wrapped:
        EXPECT_GT(f.lines.size(), 1);
        // Broken only where a line may break: between ideographs, or at a blank (which goes).
        EXPECT_EQ(f.lines.join(c.text.contains(u' ') ? QStringLiteral(" ") : QString()), c.text);
        break;
    case FitCase::Cut: {
        EXPECT_TRUE(f.lines.last().endsWith(QChar(basPrintTv::CutMark)));
        const QString shown = f.lines.join(QString()).chopped(1);
        EXPECT_TRUE(c.text.startsWith(shown));
        EXPECT_LT(shown.size(), c.text.size());
        EXPECT_EQ(f.size, 6); // as small as it reads before anything is given up
        break;
    }
    case FitCase::Nothing:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTest, ::testing::ValuesIn(Cases), [](const auto &info) { return std::string(info.param.name); });

} // namespace
