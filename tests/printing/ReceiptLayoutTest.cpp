#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Settings.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Where each element of the plain-paper receipt stands at scale 1 with title size 16 and margins of 10 mm, in the
// program's millimetres from the page origin.
const Golden Mode30Texts[] = {
    { u"(2026年12月17日)", 70, 22 },
    { u"项            目", 35, 43 },
    { u"金        额", 120, 43 },
    { u"编号:", 10, 29 },
    { u"用户名称:", 70, 29 },
    { u"用户地址:", 10, 34 },
    { u"收费流水号:", 120, 29 },
    { u"用户类型:", 120, 34 },
    { u"合计(大写):", 12, 75 },
    { u"(小写):", 118, 75 },
    { u"备 注:", 12, 81 },
    { u"制 票:", 12, 87.5 },
    { u"收费员:", 80, 87.5 },
    { u"收款单位:", 118, 87.5 },
    { u"说 明: 本收据经收款员盖章方为有效。", 12, 93 },
    { u"0000042", 30, 29 },
    { u"张三网吧", 90, 29 },
    { u"0000123", 140, 29 },
    { u"中山路8号", 30, 34 },
    { u"网吧", 140, 34 },
    { u"陆佰零伍元整", 32, 75 },
    { u"605.00", 138, 75 },
    { u"备注甲", 32, 81 },
    { u"收费员乙", 32, 87.5 },
    { u"月租费(2027.01.01-2027.06.30)", 15, 50 },
    { u"600.00", 120, 50 },
    { u"滞纳金", 15, 56 },
    { u"5.00", 120, 56 },
    { u"优惠金额", 15, 62 },
    { u"-10", 120, 62 },
    { u"安装费", 15, 68 },
    { u"10.00", 120, 68 },
};

const Golden Mode31Texts[] = {
    { u"2026", 130, 28 },
    { u"12", 145, 28 },
    { u"17", 155, 28 },
    { u"张三网吧", 46, 33 },
    { u"6612345", 102, 33 },
    { u"网吧", 145, 33 },
    { u"陆佰零伍元整", 48, 78 },
    { u"605.00", 135, 78 },
    { u"月租费(2027.01.01-2027.06.30)", 48, 47 },
    { u"600.00", 90, 47 },
    { u"滞纳金", 48, 53 },
    { u"5.00", 90, 53 },
};

const QList<std::pair<QString, QString>> FourLines { { QStringLiteral("月租费(2027.01.01-2027.06.30)"), "600.00" },
    { QStringLiteral("滞纳金"), "5.00" }, { QStringLiteral("优惠金额"), "-10" },
    { QStringLiteral("安装费"), "10.00" } };

class ReceiptLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::clearSettings(); }

    // Draws a receipt through a print job onto a recording surface, as the job draws it without a printer.
    void draw(long mode, const QVariantList &content) { drawThroughJob(mode, content, surface); }

    testsupport::ScriptedSeams seams;
    RecordingSurface surface;
};

class ReceiptGoldenTest : public ReceiptLayoutTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(ReceiptGoldenTest, PlainPaperReceiptStandsWhereTheLayoutPutsIt)
{
    const double r = QString::fromLatin1(GetParam().scale).toDouble();
    const double titleSize = QString::fromLatin1(GetParam().titleSize).toDouble();
    SaveSetting("Print30", "sngBi", GetParam().scale);
    SaveSetting("Print30", "TitleSize", GetParam().titleSize);
    draw(30, receiptContent(FourLines));
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();

    const double shift = titleSize - 16; // the body follows the title's size, a millimetre per point
    for (const Golden &g : Mode30Texts) {
        const QString text = QString::fromUtf16(g.text);
        const auto op = findText(surface, text);
        ASSERT_TRUE(op) << text.toStdString();
        EXPECT_NEAR(op->x1, g.x * MmTw * r, 1e-6) << text.toStdString();
        EXPECT_NEAR(op->y1, (g.y + shift) * MmTw * r, 1e-6) << text.toStdString();
        EXPECT_NEAR(op->fontSize, 10 * r, 1e-6) << text.toStdString();
        EXPECT_FALSE(op->underline) << text.toStdString();
    }

    // The title is not shifted; it is centred over the 150 mm frame, underlined, at the title size. A title smaller
    // than 16 points pulls the date line up under it, and the title is then set smaller still to stay above it.
    const QString title = QStringLiteral("2026 年 专 线 用 户 收 费 专 用 收 据");
    const auto t = findText(surface, title);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->y1, 15 * MmTw * r, 1e-6);
    expectSetSize(t->fontSize, titleSize * r, titleSize < 16, "title");
    EXPECT_LE(t->y1 + t->fontSize * 20, (22 + shift) * MmTw * r);
    EXPECT_TRUE(t->underline);
    RecordingSurface probe;
    probe.setFontSize(t->fontSize);
    probe.setFontUnderline(true);
    const double width = probe.textWidth(title);
    EXPECT_GT(width, 40 * MmTw * r); // a real measurement, not zero
    EXPECT_NEAR(t->x1, 10 * MmTw * r + (150 * MmTw * r - width) / 2, 1e-6);

    // Frame: the outline 2569 twips high at pen 2 x r, then three rules across and one down at pen 1.
    const double yb = (40 + shift) * MmTw * r;
    const double x0 = 10 * MmTw * r;
    const double right = 160 * MmTw * r;
    QVector<RecordingSurface::Op> shapes;
    for (const auto &op : surface.ops())
        if (op.kind != RecordingSurface::Kind::Text)
            shapes << op;
    ASSERT_EQ(shapes.size(), 5);
    EXPECT_EQ(shapes[0].kind, RecordingSurface::Kind::Box);
    EXPECT_NEAR(shapes[0].x1, x0, 1e-6);
    EXPECT_NEAR(shapes[0].y1, yb, 1e-6);
    EXPECT_NEAR(shapes[0].x2, right, 1e-6);
    EXPECT_NEAR(shapes[0].y2, yb + 2569 * r, 1e-6);
    EXPECT_NEAR(shapes[0].drawWidth, 2 * r, 1e-6);
    const double rules[] = { 8.5, 34, 40 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shapes[i + 1].kind, RecordingSurface::Kind::Line);
        EXPECT_NEAR(shapes[i + 1].x1, x0, 1e-6);
        EXPECT_NEAR(shapes[i + 1].x2, right, 1e-6);
        EXPECT_NEAR(shapes[i + 1].y1, yb + rules[i] * MmTw * r, 1e-6);
        EXPECT_NEAR(shapes[i + 1].y2, yb + rules[i] * MmTw * r, 1e-6);
        EXPECT_EQ(shapes[i + 1].drawWidth, 1);
    }
    EXPECT_NEAR(shapes[4].x1, 94 * MmTw * r, 1e-6);
    EXPECT_NEAR(shapes[4].x2, 94 * MmTw * r, 1e-6);
    EXPECT_NEAR(shapes[4].y1, yb, 1e-6);
    EXPECT_NEAR(shapes[4].y2, yb + 34 * MmTw * r, 1e-6);

    // Nothing else is drawn: the telephone (item 6) stays off the plain-paper receipt.
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Text), int(std::size(Mode30Texts)) + 1);
    EXPECT_FALSE(findText(surface, "6612345"));
}

TEST_P(ReceiptGoldenTest, PrePrintedReceiptIgnoresTheTitleSize)
{
    const double r = QString::fromLatin1(GetParam().scale).toDouble();
    SaveSetting("Print31", "sngBi", GetParam().scale);
    SaveSetting("Print31", "TitleSize", GetParam().titleSize);
    draw(31, receiptContent(FourLines.mid(0, 2)));
    ASSERT_TRUE(seams.messages.isEmpty());
    for (const Golden &g : Mode31Texts) {
        const QString text = QString::fromUtf16(g.text);
        const auto op = findText(surface, text);
        ASSERT_TRUE(op) << text.toStdString();
        EXPECT_NEAR(op->x1, g.x * MmTw * r, 1e-6) << text.toStdString();
        EXPECT_NEAR(op->y1, g.y * MmTw * r, 1e-6) << text.toStdString();
        // At these places a charge line's name runs into its amount, and is set smaller to end before it.
        expectSetSize(
            op->fontSize, 10 * r, text == QStringLiteral("月租费(2027.01.01-2027.06.30)"), text.toStdString());
    }
    const auto name = findText(surface, QStringLiteral("月租费(2027.01.01-2027.06.30)"));
    ASSERT_TRUE(name);
    RecordingSurface probe;
    probe.setFontSize(name->fontSize);
    EXPECT_LT(name->x1 + probe.textWidth(name->text), 90 * MmTw * r);
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Text), int(std::size(Mode31Texts)));
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Line) + countKind(surface, RecordingSurface::Kind::Box), 0);
}

INSTANTIATE_TEST_SUITE_P(ScaleAndTitle, ReceiptGoldenTest,
    ::testing::Values(LayoutCase { "1", "16" }, LayoutCase { "1", "20" }, LayoutCase { "1.5", "16" },
        LayoutCase { "1.5", "20" }, LayoutCase { "1", "12" }),
    layoutCaseName);

TEST_F(ReceiptLayoutTest, PrePrintedPlainReceiptDrawsOnlyTheDateAndTheValuesInTheirPlaces)
{
    SaveSetting("Print30", "bTaoDa", "True");
    SaveSetting("Print30", "TitleSize", "20");
    draw(30, receiptContent(FourLines.mid(0, 1)));
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Line) + countKind(surface, RecordingSurface::Kind::Box), 0);
    EXPECT_FALSE(findText(surface, "编号:"));
    EXPECT_FALSE(findText(surface, "2026 年 专 线 用 户 收 费 专 用 收 据"));
    // The title shift still applies.
    const auto date = findText(surface, "(2026年12月17日)");
    ASSERT_TRUE(date);
    EXPECT_NEAR(date->y1, 26 * MmTw, 1e-6);
    const auto number = findText(surface, "0000042");
    ASSERT_TRUE(number);
    EXPECT_NEAR(number->x1, 30 * MmTw, 1e-6);
    EXPECT_NEAR(number->y1, 33 * MmTw, 1e-6);
    // Date, nine values and one charge line of two.
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Text), 12);
}

TEST_F(ReceiptLayoutTest, MissingItemsLeaveTheirPlacesEmptyAndAnOddListPrintsTheLastNameAlone)
{
    QVariantList content = receiptContent();
    content[2] = QString(); // an empty value draws nothing either
    content.removeLast(); // no operator
    content << QString(); // put back as item 10 an empty text
    content << QStringLiteral("迁移费"); // item 11 without its amount
    draw(30, content);
    EXPECT_TRUE(seams.messages.isEmpty());
    const auto name = findText(surface, "迁移费");
    ASSERT_TRUE(name);
    EXPECT_NEAR(name->y1, 50 * MmTw, 1e-6);

    RecordingSurface shortList;
    TblPrint job;
    job.cContent = QVariantList { QStringLiteral("0000042"), QStringLiteral("张三网吧") };
    job.iPrintTvMode = 30;
    job.pObj = &shortList;
    job.doPrint(0);
    EXPECT_TRUE(seams.messages.isEmpty()) << "a missing item after the resume point is no error";
    EXPECT_TRUE(findText(shortList, "张三网吧"));
    EXPECT_TRUE(findText(shortList, "说 明: 本收据经收款员盖章方为有效。"));
}

TEST_F(ReceiptLayoutTest, StoredTitleIsCentredAndKeepsItsYear)
{
    SaveSetting("Print", "收费单", "2019 年 收 据");
    draw(30, receiptContent());
    EXPECT_TRUE(findText(surface, "2019 年 收 据"));
}

TEST_F(ReceiptLayoutTest, PrePrintedStationeryNeverPrintsNumbersAddressRemarkOrOperator)
{
    draw(31, receiptContent());
    for (const char *absent : { "0000042", "0000123", "中山路8号", "备注甲", "收费员乙" })
        EXPECT_FALSE(findText(surface, QString::fromUtf8(absent))) << absent;
}

} // namespace
