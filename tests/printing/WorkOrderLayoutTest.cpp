#include "printing/WorkOrderLayout.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/basPrintTv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Positions in the program's millimetres from the page corner at scale 1, title size 16, margins 10 mm.
const Golden DispatchLabels[] = {
    { u"业务类别:", 11, 22 },
    { u"网络类型:", 110, 22 },
    { u"工单编号:", 11, 28 },
    { u"受理流水号:", 60, 28 },
    { u"新类型:", 110, 28 },
    { u"客户名称", 11, 36 },
    { u"客户单位", 11, 43 },
    { u"IP地址", 122, 43 },
    { u"联 系 人", 11, 50 },
    { u"联系电话", 11, 55 },
    { u"网关:", 122, 53 },
    { u"DNS:", 147, 53 },
    { u"施工备注", 11, 64 },
    { u"受理开始时间", 11, 85 },
    { u"预约完工日期", 103, 85 },
    { u"打 印 日 期", 12, 92 },
    { u"完 工 日 期", 103, 92 },
    { u"备 注", 12, 99 },
    { u"施工人员签字：", 12, 106 },
    { u"用户意见：", 53, 106 },
    { u"□ 满意 □ 较满意 □ 一般 □ 不满意", 70, 106 },
    { u"用户签字：", 138, 106 },
};

const Golden DispatchValues[] = {
    { u"迁户", 28, 22 },
    { u"企业专线", 127, 22 },
    { u"0000015", 28, 28 },
    { u"网吧专线", 127, 28 },
    { u"张三网吧(A0042)", 30, 36 },
    { u"星光公司", 30, 43 },
    { u"10.0.0.8", 147, 43 },
    { u"李四", 30, 50 },
    { u"6612345", 30, 56 },
    { u"加急", 30, 64 },
    { u"原终端地址:东街1号", 11, 70 },
    { u"新终端地址:西街2号", 11, 76 },
    { u"2008-05-25", 40, 85 },
    { u"2008-05-26", 138, 85 },
    { u"2026-12-17", 40, 92 },
};

const Golden ConstructionLabels[] = {
    { u"工单编号:", 21, 24 },
    { u"服务类型:", 67, 24 },
    { u"业务类别:", 108, 24 },
    { u"客户名称", 21, 32 },
    { u"用户编号", 96, 32 },
    { u"联 系 人", 21, 39 },
    { u"联系电话", 96, 39 },
    { u"终端数", 21, 46 },
    { u"选通数", 96, 46 },
    { u"受理时间", 21, 53 },
    { u"受理人", 96, 53 },
    { u"预约完工日", 21, 60 },
    { u"实际完工日", 96, 60 },
    { u"终端地址", 21, 67 },
    { u"IP：  .  .  .", 21, 74 },
    { u"网关：", 50, 74 },
    { u"DNS：", 96, 74 },
    { u"MAC：", 125, 74 },
    { u"备 注", 21, 81 },
    { u"施工员签字：", 22, 91 },
    { u"网管员：", 60, 91 },
    { u"用户签字：", 96, 91 },
};

// The two "1" (terminals, channels) are checked on their own.
const Golden ConstructionValues[] = {
    { u"0000015", 40, 24 },
    { u"网吧专线", 85, 24 },
    { u"迁户", 125, 24 },
    { u"张三网吧", 50, 32 },
    { u"A0042", 125, 32 },
    { u"李四", 50, 39 },
    { u"6612345", 125, 39 },
    { u"2008年05月25日", 50, 53 },
    { u"王五", 125, 53 },
    { u"2008年05月26日", 50, 60 },
    { u"东街1号", 50, 67 },
    { u"加急", 50, 81 },
};

struct Shape
{
    RecordingSurface::Kind kind;
    double x1, y1, x2, y2;
};

const Shape DispatchShapes[] = {
    { RecordingSurface::Kind::Box, 10, 34, 170, 104 },
    { RecordingSurface::Kind::Line, 10, 41, 170, 41 },
    { RecordingSurface::Kind::Line, 10, 48, 170, 48 },
    { RecordingSurface::Kind::Line, 10, 62, 170, 62 },
    { RecordingSurface::Kind::Line, 10, 69, 170, 69 },
    { RecordingSurface::Kind::Line, 10, 83, 170, 83 },
    { RecordingSurface::Kind::Line, 10, 90, 170, 90 },
    { RecordingSurface::Kind::Line, 10, 97, 170, 97 },
    { RecordingSurface::Kind::Line, 26, 34, 26, 69 },
    { RecordingSurface::Kind::Line, 120, 41, 120, 62 },
    { RecordingSurface::Kind::Line, 145, 41, 145, 62 },
    { RecordingSurface::Kind::Line, 35, 83, 35, 104 },
    { RecordingSurface::Kind::Line, 98, 83, 98, 97 },
    { RecordingSurface::Kind::Line, 135, 83, 135, 97 },
};

const Shape ConstructionShapes[] = {
    { RecordingSurface::Kind::Box, 20, 30, 168, 88 },
    { RecordingSurface::Kind::Line, 20, 37, 168, 37 },
    { RecordingSurface::Kind::Line, 20, 44, 168, 44 },
    { RecordingSurface::Kind::Line, 20, 51, 168, 51 },
    { RecordingSurface::Kind::Line, 20, 59, 168, 59 },
    { RecordingSurface::Kind::Line, 20, 66, 168, 66 },
    { RecordingSurface::Kind::Line, 20, 73, 168, 73 },
    { RecordingSurface::Kind::Line, 20, 80, 168, 80 },
    { RecordingSurface::Kind::Line, 48, 30, 48, 88 },
    { RecordingSurface::Kind::Line, 94, 30, 94, 66 },
    { RecordingSurface::Kind::Line, 122, 30, 122, 66 },
    { RecordingSurface::Kind::Line, 94, 73, 94, 80 },
    { RecordingSurface::Kind::Line, 122, 73, 122, 80 },
};

basPrintTv::OrderWindowValues windowOf(const QDate &acceptance, const QDate &appointment, const QString &address)
{
    basPrintTv::OrderWindowValues v;
    v.acceptance = acceptance;
    v.appointment = appointment;
    v.address = address;
    return v;
}

class WorkOrderLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        sOperator = QStringLiteral("王五");
        basPrintTv::SetOrderWindow({}, windowOf(QDate(2008, 5, 25), QDate(2008, 5, 26), QStringLiteral("东街1号")));
    }
    void TearDown() override
    {
        basPrintTv::SetOrderWindow({}, {});
        basPrintTv::pPrintDevice = nullptr;
        sOperator.clear();
    }

    void draw(long mode, const QVariantList &content, RecordingSurface &on) { drawThroughJob(mode, content, on); }
    void draw(long mode, const QVariantList &content) { drawThroughJob(mode, content, surface); }

    QStringList texts() const
    {
        QStringList out;
        for (const auto &op : surface.ops())
            if (op.kind == RecordingSurface::Kind::Text)
                out << op.text;
        return out;
    }

    void expectAt(const Golden &g, double r, double shift)
    {
        const QString text = QString::fromUtf16(g.text);
        const auto op = findText(surface, text);
        ASSERT_TRUE(op) << "not drawn: " << text.toStdString();
        EXPECT_NEAR(op->x1, g.x * MmTw * r, 1e-6) << text.toStdString();
        EXPECT_NEAR(op->y1, (g.y + shift) * MmTw * r, 1e-6) << text.toStdString();
        // The full-width colon of "用户意见：" reaches the first box of the satisfaction line at these places.
        expectSetSize(op->fontSize, 10 * r, text == QStringLiteral("用户意见："), text.toStdString());
        EXPECT_FALSE(op->bold) << text.toStdString();
        EXPECT_FALSE(op->underline) << text.toStdString();
    }

    void expectShapes(const Shape *shapes, size_t count, double r, double shift)
    {
        QVector<RecordingSurface::Op> drawn;
        for (const auto &op : surface.ops())
            if (op.kind != RecordingSurface::Kind::Text)
                drawn << op;
        ASSERT_EQ(drawn.size(), qsizetype(count));
        for (size_t i = 0; i < count; ++i) {
            const Shape &s = shapes[i];
            const auto &op = drawn[qsizetype(i)];
            EXPECT_EQ(op.kind, s.kind) << i;
            EXPECT_NEAR(op.x1, s.x1 * MmTw * r, 1e-6) << i;
            EXPECT_NEAR(op.y1, (s.y1 + shift) * MmTw * r, 1e-6) << i;
            EXPECT_NEAR(op.x2, s.x2 * MmTw * r, 1e-6) << i;
            EXPECT_NEAR(op.y2, (s.y2 + shift) * MmTw * r, 1e-6) << i;
            // The frame at twice the scale, the rules at one pixel.
            EXPECT_NEAR(op.drawWidth, i == 0 ? 2 * r : 1, 1e-6) << i;
        }
    }

    testsupport::ScriptedSeams seams;
    RecordingSurface surface;
};

class WorkOrderGoldenTest : public WorkOrderLayoutTest, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    double r() const { return QString::fromLatin1(GetParam().scale).toDouble(); }
    double titleSize() const { return QString::fromLatin1(GetParam().titleSize).toDouble(); }
    void store(long mode)
    {
        SaveSetting(basPrintTv::SectionOf(mode), "sngBi", GetParam().scale);
        SaveSetting(basPrintTv::SectionOf(mode), "TitleSize", GetParam().titleSize);
    }
    void expectTitle(const QString &title, double frameLeftMm, double frameWidthMm, double yMm, bool crowded = false)
    {
        const auto t = findText(surface, title);
        ASSERT_TRUE(t) << title.toStdString();
        EXPECT_NEAR(t->y1, yMm * MmTw * r(), 1e-6);
        expectSetSize(t->fontSize, titleSize() * r(), crowded, "title");
        EXPECT_TRUE(t->bold);
        EXPECT_FALSE(t->underline);
        RecordingSurface probe;
        probe.setFontSize(t->fontSize);
        probe.setFontBold(true);
        const double width = probe.textWidth(title);
        EXPECT_GT(width, 10 * MmTw * r()); // a real measurement
        EXPECT_NEAR(t->x1, frameLeftMm * MmTw * r() + (frameWidthMm * MmTw * r() - width) / 2, 1e-6);
    }
};

TEST_P(WorkOrderGoldenTest, DispatchOrderStandsWhereTheLayoutPutsIt)
{
    store(40);
    draw(40, workOrderContent());
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    const double shift = titleSize() - 16;
    for (const Golden &g : DispatchLabels)
        expectAt(g, r(), shift);
    for (const Golden &g : DispatchValues)
        expectAt(g, r(), shift);
    // A title below 16 points pulls the header lines up under it; the title is then set smaller to stay above them.
    expectTitle(QStringLiteral("派 工 单"), 10, 160, 14, titleSize() < 16);
    expectShapes(DispatchShapes, std::size(DispatchShapes), r(), shift);
    // Items 17 and 18 are empty; nothing else is printed.
    EXPECT_EQ(texts().size(), int(std::size(DispatchLabels) + std::size(DispatchValues)) + 1);
}

TEST_P(WorkOrderGoldenTest, ConstructionOrderStandsWhereTheLayoutPutsIt)
{
    store(41);
    draw(41, workOrderContent());
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    const double shift = titleSize() - 16;
    for (const Golden &g : ConstructionLabels)
        expectAt(g, r(), shift);
    for (const Golden &g : ConstructionValues)
        expectAt(g, r(), shift);
    int ones = 0;
    for (const auto &op : surface.ops()) {
        if (op.kind != RecordingSurface::Kind::Text || op.text != "1")
            continue;
        ++ones;
        EXPECT_NEAR(op.x1, (ones == 1 ? 50 : 125) * MmTw * r(), 1e-6);
        EXPECT_NEAR(op.y1, (46 + shift) * MmTw * r(), 1e-6);
    }
    EXPECT_EQ(ones, 2);
    expectTitle(QStringLiteral("施 工 单"), 20, 148, 12);
    expectShapes(ConstructionShapes, std::size(ConstructionShapes), r(), shift);
    EXPECT_EQ(texts().size(), int(std::size(ConstructionLabels) + std::size(ConstructionValues)) + 2 + 1);
    // Items this form has no place for.
    for (const char *absent : { "企业专线", "星光公司", "10.0.0.8", "新终端地址:西街2号", "2026-12-17" })
        EXPECT_FALSE(texts().contains(QString::fromUtf8(absent))) << absent;
}

TEST_P(WorkOrderGoldenTest, PrePrintedFormsDrawOnlyTheValuesShiftedByTheTitleSize)
{
    const double shift = titleSize() - 16;
    store(40);
    SaveSetting("Print40", "bTaoDa", "True");
    draw(40, workOrderContent());
    for (const Golden &g : DispatchValues)
        expectAt(g, r(), shift);
    EXPECT_EQ(texts().size(), int(std::size(DispatchValues)));
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Line) + countKind(surface, RecordingSurface::Kind::Box), 0);

    surface.clear();
    store(41);
    SaveSetting("Print41", "bTaoDa", "True");
    draw(41, workOrderContent());
    for (const Golden &g : ConstructionValues)
        expectAt(g, r(), shift);
    EXPECT_EQ(texts().size(), int(std::size(ConstructionValues)) + 2);
    EXPECT_EQ(countKind(surface, RecordingSurface::Kind::Line) + countKind(surface, RecordingSurface::Kind::Box), 0);
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(ScaleAndTitle, WorkOrderGoldenTest,
    ::testing::Values(LayoutCase { "1", "16" }, LayoutCase { "1.5", "16" }, LayoutCase { "1", "20" },
        LayoutCase { "1", "12" }, LayoutCase { "0.5", "18" }),
    layoutCaseName);

TEST_F(WorkOrderLayoutTest, NameAndNumberPrintAsOneText)
{
    struct Case
    {
        const char *name, *number, *expected;
    };
    const Case cases[] = { { "张三", "A1", "张三(A1)" }, { "", "A1", "(A1)" }, { "", "", "()" } };
    for (const Case &c : cases) {
        QVariantList content = workOrderContent();
        content[5] = QString::fromUtf8(c.name);
        content[3] = QString::fromUtf8(c.number);
        surface.clear();
        draw(40, content);
        const auto op = findText(surface, QString::fromUtf8(c.expected));
        ASSERT_TRUE(op) << c.expected;
        EXPECT_NEAR(op->x1, 30 * MmTw, 1e-6);
        EXPECT_NEAR(op->y1, 36 * MmTw, 1e-6);
    }
}

TEST_F(WorkOrderLayoutTest, AShortContentListPrintsWhatItHoldsWithoutComplaint)
{
    const QVariantList five = workOrderContent().mid(0, 5);
    draw(40, five);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_TRUE(texts().contains("迁户"));
    EXPECT_TRUE(texts().contains("网吧专线"));
    EXPECT_TRUE(texts().contains("用户签字：")); // the form itself is whole
    EXPECT_FALSE(texts().contains("(A0042)")) << "the name row needs item 6";
    EXPECT_EQ(texts().size(), int(std::size(DispatchLabels)) + 1 + 4);

    surface.clear();
    draw(41, five);
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_TRUE(texts().contains("A0042"));
    EXPECT_TRUE(texts().contains("2008年05月25日")); // from the window, not from the list
    EXPECT_TRUE(texts().contains("王五"));
    EXPECT_FALSE(texts().contains("李四"));
}

TEST_F(WorkOrderLayoutTest, BothFormsReadTheStoredWorkOrderTitleAndAWideOneStartsLeftOfTheMargin)
{
    const QString wide = QStringLiteral("某某市某某区宽带网络有限公司专线用户派工单（施工队联系电话请见背面）");
    SaveSetting("Print", "派工单", wide);
    draw(40, workOrderContent());
    const auto t40 = findText(surface, wide);
    ASSERT_TRUE(t40);
    EXPECT_LT(t40->x1, 10 * MmTw);

    surface.clear();
    draw(41, workOrderContent());
    const auto t41 = findText(surface, wide);
    ASSERT_TRUE(t41);
    EXPECT_LT(t41->x1, 20 * MmTw);
}

TEST_F(WorkOrderLayoutTest, ADateWithItsTimePrintsTheTimeToo)
{
    QVariantList content = workOrderContent();
    content[13] = QDateTime(QDate(2008, 5, 25), QTime(14, 5, 0));
    draw(40, content);
    EXPECT_TRUE(texts().contains("2008-05-25 14:05:00"));
}

TEST_F(WorkOrderLayoutTest, ConstructionOrderFollowsTheWindowUntilItIsGoneAndThenKeepsWhatItReadLast)
{
    auto window = std::make_shared<std::optional<basPrintTv::OrderWindowValues>>(
        windowOf(QDate(2008, 5, 25), QDate(2008, 5, 26), QStringLiteral("东街1号")));
    basPrintTv::SetOrderWindow([window] { return *window; }, windowOf({}, {}, {}));
    draw(41, workOrderContent());
    EXPECT_TRUE(texts().contains("2008年05月25日"));
    EXPECT_TRUE(texts().contains("东街1号"));

    // The operator changes the window while the preview is open: the next drawing shows it.
    *window = windowOf(QDate(2009, 1, 2), QDate(2009, 11, 30), QStringLiteral("南街3号"));
    sOperator = QStringLiteral("赵六"); // another operator took over the counter
    surface.clear();
    draw(41, workOrderContent());
    EXPECT_TRUE(texts().contains("2009年01月02日"));
    EXPECT_TRUE(texts().contains("2009年11月30日"));
    EXPECT_TRUE(texts().contains("南街3号"));
    EXPECT_TRUE(texts().contains("赵六"));
    EXPECT_FALSE(texts().contains("王五"));

    // The window is closed: the page keeps the values it read last.
    window->reset();
    surface.clear();
    draw(41, workOrderContent());
    EXPECT_TRUE(texts().contains("2009年01月02日"));
    EXPECT_TRUE(texts().contains("南街3号"));
}

TEST_F(WorkOrderLayoutTest, ServiceTypeIsTheNewTypeOnlyForRelocationsAndTransfers)
{
    struct Case
    {
        const char *business, *newType, *expected;
    };
    const Case cases[] = {
        { "迁户", "网吧专线", "网吧专线" },
        { "转户", "网吧专线", "网吧专线" },
        { "转户", "", "企业专线" },
        { "开户", "网吧专线", "企业专线" }, // the new-type box keeps an earlier order's choice
        { "报停", "", "企业专线" },
    };
    for (const Case &c : cases) {
        QVariantList content = workOrderContent();
        content[0] = QString::fromUtf8(c.business);
        content[4] = QString::fromUtf8(c.newType);
        surface.clear();
        draw(41, content);
        bool found = false;
        for (const auto &op : surface.ops())
            if (op.kind == RecordingSurface::Kind::Text && qAbs(op.x1 - 85 * MmTw) < 1e-6
                && qAbs(op.y1 - 24 * MmTw) < 1e-6) {
                EXPECT_EQ(op.text, QString::fromUtf8(c.expected)) << c.business << "/" << c.newType;
                found = true;
            }
        EXPECT_TRUE(found) << c.business;
    }
}

TEST_F(WorkOrderLayoutTest, UnsetDatesLeaveTheirPlacesEmpty)
{
    basPrintTv::SetOrderWindow({}, windowOf({}, QDate(2000, 1, 1), {}));
    draw(41, workOrderContent());
    EXPECT_TRUE(texts().contains("2000年01月01日"));
    for (const auto &op : surface.ops()) {
        if (op.kind == RecordingSurface::Kind::Text) {
            EXPECT_FALSE(qAbs(op.y1 - 53 * MmTw) < 1e-6 && qAbs(op.x1 - 50 * MmTw) < 1e-6) << op.text.toStdString();
        }
    }
}

TEST_F(WorkOrderLayoutTest, WithoutASurfaceTheTitleFailsAndIsReported)
{
    TblPrint job;
    job.cContent = workOrderContent();
    job.iPrintTvMode = 40;
    job.doPrint(0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
}

// Both forms go through the real output as PDF pages that hold their values. With ORDER_PDF_DIR set, the files are
// left there to be looked at.
TEST_F(WorkOrderLayoutTest, BothFormsPrintToPdf)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString keep = qEnvironmentVariable("ORDER_PDF_DIR");
    const QString dir = keep.isEmpty() ? testsupport::newTempDir() : keep;
    QDir().mkpath(dir);
    for (long mode : { 40L, 41L }) {
        const QString pdf = dir + QStringLiteral("/order%1.pdf").arg(mode);
        QFile::remove(pdf);
        seams.files << pdf;
        TblPrint job;
        job.cContent = workOrderContent();
        job.iPrintTvMode = mode;
        job.bWithPrinter = true;
        job.doPrint(0);
        ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
        ASSERT_TRUE(QFile::exists(pdf)) << mode;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *word : { "0000015", "6612345" })
            EXPECT_TRUE(text.contains(QLatin1String(word))) << mode << " " << word;
        EXPECT_EQ(text.contains(QLatin1String("10.0.0.8")), mode == 40);
    }
}

} // namespace
