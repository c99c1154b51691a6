// Every form printed with the longest values its fields hold, read back from the PDF: no text covers another,
// nothing stands beyond the paper, and every value is either whole or visibly cut.
#include "PrintTestHelpers.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "printing/PrintOutput.h"
#include "printing/TblPrint.h"
#include "printing/WorkOrderLayout.h"
#include "printing/basPrintTv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// A value of n characters: one character repeated and another one at the end, so that whether it came back whole
// can be read from the page. No label of any form holds these characters.
QString longText(char16_t body, char16_t end, int n)
{
    return QString(n - 1, QChar(body)) + QChar(end);
}

// A value the page is read for: its text and the characters that make it up.
struct Value
{
    const char *field;
    QString text;
};

struct Form
{
    QVariantList content;
    QList<Value> values;
};

// Field lengths: 名称 100, 地址 255, 电话, 身份证 and 用户类型 50, remarks and work units 255 (the longest text a
// field holds), numbers and people's names 20.
const QString Name = longText(u'甲', u'乙', 100);
const QString Address = longText(u'丙', u'丁', 255);
const QString Phone = longText(u'戊', u'己', 50);
const QString Kind = longText(u'庚', u'辛', 50);
const QString IdCard = longText(u'壬', u'癸', 50);
const QString Number = longText(u'子', u'丑', 20);
const QString Remark = longText(u'寅', u'卯', 255);
const QString Person = longText(u'辰', u'巳', 20);

Form receipt()
{
    const QString receiptNo = longText(u'午', u'未', 20);
    const QString capitals = longText(u'申', u'酉', 30);
    QVariantList c { Number, Name, receiptNo, Address, Kind, Phone, capitals, QStringLiteral("99999.99"), Remark,
        Person };
    const char16_t lines[][2] = { { u'春', u'夏' }, { u'秋', u'冬' }, { u'梅', u'兰' }, { u'竹', u'菊' } };
    Form f;
    for (const auto &l : lines) {
        c << longText(l[0], l[1], 50) << QStringLiteral("99999.99");
        f.values << Value { "charge line", longText(l[0], l[1], 50) };
    }
    f.content = c;
    f.values << Value { "编号", Number } << Value { "名称", Name } << Value { "收费编号", receiptNo }
             << Value { "地址", Address } << Value { "用户类型", Kind } << Value { "大写", capitals }
             << Value { "备注", Remark } << Value { "制票", Person };
    return f;
}

Form receiptOnStationery()
{
    Form f = receipt();
    // The stationery has no place for the number, receipt number, address, remark or operator.
    QList<Value> printed;
    for (const Value &v : f.values)
        if (QByteArray(v.field) != "编号" && QByteArray(v.field) != "收费编号" && QByteArray(v.field) != "地址"
            && QByteArray(v.field) != "备注" && QByteArray(v.field) != "制票")
            printed << v;
    f.values = printed << Value { "电话", Phone };
    return f;
}

Form card()
{
    Form f;
    f.content = { Name, Number, Phone, IdCard, Kind, QDate(2026, 5, 1), Address, QStringLiteral("99999.99"),
        QDate(2026, 12, 31), QDate(2026, 12, 17) };
    f.values = { { "名称", Name }, { "编号", Number }, { "电话", Phone }, { "身份证", IdCard }, { "用户类型", Kind },
        { "地址", Address } };
    return f;
}

Form relocation()
{
    Form f;
    f.content = relocationRecordContent(2, Address);
    f.values = { { "地址", Address } };
    return f;
}

const QString Unit = longText(u'山', u'川', 255);
const QString Ip = longText(u'风', u'云', 50);
const QString Contact = longText(u'雷', u'雨', 50);
const QString NewKind = longText(u'江', u'河', 35);
const QString OrderNo = longText(u'午', u'未', 20);
const QString NewAddress = longText(u'湖', u'海', 255);
const QString WindowAddress = longText(u'松', u'柏', 255);

QVariantList orderContent()
{
    return { QStringLiteral("迁户"), Kind, OrderNo, Number, NewKind, Name, Unit, Ip, Contact, Phone, Remark,
        QStringLiteral("原终端地址:") + Address, QStringLiteral("新终端地址:") + NewAddress, QDate(2008, 5, 25),
        QDate(2008, 5, 26), QDate(2026, 12, 17), QString(), QString() };
}

Form dispatchOrder()
{
    Form f;
    f.content = orderContent();
    f.values = { { "用户类型", Kind }, { "工单编号", OrderNo }, { "新用户类型", NewKind },
        { "名称(编号)", Name + "(" + Number + ")" }, { "单位", Unit }, { "IP", Ip }, { "联系人", Contact },
        { "电话", Phone }, { "备注", Remark }, { "原地址", Address }, { "新地址", NewAddress } };
    return f;
}

Form constructionOrder()
{
    Form f;
    f.content = orderContent();
    f.values = { { "服务类型", NewKind }, { "工单编号", OrderNo }, { "编号", Number }, { "名称", Name },
        { "联系人", Contact }, { "电话", Phone }, { "备注", Remark }, { "地址", WindowAddress }, { "受理人", Person } };
    return f;
}

struct LayoutCase
{
    const char *name;
    long mode;
    Form (*form)();
};

const LayoutCase Layouts[] = {
    { "Receipt", 30, receipt },
    { "ReceiptOnStationery", 31, receiptOnStationery },
    { "RegistrationCard", 1, card },
    { "RelocationRecord", 20, relocation },
    { "DispatchOrder", 40, dispatchOrder },
    { "ConstructionOrder", 41, constructionOrder },
};

// The defaults; the largest sizes the preview's spinners give, at the largest scale at which every form's frame
// still fits the width of an A4 page; and at the spinner's largest scale, where much of the form lies beyond the
// paper: what is on the paper still covers nothing, and a value that starts beyond it cannot be printed at all.
struct Setting
{
    const char *name;
    const char *scale, *titleSize, *contentSize;
    bool formOnPaper;
};

const Setting Settings[] = { { "Default", nullptr, nullptr, nullptr, true }, { "Largest", "1.2", "72", "16", true },
    { "ScaleBeyondThePaper", "3", "72", "16", false } };

class LongValuePdfTest : public ::testing::TestWithParam<std::tuple<LayoutCase, Setting>>
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        sOperator = Person;
        basPrintTv::OrderWindowValues window;
        window.acceptance = QDate(2008, 5, 25);
        window.appointment = QDate(2008, 5, 26);
        window.address = WindowAddress;
        basPrintTv::SetOrderWindow({}, window);
        const auto &[layout, setting] = GetParam();
        if (setting.scale) {
            const QString section = basPrintTv::SectionOf(layout.mode);
            SaveSetting(section, "sngBi", setting.scale);
            SaveSetting(section, "TitleSize", setting.titleSize);
            SaveSetting(section, "ContenSize", setting.contentSize);
        }
    }
    void TearDown() override
    {
        basPrintTv::SetOrderWindow({}, {});
        basPrintTv::pPrintDevice = nullptr;
        sOperator.clear();
    }
};

bool overlap(const PdfWord &a, const PdfWord &b)
{
    // pdftotext reads boxes to a few hundredths of a point.
    constexpr double Slack = 0.05;
    return a.xMin < b.xMax - Slack && b.xMin < a.xMax - Slack && a.yMin < b.yMax - Slack && b.yMin < a.yMax - Slack;
}

// What the page holds of a value: the runs of its characters (and of the cut mark), top to bottom, left to right.
QString readBack(const QList<PdfWord> &words, const QString &value)
{
    QSet<QChar> alphabet(value.begin(), value.end());
    alphabet.insert(QChar(u'…'));
    QList<std::pair<std::pair<double, double>, QString>> runs;
    for (const PdfWord &w : words) {
        QString run;
        for (QChar c : w.text + QChar(u' ')) {
            if (alphabet.contains(c)) {
                run += c;
                continue;
            }
            if (!run.isEmpty() && run != QStringLiteral("…"))
                runs.push_back({ { w.yMin, w.xMin }, run });
            run.clear();
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
        return std::abs(a.first.first - b.first.first) > 1 ? a.first.first < b.first.first
                                                           : a.first.second < b.first.second;
    });
    QString text;
    for (const auto &r : runs)
        text += r.second;
    return text;
}

TEST_P(LongValuePdfTest, NoTextCoversAnotherOrLeavesThePaperAndEveryValueIsWholeOrMarkedCut)
{
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const auto &[layout, setting] = GetParam();
    const Form form = layout.form();
    testsupport::ScriptedSeams seams;
    // With LONG_PDF_DIR set, the pages are left there to be looked at.
    const QString keep = qEnvironmentVariable("LONG_PDF_DIR");
    const QString dir = keep.isEmpty() ? testsupport::newTempDir() : keep;
    QDir().mkpath(dir);
    const QString pdf = dir + QStringLiteral("/%1_%2.pdf").arg(layout.name, setting.name);
    QFile::remove(pdf);
    seams.files << pdf;
    TblPrint job;
    job.cContent = form.content;
    job.iPrintTvMode = layout.mode;
    job.bWithPrinter = true;
    job.doPrint(0);
    ASSERT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    const QList<PdfWord> words = readWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    const QSizeF page = PrintOutput::PaintSizeTwips() / 20.0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const PdfWord &w = words[i];
        EXPECT_EQ(w.page, 0) << w.text.toStdString();
        EXPECT_GE(w.xMin, 0) << w.text.toStdString();
        EXPECT_GE(w.yMin, 0) << w.text.toStdString();
        EXPECT_LE(w.xMax, page.width()) << w.text.toStdString() << " beyond the paper";
        EXPECT_LE(w.yMax, page.height()) << w.text.toStdString() << " beyond the paper";
        for (qsizetype j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(overlap(w, words[j]))
                << "\"" << w.text.toStdString() << "\" (" << w.xMin << ", " << w.yMin << ")-(" << w.xMax << ", "
                << w.yMax << ") covers \"" << words[j].text.toStdString() << "\" (" << words[j].xMin << ", "
                << words[j].yMin << ")-(" << words[j].xMax << ", " << words[j].yMax << ")";
    }
    // The business type, which the operator must be able to read, comes back whole.
    if (setting.formOnPaper && (layout.mode == 40 || layout.mode == 41)) {
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord &w) { return w.text == "迁户"; }));
    }
    for (const Value &v : form.values) {
        const QString read = readBack(words, v.text);
        if (setting.formOnPaper) {
            EXPECT_FALSE(read.isEmpty()) << v.field << " is missing";
        }
        if (read.isEmpty() || read == v.text)
            continue;
        EXPECT_TRUE(read.endsWith(QChar(u'…')))
            << v.field << " lost characters without a mark: " << read.size() << " of " << v.text.size();
        EXPECT_TRUE(v.text.startsWith(read.chopped(1))) << v.field << ": " << read.toStdString();
        EXPECT_EQ(read.count(QChar(u'…')), 1) << v.field;
    }
}

INSTANTIATE_TEST_SUITE_P(FormsAndSizes, LongValuePdfTest,
    ::testing::Combine(::testing::ValuesIn(Layouts), ::testing::ValuesIn(Settings)),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

} // namespace
