#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/WorkOrderLayout.h"
#include "printing/basPrintTv.h"

#include <QFile>
#include <QLineF>
#include <QMap>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printtest;
using Kind = RecordingSurface::Kind;

namespace {

// Every document layout with content that fills it.
struct LayoutCase
{
    long mode;
    const char *name;
    QVariantList (*content)();
};

QVariantList receipt()
{
    return receiptContent({ { QStringLiteral("月租费(2027.01.01-2027.06.30)"), QStringLiteral("600.00") },
        { QStringLiteral("滞纳金"), QStringLiteral("5.00") } });
}

QVariantList relocationRecord()
{
    return relocationRecordContent(3);
}

const LayoutCase Layouts[] = {
    { 1, "registration card", cardContent },
    { 20, "relocation record", relocationRecord },
    { 30, "receipt", receipt },
    { 31, "receipt on stationery", receipt },
    { 40, "dispatch order", workOrderContent },
    { 41, "construction order", workOrderContent },
};

// The settings a layout is drawn at: the defaults, and everything larger.
struct Setting
{
    const char *name;
    const char *scale;
    const char *titleSize;
    const char *contentSize;
};

const Setting Settings[] = { { "default", nullptr, nullptr, nullptr }, { "large", "1.2", "20", "12" } };

class LayoutOutputTest : public ::testing::TestWithParam<std::tuple<LayoutCase, Setting>>
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        sOperator = QStringLiteral("王五");
        basPrintTv::OrderWindowValues window;
        window.acceptance = QDate(2008, 5, 25);
        window.appointment = QDate(2008, 5, 26);
        window.address = QStringLiteral("东街1号");
        basPrintTv::SetOrderWindow({}, window);
        const auto &[layout, setting] = GetParam();
        const QString section = QStringLiteral("Print%1").arg(layout.mode);
        if (setting.scale) {
            SaveSetting(section, QStringLiteral("sngBi"), QString::fromLatin1(setting.scale));
            SaveSetting(section, QStringLiteral("TitleSize"), QString::fromLatin1(setting.titleSize));
            SaveSetting(section, QStringLiteral("ContenSize"), QString::fromLatin1(setting.contentSize));
        }
    }
    void TearDown() override
    {
        basPrintTv::SetOrderWindow({}, {});
        basPrintTv::pPrintDevice = nullptr;
        sOperator.clear();
    }

    long mode() const { return std::get<0>(GetParam()).mode; }
    QVariantList content() const { return std::get<0>(GetParam()).content(); }
};

// Where the glyphs of a drawn text stand on the page, in twips.
QRectF inkOf(const RecordingSurface::Op &op)
{
    RecordingSurface measure;
    measure.setFontSize(op.fontSize);
    measure.setFontBold(op.bold);
    measure.setFontUnderline(op.underline);
    return measure.inkBox(op.text).translated(op.x1, op.y1);
}

// The straight lines a layout drew: its lines and the four sides of its boxes.
QList<QLineF> rulesOf(const RecordingSurface &s)
{
    QList<QLineF> rules;
    for (const auto &op : s.ops()) {
        if (op.kind == Kind::Line)
            rules << QLineF(op.x1, op.y1, op.x2, op.y2);
        if (op.kind == Kind::Box)
            rules << QLineF(op.x1, op.y1, op.x2, op.y1) << QLineF(op.x2, op.y1, op.x2, op.y2)
                  << QLineF(op.x2, op.y2, op.x1, op.y2) << QLineF(op.x1, op.y2, op.x1, op.y1);
    }
    return rules;
}

// A rule across the glyphs of a text.
bool crosses(const QLineF &rule, const QRectF &ink)
{
    if (qFuzzyCompare(rule.y1(), rule.y2()))
        return rule.y1() > ink.top() && rule.y1() < ink.bottom() && std::max(rule.x1(), rule.x2()) > ink.left()
            && std::min(rule.x1(), rule.x2()) < ink.right();
    if (qFuzzyCompare(rule.x1(), rule.x2()))
        return rule.x1() > ink.left() && rule.x1() < ink.right() && std::max(rule.y1(), rule.y2()) > ink.top()
            && std::min(rule.y1(), rule.y2()) < ink.bottom();
    return false;
}

bool hasIdeograph(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST_P(LayoutOutputTest, NoTextCrossesARuleAndGlyphsHangFromTheirPoint)
{
    RecordingSurface surface;
    drawThroughJob(mode(), content(), surface);
    const QList<QLineF> rules = rulesOf(surface);
    int texts = 0;
    for (const auto &op : surface.ops()) {
        if (op.kind != Kind::Text || op.text.trimmed().isEmpty())
            continue;
        ++texts;
        const QRectF ink = inkOf(op);
        const double em = op.fontSize * 20;
        if (hasIdeograph(op.text)) {
            // Glyph tops stand where a Song face puts them: at the given point, not a quarter em below it.
            EXPECT_LE(ink.top() - op.y1, 0.1 * em) << op.text.toStdString();
            EXPECT_GE(ink.top() - op.y1, -0.1 * em) << op.text.toStdString();
        }
        for (const QLineF &rule : rules)
            EXPECT_FALSE(crosses(rule, ink))
                << "\"" << op.text.toStdString() << "\" ink " << ink.top() << ".." << ink.bottom() << " x "
                << ink.left() << ".." << ink.right() << " crosses the rule (" << rule.x1() << ", " << rule.y1()
                << ")-(" << rule.x2() << ", " << rule.y2() << ")";
    }
    EXPECT_GT(texts, 5);
}

// The characters of a text, blanks left out, counted.
QMap<QChar, int> characters(const QStringList &texts)
{
    QMap<QChar, int> count;
    for (const QString &t : texts)
        for (QChar c : t)
            if (!c.isSpace())
                ++count[c];
    return count;
}

TEST_P(LayoutOutputTest, APdfOfTheLayoutReadsBackAsExactlyTheTextDrawn)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    testsupport::ScriptedSeams seams;
    RecordingSurface surface;
    drawThroughJob(mode(), content(), surface);
    QStringList drawn;
    for (const auto &op : surface.ops())
        if (op.kind == Kind::Text)
            drawn << op.text.trimmed();

    const QString pdf = testsupport::newTempDir() + QStringLiteral("/layout.pdf");
    seams.files << pdf;
    TblPrint job;
    job.cContent = content();
    job.iPrintTvMode = mode();
    job.bWithPrinter = true;
    job.doPrint(0);
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    QStringList read;
    for (const PdfWord &w : readWords(pdf))
        read << w.text;
    // Every character drawn comes back as itself (no radical in place of an ideograph), and nothing else does.
    const QMap<QChar, int> readCount = characters(read), drawnCount = characters(drawn);
    QString differences;
    for (auto it = readCount.begin(); it != readCount.end(); ++it)
        if (drawnCount.value(it.key()) != it.value())
            differences += QStringLiteral(" %1(U+%2): read %3, drawn %4")
                               .arg(it.key())
                               .arg(it.key().unicode(), 4, 16)
                               .arg(it.value())
                               .arg(drawnCount.value(it.key()));
    for (auto it = drawnCount.begin(); it != drawnCount.end(); ++it)
        if (!readCount.contains(it.key()))
            differences += QStringLiteral(" %1(U+%2): not read, drawn %3").arg(it.key()).arg(it.key().unicode(), 4, 16).arg(it.value());
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    // Whole texts without blanks come back as words of their own.
    for (const QString &text : drawn) {
        if (!text.isEmpty() && !text.contains(u' ') && hasIdeograph(text)) {
            EXPECT_TRUE(read.contains(text) || read.join(QString()).contains(text)) << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutOutputTest, ::testing::Combine(::testing::ValuesIn(Layouts),
                                                        ::testing::ValuesIn(Settings)),
    [](const auto &info) {
        QString name = QStringLiteral("%1_%2").arg(std::get<0>(info.param).mode).arg(
            QString::fromLatin1(std::get<1>(info.param).name));
        return name.toStdString();
    });

} // namespace

