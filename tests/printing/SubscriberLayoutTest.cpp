#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Settings.h"
#include "printing/LiveText.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <QDate>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

using Kind = RecordingSurface::Kind;

// Registration card: labels, then the values (items 1 to 9) and the date of issue.
const Golden CardLabels[] = {
    { u"用户名称:", 13, 23 },
    { u"编号:", 60, 23 },
    { u"联系电话:", 13, 31 },
    { u"身 份 证:", 60, 31 },
    { u"用户类型:", 13, 41 },
    { u"开通日期:", 60, 41 },
    { u"地址：", 13, 49 },
    { u"初装费:", 13, 58 },
    { u"发证日期：", 13, 67 },
    { u"年", 48, 67 },
    { u"月", 63, 67 },
    { u"日", 78, 67 },
    { u"月租至:", 60, 58 },
};

const Golden CardValues[] = {
    { u"张三网吧", 33, 23 },
    { u"2605200042", 80, 23 },
    { u"6612345", 33, 31 },
    { u"110101199001011234", 80, 31 },
    { u"网吧", 33, 41 },
    { u"2026-05-01", 80, 41 },
    { u"中山路8号", 33, 49 },
    { u"300", 33, 58 },
    { u"2026-12-31", 80, 58 },
    { u" 2026 ", 35, 67 },
    { u" 12 ", 56, 67 },
    { u" 17 ", 70, 67 },
};

class SubscriberLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::clearSettings(); }

    void draw(long mode, const QVariantList &content)
    {
        surface.clear();
        drawThroughJob(mode, content, surface);
    }
    QVector<RecordingSurface::Op> shapes() const
    {
        QVector<RecordingSurface::Op> out;
        for (const auto &op : surface.ops())
            if (op.kind != Kind::Text)
                out << op;
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &op : surface.ops())
            if (op.kind == Kind::Text)
                out << op.text;
        return out;
    }
    void expectText(const Golden &g, double r, double shift, bool underline = false)
    {
        const QString text = QString::fromUtf16(g.text);
        const auto op = findText(surface, text);
        ASSERT_TRUE(op) << "not drawn: " << text.toStdString();
        EXPECT_NEAR(op->x1, g.x * MmTw * r, 1e-3) << text.toStdString();
        EXPECT_NEAR(op->y1, (g.y + shift) * MmTw * r, 1e-3) << text.toStdString();
        // A value too wide for the card (the 18-digit ID number) is set smaller, so that it ends before the frame.
        RecordingSurface probe;
        probe.setFontSize(10 * r);
        const double cardRight = (10 + 100) * MmTw * r;
        if (op->x1 + probe.textWidth(text) > cardRight) {
            EXPECT_LT(op->fontSize, 10 * r) << text.toStdString();
            probe.setFontSize(op->fontSize);
            EXPECT_LE(op->x1 + probe.textWidth(text), cardRight + 1e-3) << text.toStdString();
        } else {
            EXPECT_NEAR(op->fontSize, 10 * r, 1e-3) << text.toStdString();
        }
        EXPECT_EQ(op->underline, underline) << text.toStdString();
    }
    // Where a title centred over a frame of widthMm from the left margin starts.
    static double centredX(const QString &title, double titleSize, double r, double widthMm)
    {
        RecordingSurface probe;
        probe.setFontSize(titleSize * r);
        probe.setFontUnderline(true);
        const double width = probe.textWidth(title);
        EXPECT_GT(width, 20 * MmTw * r);
        return 10 * MmTw * r + (widthMm * MmTw * r - width) / 2;
    }

    testsupport::ScriptedSeams seams;
    RecordingSurface surface;
};

class CardGoldenTest : public SubscriberLayoutTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(CardGoldenTest, RegistrationCardStandsWhereTheLayoutPutsIt)
{
    const double r = QString::fromLatin1(GetParam().scale).toDouble();
    const double titleSize = QString::fromLatin1(GetParam().titleSize).toDouble();
    SaveSetting("Print1", "sngBi", GetParam().scale);
    SaveSetting("Print1", "TitleSize", GetParam().titleSize);
    draw(1, cardContent());
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();

    const double shift = titleSize - 16;
    for (const Golden &g : CardLabels)
        expectText(g, r, shift);
    for (const Golden &g : CardValues)
        expectText(g, r, shift);
    // Item 10 is not drawn: nothing but the title, 13 labels, 9 values and the three parts of today's date.
    EXPECT_EQ(texts().size(), 1 + 13 + 9 + 3);

    const QString title = QStringLiteral("网络用户表");
    const auto t = findText(surface, title);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->y1, 11 * MmTw * r, 1e-3); // the title itself does not move
    EXPECT_NEAR(t->fontSize, titleSize * r, 1e-3);
    EXPECT_TRUE(t->underline);
    EXPECT_NEAR(t->x1, centredX(title, titleSize, r, 100), 1e-3);

    // The frame: the outline from 600 twips below the base line to 62 mm, five rules across, five down.
    const double yt = (10 + shift) * MmTw * r;
    auto mm = [&](double v) { return v * MmTw * r; };
    struct Shape
    {
        Kind kind;
        double x1, y1, x2, y2;
    };
    const double top = yt + 600 * r;
    const Shape expected[] = {
        { Kind::Box, mm(10), top, mm(110), yt + mm(62) },
        { Kind::Line, mm(10), yt + mm(18), mm(110), yt + mm(18) },
        { Kind::Line, mm(10), yt + mm(27), mm(110), yt + mm(27) },
        { Kind::Line, mm(10), yt + mm(36), mm(110), yt + mm(36) },
        { Kind::Line, mm(10), yt + mm(45), mm(110), yt + mm(45) },
        { Kind::Line, mm(10), yt + mm(54), mm(110), yt + mm(54) },
        { Kind::Line, mm(30), top, mm(30), yt + mm(54) },
        { Kind::Line, mm(58), top, mm(58), yt + mm(36) },
        { Kind::Line, mm(78), top, mm(78), yt + mm(36) },
        { Kind::Line, mm(58), yt + mm(45), mm(58), yt + mm(54) },
        { Kind::Line, mm(78), yt + mm(45), mm(78), yt + mm(54) },
    };
    const auto drawn = shapes();
    ASSERT_EQ(drawn.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(drawn[i].x1, expected[i].x1, 1e-3) << i;
        EXPECT_NEAR(drawn[i].y1, expected[i].y1, 1e-3) << i;
        EXPECT_NEAR(drawn[i].x2, expected[i].x2, 1e-3) << i;
        EXPECT_NEAR(drawn[i].y2, expected[i].y2, 1e-3) << i;
        EXPECT_NEAR(drawn[i].drawWidth, 2 * r, 1e-3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTitleSizes, CardGoldenTest,
    ::testing::Values(
        LayoutCase { "1", "16" }, LayoutCase { "1", "24" }, LayoutCase { "1.5", "16" }, LayoutCase { "0.8", "12" }),
    layoutCaseName);

TEST_F(SubscriberLayoutTest, PrePrintedCardHasValuesOnlyAndNoTitleShift)
{
    SaveSetting("Print1", "bTaoDa", "True");
    SaveSetting("Print1", "TitleSize", "24");
    draw(1, cardContent());
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_TRUE(shapes().isEmpty());
    EXPECT_EQ(texts().size(), 9 + 3);
    for (const Golden &g : CardValues)
        expectText(g, 1, 0); // where they stand at title size 16
    for (const Golden &g : CardLabels)
        EXPECT_FALSE(findText(surface, QString::fromUtf16(g.text))) << QString::fromUtf16(g.text).toStdString();
}

TEST_F(SubscriberLayoutTest, PrePrintedCardStopsAtTheFirstMissingItemAndSaysSo)
{
    SaveSetting("Print1", "bTaoDa", "True");
    draw(1, cardContent().mid(0, 3));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "下标越界");
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(texts(), (QStringList { "张三网吧", "2605200042", "6612345" }));
}

TEST_F(SubscriberLayoutTest, BlankCardLeavesAMissingItemOutAndDrawsTheRest)
{
    draw(1, cardContent().mid(0, 3));
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_EQ(shapes().size(), 11);
    EXPECT_TRUE(findText(surface, "6612345"));
    EXPECT_FALSE(findText(surface, "网吧"));
    expectText(CardValues[9], 1, 0); // the date of issue still comes
}

TEST_F(SubscriberLayoutTest, DateOfIssueIsTodayWhateverItemTenHolds)
{
    seams.clock = QDateTime(QDate(2027, 3, 4), QTime(8, 0));
    QVariantList content = cardContent();
    content[9] = QDate(2020, 1, 2);
    draw(1, content);
    expectText({ u" 2027 ", 35, 67 }, 1, 0);
    expectText({ u" 3 ", 56, 67 }, 1, 0);
    expectText({ u" 4 ", 70, 67 }, 1, 0);
    EXPECT_FALSE(findText(surface, "2020-01-02"));
    EXPECT_FALSE(findText(surface, " 2020 "));
}

TEST_F(SubscriberLayoutTest, StoredCardTitleIsUsed)
{
    SaveSetting("Print", QStringLiteral("用户表"), QStringLiteral("宽带用户登记卡"));
    draw(1, cardContent());
    EXPECT_TRUE(findText(surface, QStringLiteral("宽带用户登记卡")));
    EXPECT_FALSE(findText(surface, QStringLiteral("网络用户表")));
}

// ---------------------------------------------------------------------------------------------------------------
// Relocation record

// Row rules in twips below the table's top edge.
constexpr double RowTw[] = { 680, 1360, 2041, 2721 };

struct RelocationCase
{
    int slot;
    const char *titleSize;
    bool prePrinted;
};

class RelocationGoldenTest : public SubscriberLayoutTest, public ::testing::WithParamInterface<RelocationCase>
{
};

TEST_P(RelocationGoldenTest, TheChosenRowAloneGetsTheDateAndAddress)
{
    const RelocationCase c = GetParam();
    const double titleSize = QString::fromLatin1(c.titleSize).toDouble();
    SaveSetting("Print20", "TitleSize", c.titleSize);
    SaveSetting("Print20", "bTaoDa", c.prePrinted ? "True" : "False");
    draw(20, relocationRecordContent(c.slot));
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();

    // The title's size moves the table in both modes.
    const double yb = (10 + titleSize - 16) * MmTw + 600;
    const double row = yb + RowTw[c.slot - 1];
    const auto date = findText(surface, "2026-12-17");
    const auto address = findText(surface, QStringLiteral("新华路12号"));
    ASSERT_TRUE(date);
    ASSERT_TRUE(address);
    EXPECT_NEAR(date->x1, 32 * MmTw, 1e-3);
    EXPECT_NEAR(date->y1, row + 5 * MmTw, 1e-3);
    EXPECT_NEAR(address->x1, 52 * MmTw, 1e-3);
    EXPECT_NEAR(address->y1, row + 5 * MmTw, 1e-3);
    EXPECT_NEAR(address->fontSize, 10, 1e-3);
    EXPECT_FALSE(address->underline);

    if (c.prePrinted) {
        EXPECT_TRUE(shapes().isEmpty());
        EXPECT_EQ(texts(), (QStringList { "2026-12-17", QStringLiteral("新华路12号") }));
        return;
    }
    const QString title = QStringLiteral("用 户 移 机 登 记");
    const auto t = findText(surface, title);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->y1, 10 * MmTw + 226, 1e-3);
    EXPECT_NEAR(t->x1, centredX(title, titleSize, 1, 110), 1e-3);
    EXPECT_TRUE(t->underline);
    EXPECT_NEAR(t->fontSize, titleSize, 1e-3);

    const Golden labels[] = {
        { u"序 号", 15, 5 },
        { u"时 间", 35, 5 },
        { u"地      址", 75, 5 },
    };
    for (const Golden &g : labels) {
        const auto op = findText(surface, QString::fromUtf16(g.text));
        ASSERT_TRUE(op);
        EXPECT_NEAR(op->x1, g.x * MmTw, 1e-3);
        EXPECT_NEAR(op->y1, yb + g.y * MmTw, 1e-3);
        EXPECT_FALSE(op->underline);
    }
    const char16_t *rowLabels[] = { u"一次移机", u"二次移机", u"三次移机" };
    for (int i = 0; i < 3; ++i) {
        const auto op = findText(surface, QString::fromUtf16(rowLabels[i]));
        ASSERT_TRUE(op);
        EXPECT_NEAR(op->x1, 12 * MmTw, 1e-3);
        EXPECT_NEAR(op->y1, yb + RowTw[i] + 5 * MmTw, 1e-3);
    }
    EXPECT_EQ(texts().size(), 1 + 6 + 2);

    const auto drawn = shapes();
    ASSERT_EQ(drawn.size(), 7);
    EXPECT_EQ(drawn[0].kind, Kind::Box);
    EXPECT_NEAR(drawn[0].x1, 10 * MmTw, 1e-3);
    EXPECT_NEAR(drawn[0].y1, yb, 1e-3);
    EXPECT_NEAR(drawn[0].x2, 120 * MmTw, 1e-3);
    EXPECT_NEAR(drawn[0].y2, yb + 60 * MmTw, 1e-3);
    EXPECT_NEAR(drawn[0].drawWidth, 2, 1e-3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(drawn[1 + i].y1, yb + RowTw[i], 1e-3);
        EXPECT_NEAR(drawn[1 + i].y2, yb + RowTw[i], 1e-3);
        EXPECT_NEAR(drawn[1 + i].x1, 10 * MmTw, 1e-3);
        EXPECT_NEAR(drawn[1 + i].x2, 120 * MmTw, 1e-3);
        EXPECT_NEAR(drawn[1 + i].drawWidth, 1, 1e-3);
    }
    for (int i = 0; i < 2; ++i) {
        const double x = (30 + 20 * i) * MmTw;
        EXPECT_NEAR(drawn[5 + i].x1, x, 1e-3);
        EXPECT_NEAR(drawn[5 + i].x2, x, 1e-3);
        EXPECT_NEAR(drawn[5 + i].y1, yb, 1e-3);
        EXPECT_NEAR(drawn[5 + i].y2, yb + 60 * MmTw, 1e-3);
        EXPECT_NEAR(drawn[5 + i].drawWidth, 1, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(SlotsAndModes, RelocationGoldenTest,
    ::testing::Values(RelocationCase { 1, "16", false }, RelocationCase { 2, "16", false },
        RelocationCase { 3, "16", false }, RelocationCase { 2, "20", false }, RelocationCase { 1, "10", true },
        RelocationCase { 3, "16", true }),
    [](const auto &info) {
        return "slot" + std::to_string(info.param.slot) + "_title" + info.param.titleSize
            + (info.param.prePrinted ? "_preprinted" : "_plain");
    });

TEST_F(SubscriberLayoutTest, RelocationScaleMultipliesEveryDistance)
{
    SaveSetting("Print20", "sngBi", "1.5");
    SaveSetting("Print20", "sngLeft", "20");
    draw(20, relocationRecordContent(3));
    const auto address = findText(surface, QStringLiteral("新华路12号"));
    ASSERT_TRUE(address);
    EXPECT_NEAR(address->x1, (20 + 42) * MmTw * 1.5, 1e-3);
    EXPECT_NEAR(address->y1, (10 * MmTw + 600 + 2041 + 5 * MmTw) * 1.5, 1e-3);
    EXPECT_NEAR(address->fontSize, 15, 1e-3);
}

TEST_F(SubscriberLayoutTest, RelocationLeavesMissingCellsEmptyInBothModes)
{
    for (const char *taoDa : { "False", "True" }) {
        SaveSetting("Print20", "bTaoDa", taoDa);
        draw(20, { QVariant(QDate(2026, 12, 17)) });
        EXPECT_TRUE(seams.messages.isEmpty()) << taoDa;
        EXPECT_TRUE(findText(surface, "2026-12-17")) << taoDa;
    }
}

TEST_F(SubscriberLayoutTest, RelocationAddressFollowsTheBoxAtEveryDrawing)
{
    QLineEdit box;
    box.setText(QStringLiteral("新华路12号"));
    TblPrint job;
    job.cContent = relocationRecordContent(1, basPrintTv::LiveText(&box));
    job.iPrintTvMode = 20;
    job.pObj = &surface;
    job.doPrint(0);
    EXPECT_TRUE(findText(surface, QStringLiteral("新华路12号")));

    box.setText(QStringLiteral("解放路3号"));
    surface.clear();
    basPrintTv::PrintLayout(20);
    EXPECT_TRUE(findText(surface, QStringLiteral("解放路3号")));
    EXPECT_FALSE(findText(surface, QStringLiteral("新华路12号")));
}

TEST(LiveTextTest, KeepsTheLastTextOnceTheBoxIsGone)
{
    auto *box = new QLineEdit;
    box->setText(QStringLiteral("甲"));
    const QVariant live = basPrintTv::LiveText(box);
    EXPECT_EQ(basPrintTv::Resolve(live).toString(), QStringLiteral("甲"));
    box->setText(QStringLiteral("乙"));
    EXPECT_EQ(basPrintTv::Resolve(live).toString(), QStringLiteral("乙"));
    delete box;
    EXPECT_EQ(basPrintTv::Resolve(live).toString(), QStringLiteral("乙"));
    // Plain items pass unchanged.
    EXPECT_EQ(basPrintTv::Resolve(QDate(2026, 1, 2)), QVariant(QDate(2026, 1, 2)));
}

} // namespace
