/*
 * Checks how lists and record forms are laid out on pages, and how the list printer loads,
 * previews and prints them. The layout tests render a ListDocument onto a RecordingDevice, which
 * keeps the drawn texts and rectangles with their pages, and judge the result by wording, order
 * and position. The printer tests follow the order the printer needs: settings, then LoadList or
 * LoadTable, then PageSetup, then PrintOut. What was loaded is read from document(), and printed
 * output from real PDF files.
 */
#include "report/ListPrinter.h"
#include "RecordingDevice.h"
#include "TestSupport.h"
#include "report/ComponentError.h"
#include "report/ListPreviewWindow.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFontInfo>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTreeWidget>
#include <gtest/gtest.h>

using report::ComponentError;
using report::ListDocument;
using report::ListPrinter;
using report::ListRenderer;

namespace {

// The printed form of QDate(2026, 12, 17), which the printer fixture passes as the middle header
// text.
const QString kDate = QStringLiteral("2026-12-17");

QStringList textsOf(const QVector<RecordingDevice::Text> &texts)
{
    QStringList out;
    for (const auto &t : texts)
        out << t.text;
    return out;
}

// Builds a three-column list that fits the page's width, so its page count depends on the number
// of rows alone. Codes run N0001, N0002 and so on, which lets rowNumbersOn find the rows again.
ListDocument listOfRows(int rows)
{
    ListDocument doc;
    doc.kind = ListDocument::Table;
    doc.title = QStringLiteral("用户资料");
    doc.headerTexts = { QString(), kDate, QString() };
    doc.footerTexts = { QString() };
    doc.headers = { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("地址") };
    for (int r = 1; r <= rows; ++r)
        doc.rows << QStringList { QStringLiteral("N%1").arg(r, 4, 10, QLatin1Char('0')),
            QStringLiteral("用户%1").arg(r), QStringLiteral("幸福路 %1 号").arg(r) };
    return doc;
}

// The row numbers drawn on a page, in drawing order from the top.
QList<int> rowNumbersOn(const RecordingDevice &device, int page)
{
    QList<int> out;
    // Anchored at both ends and fixed to four digits, so headers, names and page numbers do not
    // match. Lists of more than 9999 rows would need a wider pattern.
    static const QRegularExpression number(QStringLiteral("^N(\\d{4})$"));
    for (const auto &t : device.textsOn(page)) {
        const auto m = number.match(t.text);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    return out;
}

// Measures how many rows fit on a page by rendering far more than one page holds and counting
// those on the first. The tests build on this number, so they do not depend on the font's exact
// line height.
int rowsPerPage()
{
    RecordingDevice probe;
    const ListDocument doc = listOfRows(1000);
    // The callback starts the next page on the device whenever the renderer has filled one.
    ListRenderer(doc).render(&probe, [&] { return probe.newPage(); });
    return int(rowNumbersOn(probe, 0).size());
}

TEST(ListLayout, ATwoPageListBreaksBetweenRowsAndRepeatsTheHeaders)
{
    const int perPage = rowsPerPage();
    ASSERT_GT(perPage, 20); // a page of A4 holds a sensible number of rows
    // Seven rows more than one page holds, so the second page must carry exactly seven.
    const ListDocument doc = listOfRows(perPage + 7);
    RecordingDevice device;
    // Counting must not add pages to the device: after this call and the rendering the device
    // still has to hold two.
    EXPECT_EQ(ListRenderer(doc).pageCount(&device), 2);
    EXPECT_EQ(ListRenderer(doc).render(&device, [&] { return device.newPage(); }), 2);
    ASSERT_EQ(device.pageCount(), 2);

    QList<int> all;
    for (int page = 0; page < 2; ++page) {
        const QStringList texts = textsOf(device.textsOn(page));
        // Page furniture on every page: date header, title, column headers above the rows, page number.
        EXPECT_EQ(texts.count(kDate), 1) << page;
        EXPECT_EQ(texts.count(QStringLiteral("用户资料")), 1) << page;
        EXPECT_EQ(texts.count(QStringLiteral("编号")), 1) << page;
        EXPECT_EQ(texts.count(QStringLiteral("第 %1 页，共 2 页").arg(page + 1)), 1) << page;
        const auto onPage = device.textsOn(page);
        const auto header = std::find_if(
            onPage.begin(), onPage.end(), [](const auto &t) { return t.text == QStringLiteral("编号"); });
        // Row codes begin with N, and the first one found is the first one drawn.
        const auto firstRow
            = std::find_if(onPage.begin(), onPage.end(), [](const auto &t) { return t.text.startsWith(u'N'); });
        ASSERT_NE(firstRow, onPage.end());
        EXPECT_LT(header->position.y(), firstRow->position.y());
        // Collected over both pages, to be compared with the unbroken run of numbers below.
        all += rowNumbersOn(device, page);
    }
    EXPECT_EQ(rowNumbersOn(device, 0).size(), perPage);
    EXPECT_EQ(rowNumbersOn(device, 1).size(), 7);
    QList<int> expected;
    for (int r = 1; r <= perPage + 7; ++r)
        expected << r;
    EXPECT_EQ(all, expected); // every row once, in order, none lost at the break
}

TEST(ListLayout, TextIsSetInACjkFontAndStaysOnThePage)
{
    const ListDocument doc = listOfRows(3);
    RecordingDevice device;
    ListRenderer(doc).render(&device, [&] { return device.newPage(); });
    ASSERT_FALSE(device.texts.isEmpty());
    const qreal width = device.width(), height = device.height();
    for (const auto &t : device.texts) {
        // The family actually used, not merely the one asked for: a face whose text reads back from a PDF.
        const QString family = QFontInfo(t.font).family();
        EXPECT_EQ(family, ListRenderer::fontFamilies().first()) << family.toStdString();
        EXPECT_GE(t.position.x(), 0);
        // Checks where each text starts. How far texts reach to the right is measured in the test
        // of wrapped texts.
        EXPECT_LE(t.position.x(), width);
        EXPECT_GE(t.position.y(), 0);
        EXPECT_LE(t.position.y(), height);
    }
    // The one unit of slack allows for rounding of the right edge.
    for (const auto &r : device.rects)
        EXPECT_LE(r.rect.right(), width + 1);
}

// Without rows the result is still one page and not none, and its page number says one of one.
TEST(ListLayout, AnEmptyListIsOnePageOfHeaders)
{
    const ListDocument doc = listOfRows(0);
    RecordingDevice device;
    EXPECT_EQ(ListRenderer(doc).render(&device, [&] { return device.newPage(); }), 1);
    const QStringList texts = textsOf(device.textsOn(0));
    EXPECT_TRUE(texts.contains(QStringLiteral("编号")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第 1 页，共 1 页")));
}

TEST(ListLayout, TooWideATextWrapsInsideItsColumnAndIsPrintedWhole)
{
    ListDocument doc = listOfRows(2);
    // Far wider than a column, or even the page, so it has to be broken into several lines.
    doc.rows[0][2] = QString(400, u'长');
    RecordingDevice device;
    ListRenderer(doc).render(&device, [&] { return device.newPage(); });
    const QStringList texts = textsOf(device.texts);
    // An ellipsis would mean that the text had been shortened instead of wrapped.
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.contains(u'…'); }));
    QString drawn;
    // Started at opposite extremes so that the first line found sets both; afterwards they differ
    // by more than one unit only if two lines start at different places.
    qreal left = 1e9, right = 0;
    for (const auto &t : device.texts)
        if (t.text.startsWith(u'长')) {
            // Joining the pieces in drawing order must give back the original, which shows that no
            // character was dropped or repeated at a line break.
            drawn += t.text;
            left = std::min(left, t.position.x());
            right = std::max(right, t.position.x());
        }
    EXPECT_EQ(drawn, doc.rows[0][2]);
    EXPECT_NEAR(left, right, 1) << "every line starts at the column's left edge";
    // The wrapped lines stay inside the column: no line reaches past the page.
    for (const auto &t : device.texts)
        EXPECT_LE(t.position.x() + QFontMetricsF(t.font, &device).horizontalAdvance(t.text), device.width() + 1);
}

// A list far wider than the page: twelve columns of long values.
ListDocument wideList(int rows)
{
    ListDocument doc;
    doc.title = QStringLiteral("计费用户");
    doc.headerTexts = { QString(), kDate, QString() };
    doc.headers = { QStringLiteral("编号"), QStringLiteral("名称") };
    // Ten numbered columns, 3 to 12, after the code and the name.
    for (int c = 3; c <= 12; ++c)
        doc.headers << QStringLiteral("字段%1").arg(c);
    for (int r = 1; r <= rows; ++r) {
        QStringList row { QStringLiteral("N%1").arg(r, 4, 10, QLatin1Char('0')), QStringLiteral("用户名称%1").arg(r) };
        // Row and column number are part of each value, as in 值2-7-一二三四五, so a value occurs once
        // in the whole list and a count of drawn copies is meaningful.
        for (int c = 3; c <= 12; ++c)
            row << QStringLiteral("值%1-%2-一二三四五").arg(r).arg(c);
        doc.rows << row;
    }
    return doc;
}

TEST(ListLayout, AListWiderThanThePageGoesOnOverSheetsAcrossRepeatingNumberAndName)
{
    const ListDocument doc = wideList(3);
    RecordingDevice device;
    // Three rows fit on one page down, so each page rendered here is one of the sheets lying side
    // by side.
    const int pages = ListRenderer(doc).render(&device, [&] { return device.newPage(); });
    ASSERT_GE(pages, 2);
    EXPECT_EQ(ListRenderer(doc).pageCount(&device), pages);
    QSet<QString> headersSeen;
    for (int page = 0; page < pages; ++page) {
        const QStringList texts = textsOf(device.textsOn(page));
        // Each sheet opens with the number and the name, with the header row above the rows.
        EXPECT_EQ(texts.count(QStringLiteral("编号")), 1) << page;
        EXPECT_EQ(texts.count(QStringLiteral("名称")), 1) << page;
        for (int r = 1; r <= 3; ++r) {
            EXPECT_TRUE(texts.contains(QStringLiteral("N%1").arg(r, 4, 10, QLatin1Char('0')))) << page;
            EXPECT_TRUE(texts.contains(QStringLiteral("用户名称%1").arg(r))) << page;
        }
        // With three sheets, the second reads 第 1 页 第 2/3 张，共 1 页: page one down, sheet two of
        // three.
        EXPECT_TRUE(texts.contains(QStringLiteral("第 1 页 第 %1/%2 张，共 1 页").arg(page + 1).arg(pages)))
            << texts.join('|').toStdString();
        for (const QString &t : texts) {
            if (t.startsWith(QStringLiteral("字段"))) {
                EXPECT_FALSE(headersSeen.contains(t)) << "a column on two sheets: " << t.toStdString();
            }
        }
        // Added after the check above and in a loop of its own, so a header is compared with those
        // of earlier sheets and not with itself.
        for (const QString &t : texts)
            if (t.startsWith(QStringLiteral("字段")))
                headersSeen.insert(t);
        // Nothing is drawn past the page's right edge.
        for (const auto &r : device.rects) {
            if (r.page == page) {
                EXPECT_LE(r.rect.right(), device.width() + 1);
            }
        }
    }
    EXPECT_EQ(headersSeen.size(), 10) << "every column on some sheet";
    // Every value is printed whole, exactly once.
    const QStringList all = textsOf(device.texts);
    // Starts at column 2, because the code and the name are repeated on each sheet and would be
    // counted more than once.
    for (const QStringList &row : doc.rows) {
        for (int c = 2; c < row.size(); ++c)
            EXPECT_EQ(all.count(row[c]), 1) << row[c].toStdString();
    }
}

TEST(ListLayout, SheetsOfALongWideListFollowEachOtherPageByPage)
{
    const int perPage = rowsPerPage();
    // The page capacity was measured on the narrow list. It holds here as long as no value of the
    // wide list wraps; a taller row would push more than five rows onto the second page.
    const ListDocument doc = wideList(perPage + 5);
    RecordingDevice device;
    const int pages = ListRenderer(doc).render(&device, [&] { return device.newPage(); });
    // Two pages down with the same number of sheets each make an even total.
    ASSERT_EQ(pages % 2, 0);
    const int across = pages / 2;
    ASSERT_GE(across, 2);
    for (int page = 0; page < pages; ++page) {
        const QStringList texts = textsOf(device.textsOn(page));
        // All sheets of one page down come before the next page down. With three sheets across,
        // page index 4 gives 4 / 3 + 1 = 2 down and 4 % 3 + 1 = 2 across.
        const int down = page / across + 1;
        EXPECT_TRUE(
            texts.contains(QStringLiteral("第 %1 页 第 %2/%3 张，共 2 页").arg(down).arg(page % across + 1).arg(across)))
            << page;
        // The sheets of one page down carry the same rows.
        EXPECT_EQ(rowNumbersOn(device, page), rowNumbersOn(device, (down - 1) * across)) << page;
    }
    // The last sheet belongs to the second page down and shows the five rows left over.
    EXPECT_EQ(rowNumbersOn(device, pages - 1).size(), 5);
}

TEST(ListLayout, ARecordFormPairsNamesAndValuesInOrderAndWrapsLongValues)
{
    ListDocument doc;
    doc.kind = ListDocument::RecordForm;
    doc.title = QStringLiteral("用 户 登 记 表");
    doc.headerTexts = { QString(), kDate, QString() };
    const QString longValue = QString(300, u'备');
    // In a record form each row is a pair of field name and value, and there are no column
    // headers. The empty address must still keep its line.
    doc.rows = { { QStringLiteral("编号"), QStringLiteral("0001") }, { QStringLiteral("名称"), QStringLiteral("张三") },
        { QStringLiteral("地址"), QString() }, { QStringLiteral("备注"), longValue },
        { QStringLiteral("计费状态"), QStringLiteral("是") } };
    RecordingDevice device;
    EXPECT_EQ(ListRenderer(doc).render(&device, [&] { return device.newPage(); }), 1);
    const auto texts = device.textsOn(0);
    // Looks for a text drawn exactly as given, so a wrapped value is not found by its beginning.
    auto find = [&](const QString &s) {
        return std::find_if(texts.begin(), texts.end(), [&](const auto &t) { return t.text == s; });
    };
    // Names down the left in field order, each value on its name's line.
    qreal lastY = -1;
    for (const QString &name : { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("地址"),
             QStringLiteral("备注"), QStringLiteral("计费状态") }) {
        const auto it = find(name);
        ASSERT_NE(it, texts.end()) << name.toStdString();
        EXPECT_GT(it->position.y(), lastY);
        lastY = it->position.y();
    }
    const auto number = find(QStringLiteral("0001"));
    ASSERT_NE(number, texts.end());
    // Allows two units of difference, as name and value need only stand on the same line to the
    // eye.
    EXPECT_NEAR(number->position.y(), find(QStringLiteral("编号"))->position.y(), 2);
    EXPECT_GT(number->position.x(), find(QStringLiteral("编号"))->position.x());
    // The long value is wrapped over several lines, none of it lost.
    QString joined;
    int lines = 0;
    for (const auto &t : texts) {
        // The field name 备注 starts with the same character as the long value and must not be taken
        // for a piece of it.
        if (t.text.startsWith(u'备') && t.text != QStringLiteral("备注")) {
            joined += t.text;
            ++lines;
        }
    }
    EXPECT_EQ(joined, longValue);
    EXPECT_GT(lines, 1);
    // The field after the long value is drawn below it, in its own place in the order.
    EXPECT_LT(find(QStringLiteral("备注"))->position.y(), find(QStringLiteral("计费状态"))->position.y());
}

TEST(ListLayout, ALongRecordFormBreaksOverPages)
{
    ListDocument doc;
    doc.kind = ListDocument::RecordForm;
    doc.title = QStringLiteral("记录");
    for (int i = 1; i <= 120; ++i)
        doc.rows << QStringList { QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("值%1").arg(i) };
    RecordingDevice device;
    const int pages = ListRenderer(doc).render(&device, [&] { return device.newPage(); });
    EXPECT_GE(pages, 2);
    // Gathers the field names page by page. Values begin with 值 and the title with 记, so the
    // letter F picks out names alone.
    QStringList names;
    for (int p = 0; p < pages; ++p)
        for (const auto &t : device.textsOn(p))
            if (t.text.startsWith(u'F'))
                names << t.text;
    // An exact count, so a field repeated or lost at a page break is noticed.
    ASSERT_EQ(names.size(), 120);
    EXPECT_EQ(names.first(), QStringLiteral("F001"));
    EXPECT_EQ(names.last(), QStringLiteral("F120"));
}

// ---- the list printer's operations ----

class PrinterFixture : public ::testing::Test
{
protected:
    // Three items with a hidden middle column, and a sink that collects errors the printer reports
    // by message and not by exception.
    void SetUp() override
    {
        list.setColumnCount(3);
        list.setHeaderLabels({ QStringLiteral("编号"), QStringLiteral("内部"), QStringLiteral("名称") });
        list.setColumnHidden(1, true);
        for (int i = 1; i <= 3; ++i) {
            auto *item = new QTreeWidgetItem(&list);
            item->setText(0, QStringLiteral("000%1").arg(i));
            item->setText(1, QStringLiteral("x"));
            item->setText(2, QStringLiteral("用户%1").arg(i));
        }
        printer.setErrorSink([this](const QString &m) { errors << m; });
    }
    // Applies the settings that have to be in place before loading. Kind 1 prints a table and kind
    // 5 a record form; with preview on, PageSetup opens the preview window.
    void prepare(int kind, bool preview, const QString &title)
    {
        printer.SetLayoutKind(kind);
        printer.SetPreview(preview);
        printer.SetTitle(title);
        printer.SetExtraText(QString());
        printer.SetHeaderFooter({ QVariant(), QDate(2026, 12, 17), QString() }, { QVariant() });
        printer.SetOption(true);
    }

    // Declared before the printer, so it outlives the printer that was given its address.
    QTreeWidget list;
    ListPrinter printer;
    QStringList errors;
};

TEST_F(PrinterFixture, LoadListTakesTheShownColumnsAndRows)
{
    printer.SetListView(&list);
    prepare(1, false, QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.LoadList());
    const ListDocument doc = printer.document();
    EXPECT_EQ(doc.headers, (QStringList { QStringLiteral("编号"), QStringLiteral("名称") }));
    ASSERT_EQ(doc.rows.size(), 3);
    EXPECT_EQ(doc.rows[2], (QStringList { QStringLiteral("0003"), QStringLiteral("用户3") }));
    // An empty QVariant becomes an empty text and the date is written as year, month and day.
    EXPECT_EQ(doc.headerTexts, (QStringList { QString(), kDate, QString() }));
    EXPECT_EQ(doc.title, QStringLiteral("用户资料"));
}

TEST_F(PrinterFixture, NothingIsLoadedWithoutAListOrColumnsOrNames)
{
    prepare(1, false, QStringLiteral("t"));
    // The failed loads here only return false: no list yet, a list without columns, then cells
    // without names.
    EXPECT_FALSE(printer.LoadList());
    QTreeWidget empty;
    empty.setColumnCount(0);
    printer.SetListView(&empty);
    EXPECT_FALSE(printer.LoadList());
    EXPECT_FALSE(printer.LoadTable({}, { QStringLiteral("a") }));
    // With nothing loaded, setting up or printing a page is an error and throws, unlike the loads
    // above.
    EXPECT_THROW(printer.PageSetup(true, nullptr, QStringLiteral("t")), ComponentError);
    EXPECT_THROW(printer.PrintOut(1), ComponentError);
}

TEST_F(PrinterFixture, ATableReadsItsCellsRowByRow)
{
    prepare(1, false, QStringLiteral("收费统计表"));
    // The cells come as one flat sequence and are cut into rows by the number of headers: five
    // cells under two headers make three rows, the last one filled up with an empty cell.
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("操作员"), QStringLiteral("金额") },
        { QStringLiteral("甲"), 12.5, QStringLiteral("乙"), 30, QStringLiteral("丙") }));
    const ListDocument doc = printer.document();
    EXPECT_EQ(doc.headers, (QStringList { QStringLiteral("操作员"), QStringLiteral("金额") }));
    EXPECT_EQ(doc.rows,
        (QVector<QStringList> { { QStringLiteral("甲"), QStringLiteral("12.5") },
            { QStringLiteral("乙"), QStringLiteral("30") }, { QStringLiteral("丙"), QString() } }));
    // Loading again replaces the earlier rows and does not add to them.
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("操作员") }, {}));
    EXPECT_TRUE(printer.document().rows.isEmpty()); // headers without rows
}

TEST_F(PrinterFixture, ARecordFormPairsNamesWithValuesAsPrinted)
{
    prepare(5, true, QStringLiteral("用 户 登 记 表"));
    // Each value takes its printed form on the way: the date as 2026-01-05, true as 是, and 50.0 as
    // 50.
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("编号"), QStringLiteral("开通日期"), QStringLiteral("计费状态"),
                                      QStringLiteral("地址"), QStringLiteral("月租") },
        { QStringLiteral("0001"), QDate(2026, 1, 5), true, QString(), 50.0 }));
    const ListDocument doc = printer.document();
    EXPECT_EQ(doc.kind, ListDocument::RecordForm);
    EXPECT_TRUE(doc.headers.isEmpty());
    EXPECT_EQ(doc.rows,
        (QVector<QStringList> { { QStringLiteral("编号"), QStringLiteral("0001") },
            { QStringLiteral("开通日期"), QStringLiteral("2026-01-05") },
            { QStringLiteral("计费状态"), QStringLiteral("是") }, { QStringLiteral("地址"), QString() },
            { QStringLiteral("月租"), QStringLiteral("50") } }));
}

TEST_F(PrinterFixture, AnUnknownLayoutKindIsAnError)
{
    // Unknown kinds are refused at once, when the kind is set, and not first at printing.
    EXPECT_THROW(printer.SetLayoutKind(0), ComponentError);
    EXPECT_THROW(printer.SetLayoutKind(3), ComponentError);
}

int countPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Counts the page objects in the raw file. The character after /Page must not be an s, or the
    // /Pages node that groups them would be counted too.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot disturb the
    // search.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

TEST_F(PrinterFixture, PrintOutPaintsEveryPageOnTheDeviceOnceForEachCopy)
{
    QTreeWidget longList;
    longList.setHeaderLabels({ QStringLiteral("编号"), QStringLiteral("名称") });
    // Enough rows for several pages, so that copies of a whole run and copies of a single page can
    // be told apart.
    for (int i = 0; i < 130; ++i)
        (new QTreeWidgetItem(&longList))->setText(0, QString::number(i));
    printer.SetListView(&longList);
    prepare(1, false, QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.LoadList());
    printer.PageSetup(true, nullptr, QStringLiteral("用户资料"));

    const QString path = testsupport::newTempDir() + QStringLiteral("/out.pdf");
    int onePrint = 0;
    {
        // The writer lives in its own block so that the PDF is finished before its pages are
        // counted.
        QPdfWriter writer(path);
        writer.setResolution(300);
        printer.setOutputDevice(&writer);
        RecordingDevice probe;
        // The expected count comes from a separate recording device, so it does not rest on the
        // PDF being checked.
        onePrint = ListRenderer(printer.document()).pageCount(&probe);
        printer.PrintOut(1);
    }
    EXPECT_GE(onePrint, 3);
    EXPECT_EQ(countPages(path), onePrint);
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        // The writer of the first run no longer exists, so the printer has to be given the new one
        // before printing.
        printer.setOutputDevice(&writer);
        printer.PrintOut(2);
    }
    // Two copies write the whole list twice into the one file, so three pages, for example, become
    // six.
    EXPECT_EQ(countPages(path), 2 * onePrint);
    // Leaves the printer without a pointer to a writer that has gone out of scope.
    printer.setOutputDevice(nullptr);
}

TEST_F(PrinterFixture, APrintedPdfReadsBackWithItsChineseTextOnEveryPage)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QVariantList cells;
    // Numbers and names alternate, filling the two columns row by row.
    for (int i = 1; i <= 80; ++i)
        cells << QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')) << QStringLiteral("张三丰%1").arg(i);
    prepare(1, false, QStringLiteral("收费统计表"));
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("编号"), QStringLiteral("名称") }, cells));
    printer.PageSetup(true, nullptr, QStringLiteral("收费统计表"));
    const QString path = testsupport::newTempDir() + QStringLiteral("/read.pdf");
    {
        QPdfWriter writer(path);
        printer.setOutputDevice(&writer);
        printer.PrintOut(1);
        // Unset while the writer still exists; leaving the block then closes the file for
        // pdftotext to read.
        printer.setOutputDevice(nullptr);
    }
    QProcess process;
    // The option keeps the cells of a row on one line of text, and the dash sends the text to
    // standard output.
    process.start(pdftotext, { QStringLiteral("-layout"), path, QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends each page with a form feed. The empty part after the last one is skipped, so
    // the parts are exactly the pages.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("收费统计表"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("编号"))) << p; // headers repeated
        EXPECT_TRUE(pages[p].contains(QStringLiteral("2026-12-17"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("第 %1 页，共 %2 页").arg(p + 1).arg(pages.size()))) << p;
    }
    // A name such as 张三丰1 is also the beginning of 张三丰10, so it is counted only with a blank or a
    // line end after it. The two counts together must come to one for each row.
    for (int i = 1; i <= 80; ++i)
        EXPECT_EQ(text.count(QStringLiteral("张三丰%1 ").arg(i)) + text.count(QStringLiteral("张三丰%1\n").arg(i)), 1)
            << i;
}

// Gives back an empty text when the tool does not finish within 30 seconds, so the caller's search
// for the list's content fails.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrinterFixture, WithoutAPrinterTheListGoesToAPdfFileNamedInTheSaveDialog)
{
    // With a printer present the list would be sent to it and no file dialog would be asked.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // A queue: each PrintOut that opens the dialog takes one answer from the front, so one has to
    // be added before each call.
    QStringList answers;
    QStringList asked;
    ListPrinter::setDefaultFileChooser([&](const QString &caption, const QString &proposed, const QString &filter) {
        // Puts caption, proposed file name and filter into one string. The folder is left out
        // because it depends on the machine.
        asked << caption + QLatin1Char('|') + QFileInfo(proposed).fileName() + QLatin1Char('|') + filter;
        return answers.takeFirst();
    });
    printer.SetListView(&list);
    prepare(1, false, QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.LoadList());
    printer.PageSetup(true, nullptr, QStringLiteral("用户资料"));

    const QString folder = testsupport::newTempDir();
    answers << folder + QStringLiteral("/清单"); // no suffix: the file type gives it
    EXPECT_NO_THROW(printer.PrintOut(1));
    EXPECT_EQ(asked, QStringList({ QStringLiteral("打印到文件|用户资料.pdf|PDF 文件 (*.pdf)") }));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/清单.pdf")));
    const QString text = pdfText(folder + QStringLiteral("/清单.pdf"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("000%1").arg(i))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("用户%1").arg(i))) << text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/清单.pdf.part")));

    // A cancelled dialog prints nothing and says nothing.
    answers << QString();
    EXPECT_NO_THROW(printer.PrintOut(1));
    // The folder still holds just the PDF of the first print.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({ QStringLiteral("清单.pdf") }));

    // A file that cannot be written is an error, not silence.
    answers << folder + QStringLiteral("/没有的文件夹/清单.pdf");
    EXPECT_THROW(printer.PrintOut(1), ComponentError);
    // The chooser is program-wide and refers to locals of this test, so it must not stay behind.
    ListPrinter::setDefaultFileChooser(nullptr);
    // The failed write came as an exception, and neither it nor the cancelled dialog went to the
    // error sink.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrinterFixture, PreviewOpensAWindowOfItsOwnCopyOfTheDocument)
{
    printer.SetListView(&list);
    prepare(1, true, QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.LoadList());
    // Because preview is switched on, this call opens the window; PrintOut is not needed.
    printer.PageSetup(true, nullptr, QStringLiteral("用户资料"));
    // A QPointer turns null when the window is deleted, which the end of the test relies on.
    QPointer<report::ListPreviewWindow> window = printer.previewWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("用户资料")));
    auto *preview = window->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(preview, nullptr);
    // Forces the pages to be painted now, so that the count below does not depend on the window
    // having been drawn already.
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 1);

    // A later load does not change what the open preview shows.
    prepare(1, false, QStringLiteral("别的"));
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("a") }, {}));
    // The window still has the title and the three rows it was opened with, although the printer
    // now holds another document.
    EXPECT_EQ(window->document().title, QStringLiteral("用户资料"));
    EXPECT_EQ(window->document().rows.size(), 3);

    window->close();
    // Closing only schedules the deletion. No event loop runs in the test, so the pending deletion
    // is carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
