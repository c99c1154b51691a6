/*
 * Checks that page settings survive as text and as rows of the PrintSetup table, and that a list
 * printer reads and stores them by title. The text tests need no database: settings go through
 * toText and fromText and are compared. The table tests share one recordset opened in SetUp and
 * check what was stored with SQL run directly on the database. The preview tests follow the whole
 * path: PageSetup loads a title's settings, the preview's QPrinter is changed, and closing the
 * window writes them back.
 */
#include "report/PageSettings.h"
#include "ReportTestData.h"
#include "engine/Recordset.h"
#include "report/ListPreviewWindow.h"
#include "report/ListPrinter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPrinter>
#include <QTreeWidget>
#include <gtest/gtest.h>

using report::PageSettings;

namespace {

TEST(PageSettingsText, RoundTripsOrientationPaperAndMargins)
{
    PageSettings s;
    s.orientation = QPageLayout::Landscape;
    s.pageSize = QPageSize(QPageSize::B5);
    // QMarginsF takes left, top, right, bottom, so 12.5 is the top margin and appears in the text
    // with two decimals as top=12.50. Four different values make a mix-up of sides fail the
    // comparison.
    s.marginsMm = QMarginsF(10, 12.5, 8, 20);
    const QString text = s.toText();
    EXPECT_TRUE(text.contains(QStringLiteral("orientation=landscape")));
    EXPECT_TRUE(text.contains(QStringLiteral("paper=ISOB5")));
    EXPECT_TRUE(text.contains(QStringLiteral("top=12.50")));
    const PageSettings back = PageSettings::fromText(text);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.pageSize.id(), QPageSize::B5);
}

// A custom size has no standard paper id to fall back on, so the text has to carry the dimensions
// themselves. The width is compared within 0.01 mm because it passes through unit conversion and
// text.
TEST(PageSettingsText, CustomPaperKeepsItsSize)
{
    PageSettings s;
    s.pageSize = QPageSize(QSizeF(241, 140), QPageSize::Millimeter);
    const PageSettings back = PageSettings::fromText(s.toText());
    EXPECT_EQ(back, s);
    EXPECT_NEAR(back.pageSize.size(QPageSize::Millimeter).width(), 241, 0.01);
}

// One input text and the three values expected from it; left stands for the margins as a whole.
// The text is UTF-8, since one case holds Chinese characters.
struct TextCase
{
    const char *name;
    const char *text;
    QPageLayout::Orientation orientation;
    QPageSize::PageSizeId paper;
    qreal left;
};

class PageSettingsFromText : public ::testing::TestWithParam<TextCase>
{
};

// A bad entry costs only its own value: fromText gives no error, and whatever it cannot use stays
// at the default of portrait, A4 and a 15 mm left margin.
TEST_P(PageSettingsFromText, KeepsDefaultsForWhatItCannotRead)
{
    const PageSettings s = PageSettings::fromText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(s.orientation, GetParam().orientation);
    EXPECT_EQ(s.pageSize.id(), GetParam().paper);
    EXPECT_DOUBLE_EQ(s.marginsMm.left(), GetParam().left);
}

// Keys and values are matched without regard to case, surrounding blanks or a carriage return. An
// unknown key is skipped while the next line still counts, so left becomes 9. "9,5" is refused
// whole instead of being cut to 9. Margins of 150 + 150 = 300 mm exceed the 210 mm width of A4, so
// left goes back to 15 although the number itself is readable.
INSTANTIATE_TEST_SUITE_P(Cases, PageSettingsFromText,
    ::testing::Values(TextCase { "empty", "", QPageLayout::Portrait, QPageSize::A4, 15 },
        TextCase { "garbage", "乱码\n===\nleft=abc", QPageLayout::Portrait, QPageSize::A4, 15 },
        TextCase { "caseAndBlanks", " Orientation = LANDSCAPE \r\n paper = letter \r\n left = 7 ",
            QPageLayout::Landscape, QPageSize::Letter, 7 },
        TextCase { "unknownKey", "colour=red\nleft=9", QPageLayout::Portrait, QPageSize::A4, 9 },
        TextCase { "commaDecimal", "left=9,5", QPageLayout::Portrait, QPageSize::A4, 15 },
        TextCase { "marginsLeaveNoPage", "left=150\nright=150", QPageLayout::Portrait, QPageSize::A4, 15 },
        TextCase { "negative", "left=-3", QPageLayout::Portrait, QPageSize::A4, 15 }),
    [](const auto &info) { return std::string(info.param.name); });

// Gives each test a fresh data file and a dynaset on PrintSetup that is opened before the test
// adds rows. Members are destroyed in reverse order, so the recordset reference goes before the
// database reference.
class PrintSetupTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = reporttest::openFreshDataFile();
        setups = db->openRecordset(QStringLiteral("PrintSetup"), engine::RecordsetType::Dynaset);
    }
    // Reads by SQL and not through the recordset under test, so it shows what reached the table.
    QString storedSetup(const QString &title)
    {
        return db->scalar(QStringLiteral("SELECT Setup FROM PrintSetup WHERE Title = ?"), { title }).toString();
    }
    int rows() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM PrintSetup")).toInt(); }

    std::shared_ptr<engine::Database> db;
    std::shared_ptr<engine::Recordset> setups;
};

TEST_F(PrintSetupTable, KeepsOneSetupPerTitle)
{
    PageSettings a;
    a.orientation = QPageLayout::Landscape;
    report::savePageSettings(*setups, QStringLiteral("用户资料"), a);
    PageSettings b;
    b.marginsMm = QMarginsF(5, 5, 5, 5);
    report::savePageSettings(*setups, QStringLiteral("收费统计表"), b);
    EXPECT_EQ(rows(), 2);
    PageSettings read;
    ASSERT_TRUE(report::loadPageSettings(*setups, QStringLiteral("用户资料"), &read));
    EXPECT_EQ(read, a);
    // The same variable is reused, so the second load must overwrite the landscape setting and the
    // margins left by the first.
    ASSERT_TRUE(report::loadPageSettings(*setups, QStringLiteral("收费统计表"), &read));
    EXPECT_EQ(read, b);
    EXPECT_FALSE(report::loadPageSettings(*setups, QStringLiteral("没有"), &read));
    EXPECT_EQ(read, b); // untouched

    // Saving again replaces the title's row.
    report::savePageSettings(*setups, QStringLiteral("用户资料"), b);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(storedSetup(QStringLiteral("用户资料")), b.toText());
}

// The recordset was opened while the table was empty, so saving must find the row inserted since
// then. A save relying on the rows known at opening would add a second row for the title.
TEST_F(PrintSetupTable, ARowAddedElsewhereMeanwhileIsUpdatedNotDuplicated)
{
    // Another workstation stores the title after this recordset was opened.
    db->execute(QStringLiteral("INSERT INTO PrintSetup (Title, Setup) VALUES (?, ?)"),
        { QStringLiteral("用户资料"), QStringLiteral("orientation=portrait") });
    PageSettings s;
    s.orientation = QPageLayout::Landscape;
    report::savePageSettings(*setups, QStringLiteral("用户资料"), s);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(storedSetup(QStringLiteral("用户资料")), s.toText());
    // The save must leave no edit or add pending, because the same recordset serves later calls.
    EXPECT_EQ(setups->editMode(), engine::dbEditNone);
}

TEST_F(PrintSetupTable, ThePrinterAppliesTheSetupOfItsTitle)
{
    PageSettings s;
    s.orientation = QPageLayout::Landscape;
    s.marginsMm = QMarginsF(8, 8, 8, 8);
    report::savePageSettings(*setups, QStringLiteral("用户资料"), s);

    report::ListPrinter printer;
    printer.SetLayoutKind(1);
    printer.SetPreview(false);
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("a") }, { QStringLiteral("1") }));
    printer.PageSetup(true, setups, QStringLiteral("用户资料"));
    EXPECT_EQ(printer.pageSettings(), s);
    // A title with no stored row resets the printer to the defaults; the settings of the title
    // before it must not linger.
    printer.PageSetup(true, setups, QStringLiteral("别的标题"));
    EXPECT_EQ(printer.pageSettings(), PageSettings());
    printer.PageSetup(false, setups, QStringLiteral("用户资料")); // without page setups: the default
    EXPECT_EQ(printer.pageSettings(), PageSettings());
    EXPECT_EQ(rows(), 1); // reading never writes
}

TEST_F(PrintSetupTable, APageSetupChangedInThePreviewIsKeptWhenItCloses)
{
    QStringList errors;
    report::ListPrinter printer;
    // The sink captures the list by reference. The list is declared before the printer, so it
    // outlives any message the printer sends while being destroyed.
    printer.setErrorSink([&](const QString &m) { errors << m; });
    printer.SetLayoutKind(1);
    printer.SetPreview(true);
    printer.SetTitle(QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("a") }, { QStringLiteral("1") }));

    // Closed unchanged: nothing stored.
    printer.PageSetup(true, setups, QStringLiteral("用户资料"));
    ASSERT_TRUE(printer.previewWindow());
    printer.previewWindow()->close();
    // No event loop runs in the test, so deferred deletions are delivered by hand. Without this
    // the closed window would still exist when the next preview opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows(), 0);

    // The operator turns the page in the preview's page setup, then closes it.
    printer.PageSetup(true, setups, QStringLiteral("用户资料"));
    QPointer<report::ListPreviewWindow> window = printer.previewWindow();
    ASSERT_TRUE(window);
    // Changing the window's own QPrinter takes the place of the page setup dialog; closing the
    // window then picks the new layout up from there.
    window->printer()->setPageOrientation(QPageLayout::Landscape);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(storedSetup(QStringLiteral("用户资料")).contains(QStringLiteral("orientation=landscape")));
    EXPECT_TRUE(errors.isEmpty());

    // The next preview of that title opens with it.
    printer.PageSetup(true, setups, QStringLiteral("用户资料"));
    EXPECT_EQ(printer.pageSettings().orientation, QPageLayout::Landscape);
    // The loaded settings must also reach the QPrinter of the new window, not just the copy the
    // list printer keeps.
    EXPECT_EQ(printer.previewWindow()->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    printer.previewWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The store happens while the window closes, when no caller is waiting for a result, so the error
// sink is the way a failure becomes known.
TEST_F(PrintSetupTable, AFailedStoreIsToldNotIgnored)
{
    QStringList errors;
    report::ListPrinter printer;
    printer.setErrorSink([&](const QString &m) { errors << m; });
    printer.SetLayoutKind(1);
    printer.SetPreview(true);
    // Headings without data are enough to open a preview.
    ASSERT_TRUE(printer.LoadTable({ QStringLiteral("a") }, {}));
    printer.PageSetup(true, setups, QStringLiteral("用户资料"));
    QPointer<report::ListPreviewWindow> window = printer.previewWindow();
    ASSERT_TRUE(window);
    window->printer()->setPageOrientation(QPageLayout::Landscape);
    // The order matters: the database is closed after PageSetup has read the table and opened the
    // preview, but before the window closes, so that only the store can fail. Exactly one message
    // must come out.
    db->close();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("页面设置")));
}

} // namespace
