/*
 * Exercises the list export by writing real CSV and XLSX files into temporary folders and reading
 * them back: CSV through the strict parser below, workbooks through xlsxreader. The first tests
 * hand a ListTable straight to the static writers. The later ones drive a ListExporter over a
 * QTreeWidget, with the save dialog and the message box replaced by callbacks: a test sets the
 * path the dialog will answer, exports, then looks at the file, the messages and the returned
 * code. The last groups check that a file held open as a data file stays untouched, for exports
 * and for lists printed to PDF, and that typed columns keep their meaning in both formats.
 */
#include "report/ListExporter.h"
#include "TestSupport.h"
#include "Workstations.h"
#include "XlsxReader.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Presence.h"
#include "report/ComponentError.h"
#include "report/ListPrinter.h"
#include "report/PdfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTreeWidget>
#include <gtest/gtest.h>

using report::ListExporter;
using report::ListPrinter;
using report::ListTable;

namespace {

// Given to the fixture's exporter through SetErrorText; a failure message of that exporter has to
// end with it.
const QString kErrorText = QStringLiteral("如有问题，请与程序开发商联系!");

// Cells that quoting or encoding could spoil.
ListTable awkwardTable(bool carriageReturns)
{
    // No column types are set here, so whatever the writers do with these cells they decide from
    // the text alone.
    ListTable t;
    t.headers = { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("地址, 备注") };
    t.rows << QStringList { QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("北京市, 海淀区") };
    t.rows << QStringList { QStringLiteral("0002"), QStringLiteral("李\"四\""), QStringLiteral("第一行\n第二行") };
    // The null name in the middle of the row must keep its place, or the address would slide into
    // the name's column. It compares equal to the empty string a reader gives back.
    t.rows << QStringList { QStringLiteral("0003"), QString(), QStringLiteral(" 前后有空格 ") };
    // The position of this row matters: the CSV test patches its first cell by index, so a row
    // added before it would shift that index.
    t.rows << QStringList { QStringLiteral("=1+1"), QStringLiteral("\"\""), QStringLiteral("end,\"") };
    // The CSV round trip asks for the row holding CR LF; the workbook tests pass false and stay
    // with bare line feeds.
    if (carriageReturns)
        t.rows << QStringList { QStringLiteral("0005"), QStringLiteral("a\r\nb"), QStringLiteral("'单引号'") };
    return t;
}

// A strict RFC 4180 reader: quoted fields may hold commas, doubled quotes and line breaks; records end in CRLF.
QVector<QStringList> parseCsv(const QByteArray &bytes)
{
    // Callers pass the bytes after the three-byte UTF-8 mark, having cut it off with mid(3).
    const QString text = QString::fromUtf8(bytes);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one, or its first half would close
            // the field. For "say ""hi""" the pairs around hi each give one quote, and the last
            // quote closes the field, leaving say "hi".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                // Closing the quotes does not end the field; the text is kept until the next comma
                // or CR LF stores it.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote opens a quoted stretch even in the middle of a field. Had a writer put out
            // ="0001" without quoting the whole cell, this reader would return =0001, so the tests
            // notice the missing quoting.
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows << row;
            row.clear();
            // Steps over the line feed of the pair just recognised, which would otherwise start
            // the next record's first field.
            ++i;
        } else {
            // A lone CR or LF outside quotes lands here as ordinary text, so a writer that ends
            // records with a bare LF shows up as records run together.
            field += c;
        }
    }
    // A last record without its CR LF is not in the result, so a missing terminator appears in the
    // tests as a missing row.
    return rows;
}

// A file that cannot be opened reads as no bytes, so a test expecting content fails on its
// comparison and needs no check of its own for the open.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The headers become row 0, as in a written file, so row n of the table is found at index n + 1.
QVector<QStringList> withHeaders(const ListTable &t)
{
    QVector<QStringList> rows { t.headers };
    rows += t.rows;
    return rows;
}

TEST(ListExporterCsv, RoundTripsChineseCommasQuotesAndLineBreaks)
{
    const ListTable table = awkwardTable(true);
    const QString path = testsupport::newTempDir() + QStringLiteral("/输出.csv");
    ListExporter::writeCsv(table, path);
    const QByteArray bytes = readAll(path);
    // The UTF-8 byte order mark lets a spreadsheet recognise the encoding; without it Excel tends
    // to read the Chinese text in the system's own code page.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Text that a spreadsheet would turn into a number or run as a formula is guarded (see CsvTextIsGuarded).
    QVector<QStringList> expected = withHeaders(table);
    // Only the codes begin with a zero: 0001 is expected as ="0001", and 0002, 0003 and 0005
    // likewise. The header row passes through this loop unchanged.
    for (QStringList &row : expected)
        if (row[0].startsWith(u'0'))
            row[0] = QStringLiteral("=\"%1\"").arg(row[0]);
    // Index 4 is the table's fourth row, since the headers sit at index 0.
    expected[4][0] = QStringLiteral("'=1+1");
    EXPECT_EQ(parseCsv(bytes.mid(3)), expected);
}

TEST(ListExporterCsv, QuotesOnlyWhereNeededAndEndsRecordsWithCrLf)
{
    ListTable t;
    t.headers = { QStringLiteral("a"), QStringLiteral("b,c") };
    t.rows << QStringList { QStringLiteral("say \"hi\""), QStringLiteral("plain") };
    t.rows << QStringList { QStringLiteral("x") }; // short row: padded to the header count
    const QString path = testsupport::newTempDir() + QStringLiteral("/t.csv");
    ListExporter::writeCsv(t, path);
    // Compared byte by byte, because parseCsv would accept needless quotes as well. Only the comma
    // in b,c and the quotes in say "hi" call for quoting, and the short second row still gets its
    // separator, giving "x,".
    EXPECT_EQ(readAll(path),
        QByteArray("\xEF\xBB\xBF"
                   "a,\"b,c\"\r\n"
                   "\"say \"\"hi\"\"\",plain\r\n"
                   "x,\r\n"));
}

TEST(ListExporterXlsx, RoundTripsChineseCommasQuotesAndLineBreaks)
{
    const ListTable table = awkwardTable(false);
    const QString path = testsupport::newTempDir() + QStringLiteral("/输出.xlsx");
    ListExporter::writeXlsx(table, path, QStringLiteral("用户资料"));
    // The rows come back exactly as in the table, with no guard added: a workbook marks a cell as
    // text by itself, so 0001 and =1+1 need no apostrophe or text formula.
    QVector<QStringList> rows = xlsxreader::readSheet(path);
    // Empty cells are not written; the reader gives them back as missing at the end of a row.
    for (QStringList &row : rows)
        while (row.size() < table.headers.size())
            row << QString();
    EXPECT_EQ(rows, withHeaders(table));
    EXPECT_EQ(xlsxreader::firstSheetName(path), QStringLiteral("用户资料"));
    // Nothing beside the finished file is left behind.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ListExporterXlsx, SheetNameFromAnyTitle)
{
    const QString path = testsupport::newTempDir() + QStringLiteral("/t.xlsx");
    ListExporter::writeXlsx(
        awkwardTable(false), path, QStringLiteral("收费[统计]:2026/12*?这是一个很长很长很长很长很长很长很长的标题"));
    const QString name = xlsxreader::firstSheetName(path);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 31);
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        EXPECT_FALSE(name.contains(c));
}

// The second export goes to the same path. Reading back the new header alone shows that the old
// content was replaced and not added to.
TEST(ListExporterXlsx, ReplacesAnExistingFile)
{
    const QString path = testsupport::newTempDir() + QStringLiteral("/t.xlsx");
    ListTable t;
    t.headers = { QStringLiteral("旧") };
    ListExporter::writeXlsx(t, path, QStringLiteral("x"));
    t.headers = { QStringLiteral("新") };
    ListExporter::writeXlsx(t, path, QStringLiteral("x"));
    EXPECT_EQ(xlsxreader::readSheet(path), QVector<QStringList> { { QStringLiteral("新") } });
}

// ---- what a spreadsheet opening a CSV file would run as a formula ----

struct GuardCase
{
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // made of letters, digits or underscores, as GoogleTest demands.
    const char *name;
    QString text;
    int type; // field type of the column
    QString written; // the cell as a CSV reader gives it back
};

// Control characters as escapes, so that a failing row reads on one line.
std::string visible(QString text)
{
    // The surrounding quotes added at the end make an empty text and leading blanks visible too.
    text.replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
    return '"' + text.toStdString() + '"';
}

// GoogleTest finds this overload through the namespace of GuardCase, so it has to stay in the same
// namespace. Without it a failing case would be printed as raw bytes.
void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.name << ' ' << visible(c.text) << " -> " << visible(c.written);
}

// Holds no state; the parameterised tests and their instantiation need a named fixture class to
// refer to.
class CsvGuard : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(CsvGuard, PrecedesAFormulaLookingTextWithAnApostrophe)
{
    const GuardCase &c = GetParam();
    ListTable t;
    // The second column holds a plain x, so a guard or a quoting error that spills into the next
    // cell is noticed as well.
    t.headers = { QStringLiteral("值"), QStringLiteral("后一列") };
    t.types = { c.type, engine::dbText };
    t.rows << QStringList { c.text, QStringLiteral("x") };
    const QString path = testsupport::newTempDir() + QStringLiteral("/g.csv");
    ListExporter::writeCsv(t, path);
    const QVector<QStringList> rows = parseCsv(readAll(path).mid(3));
    // Must stop the test on a wrong count, since the next line indexes row 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringList({ c.written, QStringLiteral("x") }));
}

const int kText = engine::dbText, kNumber = engine::dbDouble;

// A leading =, +, -, @, tab or CR gets an apostrophe. The column type does not excuse a cell by
// itself: -1+1 is guarded even in a number column because it is no number, while -87.5 there
// stands as it is. A sign further inside (a=b+c) and an empty cell are left alone.
INSTANTIATE_TEST_SUITE_P(Cases, CsvGuard,
    ::testing::Values(GuardCase { "equals", "=1+1", kText, "'=1+1" },
        GuardCase { "plus", "+86 专线", kText, "'+86 专线" }, GuardCase { "at", "@SUM(A1)", kText, "'@SUM(A1)" },
        GuardCase { "minus", "-1+1", kText, "'-1+1" },
        GuardCase { "minusCommand", "-2+3+cmd|' /C calc'!A0", kText, "'-2+3+cmd|' /C calc'!A0" },
        GuardCase { "minusInNumberColumn", "-1+1", kNumber, "'-1+1" }, GuardCase { "tab", "\t=1+1", kText, "'\t=1+1" },
        GuardCase { "carriageReturn", "\r=1+1", kText, "'\r=1+1" },
        GuardCase { "negativeNumber", "-87.5", kNumber, "-87.5" }, GuardCase { "plainText", "张三", kText, "张三" },
        GuardCase { "signInside", "a=b+c", kText, "a=b+c" }, GuardCase { "empty", "", kText, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- column widths of a workbook, in Excel's units (the width of one "0"; a Chinese character takes two) ----

TEST(ListExporterXlsx, ColumnsAreAsWideAsTheirTextChineseCharactersCountingTwo)
{
    // The widths are read through Python's openpyxl. GTEST_SKIP leaves the test body, so nothing
    // below runs without it.
    if (!xlsxreader::openpyxlAvailable())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QString address = QStringLiteral("北京市海淀区中关村南大街十二号院三号楼");
    // Pins the 19 characters that the first case extends by one to 20, on which its bounds of 40
    // to 44 units rest.
    ASSERT_EQ(address.size(), 19);
    // The bounds follow from two units for a Chinese character and one for others, plus some
    // margin: seven header characters make 14, an 18-digit number 18, and "ADSL 专线 10M" makes 4 +
    // 1 + 4 + 1 + 3 = 13. The narrow case needs two units and so tests the minimum width instead.
    const struct
    {
        const char *name;
        QString header;
        QString value;
        double least;
        double most;
    } columns[] = {
        // A 20-character address: about two units a character.
        { "chineseValue", QStringLiteral("地址"), address + QStringLiteral("东"), 40, 44 },
        // A Chinese header over short values is sized for the header.
        { "chineseHeader", QStringLiteral("联系人电话号码"), QStringLiteral("1"), 14, 18 },
        { "asciiValue", QStringLiteral("ID"), QStringLiteral("110101199001011234"), 18, 22 },
        { "narrow", QStringLiteral("号"), QStringLiteral("1"), 8, 10 },
        { "mixed", QStringLiteral("备注"), QStringLiteral("ADSL 专线 10M"), 14, 17 },
    };
    ListTable t;
    QStringList row;
    // Each case becomes one column of a single-row table, so case i is found under the letter A +
    // i below.
    for (const auto &c : columns) {
        t.headers << c.header;
        row << c.value;
    }
    t.rows << row;
    const QString path = testsupport::newTempDir() + QStringLiteral("/w.xlsx");
    ListExporter::writeXlsx(t, path, QStringLiteral("宽度"));
    const xlsxreader::Sheet sheet = xlsxreader::readWithOpenpyxl(path);
    ASSERT_TRUE(sheet.read) << sheet.error.toStdString();
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const QString letter = QString(QChar(u'A' + i));
        // Checked first because value() would return 0 for a column without a stored width and
        // hide the real cause.
        ASSERT_TRUE(sheet.widths.contains(letter)) << columns[i].name;
        const double width = sheet.widths.value(letter);
        EXPECT_GE(width, columns[i].least) << columns[i].name;
        EXPECT_LE(width, columns[i].most) << columns[i].name;
    }
}

// A small list with a hidden middle column, and an exporter whose dialog and messages are answered
// by the members below. The callbacks read those members when they are called, so a test may
// change them between two exports.
class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testsupport::newTempDir();
        list.setColumnCount(3);
        list.setHeaderLabels({ QStringLiteral("编号"), QStringLiteral("隐藏"), QStringLiteral("名称") });
        // The hidden column still has text in its cells, so an exporter that overlooked the hiding
        // would put it in the file.
        list.setColumnHidden(1, true);
        for (const auto &[number, name] : { std::pair { "0001", "张三" }, std::pair { "0002", "李,四" } }) {
            // Passing the list as parent appends the item and gives the list its ownership, so
            // nothing is deleted here.
            auto *item = new QTreeWidgetItem(&list);
            item->setText(0, QString::fromUtf8(number));
            item->setText(1, QStringLiteral("不导出"));
            item->setText(2, QString::fromUtf8(name));
        }
        exporter.SetListView(&list);
        exporter.SetErrorText(kErrorText);
        exporter.setFileChooser(
            [this](const QString &, const QString &proposed, const QString &filter, QString *selectedFilter) {
                asked << proposed;
                filters << filter;
                // The out-parameter is left untouched when no type is chosen, as when a dialog
                // reports none; the exporter must then decide without it.
                if (!answerType.isEmpty())
                    *selectedFilter = answerType;
                return answer;
            });
        exporter.setMessageSink([this](const QString &m) { messages << m; });
    }

    int exportList(const QString &title = QStringLiteral("用户资料"))
    {
        // Starts at a value unlike the expected outcomes, so that the comparison below fails if
        // Export returns a code without storing it in the reference too.
        int result = 99;
        const int returned = exporter.Export(report::kExportCode, folder, title, result);
        EXPECT_EQ(result, returned);
        return returned;
    }

    QString folder;
    // Declared before the exporter and therefore destroyed after it, since the exporter was given
    // its address.
    QTreeWidget list;
    ListExporter exporter;
    // The path the dialog returns; empty stands for a cancelled dialog.
    QString answer;
    QString answerType; // the file type chosen in the dialog; none when empty
    // These grow over a whole test. One that exports repeatedly and counts messages has to clear
    // them in between.
    QStringList asked, filters, messages;
};

TEST_F(ExportFixture, WritesTheShownColumnsOfTheListToTheChosenCsv)
{
    answer = folder + QStringLiteral("/list.csv");
    EXPECT_EQ(exportList(), ListExporter::Exported);
    // The proposal is the title with .xlsx, although the answer is a CSV file: the suffix of the
    // answer decides the format.
    EXPECT_EQ(asked, QStringList { QDir(folder).filePath(QStringLiteral("用户资料.xlsx")) });
    EXPECT_TRUE(
        filters.value(0).contains(QStringLiteral("*.xlsx")) && filters.value(0).contains(QStringLiteral("*.csv")));
    // The hidden column is absent from headers and rows alike. The codes are guarded although this
    // list's headers carry no field types.
    EXPECT_EQ(parseCsv(readAll(answer).mid(3)),
        (QVector<QStringList> { { QStringLiteral("编号"), QStringLiteral("名称") },
            { QStringLiteral("=\"0001\""), QStringLiteral("张三") },
            { QStringLiteral("=\"0002\""), QStringLiteral("李,四") } }));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(exporter.lastError().isEmpty());
}

TEST_F(ExportFixture, AnUpperCaseSuffixAndANameWithoutOneBothGiveAWorkbook)
{
    answer = folder + QStringLiteral("/LIST.XLSX");
    EXPECT_EQ(exportList(), ListExporter::Exported);
    // Index 2 is the second item, after the header row.
    EXPECT_EQ(
        xlsxreader::readSheet(answer).value(2), (QStringList { QStringLiteral("0002"), QStringLiteral("李,四") }));
    // With neither a suffix nor a chosen type, .xlsx is appended to the answer.
    answer = folder + QStringLiteral("/noext");
    EXPECT_EQ(exportList(), ListExporter::Exported);
    EXPECT_EQ(xlsxreader::readSheet(answer + QStringLiteral(".xlsx")).size(), 3);
}

TEST_F(ExportFixture, ListOrderAsShownAfterSorting)
{
    list.sortItems(0, Qt::DescendingOrder);
    answer = folder + QStringLiteral("/sorted.csv");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    // Sorting downwards puts 0002 first, so it must be the first record after the headers.
    EXPECT_EQ(parseCsv(readAll(answer).mid(3)).value(1).value(0), QStringLiteral("=\"0002\""));
}

TEST_F(ExportFixture, CancelledDialogWritesNothingAndSaysNothing)
{
    answer.clear();
    EXPECT_EQ(exportList(), ListExporter::Cancelled);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// One way an export can fail; reason may stay empty when the message gives none to check.
struct FailCase
{
    const char *name;
    const char *fileName;
    const char *expected;
    const char *reason = ""; // why, as the operator reads it
};

// ExportFixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ExportFailure : public ExportFixture, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(ExportFailure, IsToldInChineseWithTheErrorTextAndReturned)
{
    answer = folder + QString::fromUtf8(GetParam().fileName);
    EXPECT_EQ(exportList(), ListExporter::Failed);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8(GetParam().expected))) << messages[0].toStdString();
    // An empty reason is contained in any text, so the case without one passes here.
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8(GetParam().reason))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(kErrorText));
    EXPECT_EQ(exporter.lastError(), messages[0]);
}

// The first two name a folder that does not exist, which the exporter must report and not create.
// The third has an existing folder, so the suffix alone is what fails.
INSTANTIATE_TEST_SUITE_P(Cases, ExportFailure,
    ::testing::Values(FailCase { "csvMissingFolder", "/没有这个文件夹/a.csv", "无法写入文件", "（文件或文件夹已不存在：" },
        FailCase { "xlsxMissingFolder", "/没有这个文件夹/a.xlsx", "无法写入文件", "（文件或文件夹已不存在：" },
        FailCase { "unknownSuffix", "/a.txt", "不支持的文件类型" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExportFixture, AFolderInPlaceOfTheFileFails)
{
    answer = folder + QStringLiteral("/dir.xlsx");
    // A folder now occupies the very name to be written.
    QDir().mkpath(answer);
    EXPECT_EQ(exportList(), ListExporter::Failed);
    EXPECT_EQ(messages.size(), 1);
}

// A file that a program has open as its data file, whatever it is called, is never written over by an export or a
// printed PDF: it stays the same file with the same bytes. Once nobody has it open it is written over as any file.
TEST_F(ExportFixture, AFileOpenAsADataFileIsNeverWrittenOver)
{
    // The suffixes are the ones exports and prints use, so the name gives no hint that a database
    // is inside.
    for (const QString &name :
        { QStringLiteral("data.xlsx"), QStringLiteral("data.csv"), QStringLiteral("data.pdf") }) {
        const QString path = testsupport::makeTestDataFile(false, name);
        const bool pdf = name.endsWith(QStringLiteral(".pdf"));
        QString why;
        // Tries to write the file by the way its suffix calls for and tells whether that worked,
        // so the same steps serve before and after the database is closed.
        const auto write = [&] {
            if (pdf)
                return report::writePdfFile(
                    path, QStringLiteral("x"),
                    [](QPdfWriter &writer) {
                        QPainter painter(&writer);
                        painter.drawText(100, 100, QStringLiteral("用户资料"));
                        return painter.end();
                    },
                    &why);
            answer = path;
            // Makes the later count of one message refer to this attempt alone.
            messages.clear();
            return exportList() == ListExporter::Exported;
        };
        auto db = engine::Database::open(path, databasePassword());
        // Taken after opening, so changes made by the opening itself are not mistaken for an
        // export's.
        const QByteArray before = readAll(path);
        // Equal bytes would not reveal a file replaced by an identical copy; the identity has to
        // stay the same too.
        const engine::FileIdentity identity = engine::identityOf(path);
        EXPECT_FALSE(write()) << name.toStdString();
        if (!pdf) {
            EXPECT_EQ(messages.size(), 1) << name.toStdString();
        } else {
            EXPECT_EQ(why, report::openAsDataFileText());
        }
        EXPECT_EQ(readAll(path), before) << name.toStdString();
        EXPECT_EQ(engine::identityOf(path), identity) << name.toStdString();
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList { name });
        // The database must be let go before the second attempt, which is expected to succeed.
        db->close();
        db.reset();
        EXPECT_TRUE(write()) << name.toStdString() << messages.join('\n').toStdString();
        EXPECT_NE(readAll(path), before) << name.toStdString();
    }
}

// A file that another workstation has open as its data file (kardu at its login, the checker), whatever it is
// called, is never written over by an export or by a list printed to a PDF file: it stays the same file with the
// same bytes, and the message says why. Once that workstation lets go, the file is written over as any file.
class HeldOutputTest : public ExportFixture, public ::testing::WithParamInterface<testsupport::Holder>
{
protected:
    // The chooser is shared by the whole program and the test's lambda refers to the fixture.
    // Resetting it here also works when an ASSERT leaves the test body early.
    void TearDown() override { ListPrinter::setDefaultFileChooser(nullptr); }
};

TEST_P(HeldOutputTest, AFileOpenElsewhereAsADataFileIsNeverWrittenOverAndTheMessageSaysWhy)
{
    const bool toPdf = QPrinterInfo::availablePrinterNames().isEmpty(); // else the list goes to the printer
    ListPrinter printer;
    printer.SetListView(&list);
    printer.SetLayoutKind(1);
    printer.SetPreview(false);
    printer.SetTitle(QStringLiteral("用户资料"));
    printer.SetHeaderFooter({ QVariant(), QDate(2026, 12, 17), QString() }, { QVariant() });
    // Loading comes after the list, layout and title are set, and PageSetup after loading;
    // PrintOut relies on both.
    ASSERT_TRUE(printer.LoadList());
    printer.PageSetup(true, nullptr, QStringLiteral("用户资料"));
    ListPrinter::setDefaultFileChooser([&](const QString &, const QString &, const QString &) { return answer; });

    const QString held = QStringLiteral("（该文件正被本系统的程序作为数据文件打开）。");
    // The export messages close with the error text given to the exporter. The print message
    // arrives as an exception's description and has no such line.
    const struct
    {
        const char *name;
        QString refused; // the message, %1 the file
    } cases[] = {
        { "data.xlsx", QStringLiteral("导出失败：无法写入文件“%1”") + held + QLatin1Char('\n') + kErrorText },
        { "data.csv", QStringLiteral("导出失败：无法写入文件“%1”") + held + QLatin1Char('\n') + kErrorText },
        { "data.pdf", QStringLiteral("打印失败：不能写入文件“%1”") + held },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool pdf = QByteArray(c.name).endsWith(".pdf");
        if (pdf && !toPdf)
            continue;
        const QString path = testsupport::makeTestDataFile(false, QString::fromLatin1(c.name));
        // What the operator reads; empty when the file was written.
        const auto write = [&] {
            // Both dialogs, the exporter's and the printer's, answer with this member.
            answer = path;
            messages.clear();
            if (!pdf)
                return exportList() == ListExporter::Exported ? QString() : messages.join('\n');
            // The printer reports by throwing while the exporter returns a code and sends a
            // message. Both are turned into one string here, so the loop can compare them alike.
            try {
                printer.PrintOut(1);
            } catch (const report::ComponentError &e) {
                return e.description();
            }
            return QString();
        };
        // Has the file held open by the kind of program under test until finish() is called.
        const auto holder = testsupport::holdOpen(GetParam(), path);
        const QByteArray before = readAll(path);
        const engine::FileIdentity identity = engine::identityOf(path);
        EXPECT_EQ(write(), c.refused.arg(QDir::toNativeSeparators(path)));
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(engine::identityOf(path), identity);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QString::fromLatin1(c.name) });
        // Must end before the second attempt, and its output is shown if it did not end well.
        EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
        EXPECT_EQ(write(), QString());
        EXPECT_NE(readAll(path), before);
    }
}

// Runs the test once for each holder in kOpenHolders, named after it.
INSTANTIATE_TEST_SUITE_P(SecondWorkstation, HeldOutputTest, ::testing::ValuesIn(testsupport::kOpenHolders),
    [](const ::testing::TestParamInfo<testsupport::Holder> &info) { return std::string(info.param.name); });

TEST_F(ExportFixture, NoListOrAWrongCodeFailsWithAMessage)
{
    int result = 0;
    EXPECT_EQ(exporter.Export(1, folder, QStringLiteral("x"), result), ListExporter::Failed);
    EXPECT_EQ(result, ListExporter::Failed);
    // Has a message sink but no list, so the right code alone is not enough.
    ListExporter none;
    none.setMessageSink([this](const QString &m) { messages << m; });
    EXPECT_EQ(none.Export(report::kExportCode, folder, QStringLiteral("x"), result), ListExporter::Failed);
    EXPECT_EQ(messages.size(), 2);
    // The wrong code was refused before the save dialog was reached.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ExportFixture, ProgramWideChooserAndSinkServeNewExporters)
{
    QStringList seen;
    // The answer lies in a missing folder on purpose: the export then fails and the default
    // message sink is used as well as the chooser.
    ListExporter::setDefaultFileChooser([&](const QString &, const QString &proposed, const QString &, QString *) {
        seen << proposed;
        return folder + QStringLiteral("/没有/x.csv");
    });
    ListExporter::setDefaultMessageSink([&](const QString &m) { seen << m; });
    // Gets no chooser or sink of its own, so what arrives in seen came through the program-wide
    // ones.
    ListExporter fresh;
    fresh.SetListView(&list);
    int result = 0;
    EXPECT_EQ(fresh.Export(report::kExportCode, folder, QStringLiteral("a/b:c"), result), ListExporter::Failed);
    // Both lambdas refer to locals of this test, so they are removed before the ASSERT below could
    // leave the body.
    ListExporter::setDefaultFileChooser(nullptr);
    ListExporter::setDefaultMessageSink(nullptr);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QDir(folder).filePath(QStringLiteral("abc.xlsx"))); // no folder or drive taken from a title
    EXPECT_TRUE(seen[1].contains(QStringLiteral("导出失败")));
}

// ---- a list as the list windows fill it: each column's field type kept on the header ----

class TypedExport : public ExportFixture
{
protected:
    void SetUp() override
    {
        // The base fills the list and connects the exporter first; then its rows are dropped and
        // its columns replaced. clear() removes the items but keeps the header.
        ExportFixture::SetUp();
        list.clear();
        const struct
        {
            const char *header;
            int type;
        } columns[] = { { "编号", engine::dbText }, { "名称", engine::dbText }, { "身份证", engine::dbText },
            { "月租", engine::dbDouble }, { "开通日期", engine::dbDate }, { "计费状态", engine::dbBoolean },
            { "备注", engine::dbMemo }, { "当前余额", engine::dbDouble } };
        QStringList headers;
        for (const auto &c : columns)
            headers << QString::fromUtf8(c.header);
        list.setColumnCount(int(headers.size()));
        list.setHeaderLabels(headers);
        // Undoes the base's hiding of column 1, which holds the names here.
        list.setColumnHidden(1, false);
        // The type goes on the header item under FieldTypeRole, one for each column. The cells
        // themselves hold plain text, so this is what separates a number or date column from a
        // text one.
        for (int c = 0; c < int(std::size(columns)); ++c)
            list.headerItem()->setData(c, engine::FieldTypeRole, columns[c].type);
        // Chosen for their edges: an 18-digit ID, one ending in X, one with leading zeros, a date
        // with and without time, empty number and date cells, formula-looking remarks, and a
        // subtotal row with text in the code column.
        const QStringList rows[] = {
            { "0001", "张三", "110101199001011234", "120", "2026-05-01", "计费中", "=SUM(A1:A9)", "-87.5" },
            { "0002", "李四", "11010119900101123X", "88.8", "2026-12-31 08:30:00", "已报停", "+86 专线", "12.5" },
            { "0003", "王五", "000101199001011234", "100", "", "计费中", "@备注", "" },
            { "小计:", "", "", "308.8", "", "", "", "-75" },
        };
        for (const QStringList &row : rows) {
            auto *item = new QTreeWidgetItem(&list);
            for (int c = 0; c < row.size(); ++c)
                item->setText(c, row[c]);
        }
    }
};

TEST_F(TypedExport, AWorkbookHoldsNumbersAsNumbersDatesAsDatesAndTextExactlyAsStored)
{
    if (!xlsxreader::openpyxlAvailable())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    answer = folder + QStringLiteral("/用户.xlsx");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    // Cells are addressed from 1 and row 1 holds the headers, so the first item is in row 2 and
    // the subtotal in row 5.
    const xlsxreader::Sheet sheet = xlsxreader::readWithOpenpyxl(answer);
    ASSERT_TRUE(sheet.read) << sheet.error.toStdString();

    // The header row: bold, frozen above the rows.
    for (int c = 1; c <= 8; ++c)
        EXPECT_TRUE(sheet.at(1, c).bold) << c;
    EXPECT_EQ(sheet.freezePanes, QStringLiteral("A2"));
    // Text stays exactly as stored: leading zeros, 18-digit numbers, formula-looking texts.
    EXPECT_EQ(sheet.at(2, 1).type, QStringLiteral("str"));
    // As a number 0001 would become 1, and an 18-digit ID would lose its last digits, because a
    // spreadsheet keeps about 15.
    EXPECT_EQ(sheet.at(2, 1).value.toString(), QStringLiteral("0001"));
    EXPECT_EQ(sheet.at(2, 3).value.toString(), QStringLiteral("110101199001011234"));
    EXPECT_EQ(sheet.at(4, 3).value.toString(), QStringLiteral("000101199001011234"));
    EXPECT_EQ(sheet.at(2, 7).type, QStringLiteral("str"));
    EXPECT_EQ(sheet.at(2, 7).value.toString(), QStringLiteral("=SUM(A1:A9)"));
    // Booleans as the list shows them.
    EXPECT_EQ(sheet.at(3, 6).value.toString(), QStringLiteral("已报停"));
    // Numbers, the subtotal row's too, are numbers a SUM adds up.
    const double rents[] = { 120, 88.8, 100, 308.8 };
    for (int r = 0; r < 4; ++r) {
        const xlsxreader::Cell cell = sheet.at(r + 2, 4);
        // openpyxl gives whole values such as 120 as int and others such as 88.8 as float; both
        // count as numbers.
        EXPECT_TRUE(cell.type == QStringLiteral("int") || cell.type == QStringLiteral("float")) << r;
        EXPECT_DOUBLE_EQ(cell.value.toDouble(), rents[r]) << r;
    }
    EXPECT_DOUBLE_EQ(sheet.at(2, 8).value.toDouble(), -87.5);
    EXPECT_DOUBLE_EQ(sheet.at(5, 8).value.toDouble(), -75);
    EXPECT_EQ(sheet.at(5, 1).value.toString(), QStringLiteral("小计:"));
    // Dates are dates, shown as yyyy-mm-dd (with the time where the list has one).
    EXPECT_EQ(sheet.at(2, 5).type, QStringLiteral("datetime"));
    EXPECT_EQ(sheet.at(2, 5).value.toString(), QStringLiteral("2026-05-01T00:00:00"));
    EXPECT_EQ(sheet.at(2, 5).format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sheet.at(3, 5).value.toString(), QStringLiteral("2026-12-31T08:30:00"));
    // Only the beginning is fixed, since the format goes on with the time when the cell has one.
    EXPECT_TRUE(sheet.at(3, 5).format.startsWith(QStringLiteral("yyyy-mm-dd"))) << sheet.at(3, 5).format.toStdString();
    // Columns are as wide as their content: the ID column holds 18 digits, the name column is narrower.
    EXPECT_GE(sheet.widths.value(QStringLiteral("C")), 18);
    EXPECT_LT(sheet.widths.value(QStringLiteral("B")), sheet.widths.value(QStringLiteral("C")));
}

TEST_F(TypedExport, ACsvFileTakesItsSuffixFromTheChosenTypeAndGuardsFormulasAndLeadingZeros)
{
    // The name has no suffix, so the type chosen in the dialog has to supply .csv.
    answer = folder + QStringLiteral("/用户");
    answerType = QStringLiteral("CSV 文件（逗号分隔） (*.csv)");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    EXPECT_FALSE(QFile::exists(answer + QStringLiteral(".xlsx")));
    const QByteArray bytes = readAll(answer + QStringLiteral(".csv"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a CSV file, not a workbook";
    const QVector<QStringList> rows = parseCsv(bytes.mid(3));
    ASSERT_EQ(rows.size(), 5);
    // Formula-looking text gets an apostrophe before it; digits that would lose their zeros or last digits come
    // as a text formula; numbers (a negative one too) and dates stand as they are.
    EXPECT_EQ(rows[1], QStringList({ "=\"0001\"", "张三", "=\"110101199001011234\"", "120", "2026-05-01", "计费中",
                           "'=SUM(A1:A9)", "-87.5" }));
    // The ID ending in X is not all digits, so no spreadsheet would turn it into a number and it
    // stands unguarded, unlike the one in the row above.
    EXPECT_EQ(rows[2], QStringList({ "=\"0002\"", "李四", "11010119900101123X", "88.8", "2026-12-31 08:30:00",
                           "已报停", "'+86 专线", "12.5" }));
    EXPECT_EQ(rows[3].value(6), QStringLiteral("'@备注"));
    EXPECT_EQ(rows[4], QStringList({ "小计:", "", "", "308.8", "", "", "", "-75" }));

    // The workbook type, or no type chosen, gives a workbook.
    answerType = QStringLiteral("Excel 工作簿 (*.xlsx)");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    // A workbook is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(readAll(answer + QStringLiteral(".xlsx")).startsWith("PK"));
}

TEST_F(TypedExport, ACellLongerThanAWorkbookHoldsIsCutWithAMarkAndTheExportFinishes)
{
    // 40,005 characters, more than the 32,767 Excel allows in one cell.
    const QString memo = QStringLiteral("很长的备注") + QString(40000, u'备');
    list.topLevelItem(1)->setText(6, memo);
    answer = folder + QStringLiteral("/长.xlsx");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QVector<QStringList> rows = xlsxreader::readSheet(answer);
    ASSERT_EQ(rows.size(), 5);
    const QString cut = rows[2].value(6);
    // The mark counts towards the limit: the kept beginning of the text and the mark together fill
    // it exactly.
    EXPECT_EQ(cut.size(), ListExporter::MaxCellLength);
    EXPECT_TRUE(cut.endsWith(ListExporter::cutMark()));
    EXPECT_TRUE(memo.startsWith(cut.chopped(ListExporter::cutMark().size())));
    EXPECT_EQ(rows[3].value(1), QStringLiteral("王五")) << "the rows after it are written";

    // A CSV file has no such limit and keeps the whole text.
    answer = folder + QStringLiteral("/长.csv");
    ASSERT_EQ(exportList(), ListExporter::Exported);
    // Index 2 is the second item, whose remark was replaced above.
    EXPECT_EQ(parseCsv(readAll(answer).mid(3)).value(2).value(6), memo);
}

} // namespace
