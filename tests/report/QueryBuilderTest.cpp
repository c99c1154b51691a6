/*
 * Drives the query builder window as an operator would and checks the SQL it hands over. The
 * fixture opens a window on a source, fills condition rows and accepts or cancels; the builder
 * then raises FindUnload with the full SELECT, its tail and a cancel flag, and the fixture's
 * handler records them. The window goes away after that event unless the handler sets the flag.
 * Deletion is deferred, so tests deliver those events themselves before checking that a window is
 * gone. The last test swaps the factory that creates builders.
 */
#include "report/QueryBuilder.h"
#include "ReportTestData.h"
#include "engine/Recordset.h"
#include "report/ComponentError.h"
#include "report/ReportComponents.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using report::QueryBuilder;
using report::QueryBuilderWindow;

namespace {

// What one FindUnload delivered, together with what the builder could still answer during the
// event. source and windowReadable are read inside the handler because the window may be gone
// afterwards.
struct Unload
{
    QString all, tail, source;
    bool windowReadable = false;
};

// Holds a builder whose events are recorded in unloads, on a fresh database with a stored query of
// three fields.
class BuilderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = reporttest::openFreshDataFile();
        db->createQueryDef(
            QStringLiteral("在网用户"), QStringLiteral("SELECT 编号, 名称, 月租 FROM 用户资料 WHERE 计费状态 = 1"));
        QObject::connect(&builder, &report::AbstractQueryBuilder::FindUnload,
            [this](const QString &all, const QString &tail, bool *cancel) {
                unloads.push_back({ all, tail, builder.CboView(), builder.BuilderWindow() != nullptr });
                // Setting the flag keeps the window open; left alone, it lets the window close.
                if (keepOpen)
                    *cancel = true;
            });
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so a window left open by a test is gone
        // while the builder, the database and the list its handler writes to still exist.
        if (builder.window())
            builder.window()->closeQuietly();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns null if no window came up, which callers assert on. The source is chosen after
    // opening, so the fields offered later are those of this source.
    QueryBuilderWindow *open(const QString &source)
    {
        builder.OpenBuilder(db, nullptr);
        QueryBuilderWindow *w = builder.window();
        if (w)
            w->CboView->setCurrentText(source);
        return w;
    }
    // The row must already have been added with addCondition. The comparison is a QueryCondition
    // value used directly as combo box index, so the box has to list its entries in the order of
    // that enum.
    void setRow(
        QueryBuilderWindow *w, int row, const QString &field, int comparison, const QString &value, int join = 0)
    {
        w->joinBox(row)->setCurrentIndex(join);
        w->fieldBox(row)->setCurrentText(field);
        w->comparisonBox(row)->setCurrentIndex(comparison);
        // The editor is fetched after the field is chosen. The cast gives null for anything but a
        // line edit, so use this helper only with fields that are edited as text.
        qobject_cast<QLineEdit *>(w->valueEdit(row))->setText(value);
    }

    std::shared_ptr<engine::Database> db;
    QueryBuilder builder;
    std::vector<Unload> unloads;
    bool keepOpen = false;
};

TEST_F(BuilderFixture, OffersUserTablesAndStoredQueriesButNotOperatorsOrEngineTables)
{
    // In SQLite, ANALYZE creates tables whose names begin with sqlite_, which gives the filter
    // something to leave out.
    db->execute(QStringLiteral("ANALYZE")); // the engine's own statistics tables
    const QStringList sources = QueryBuilderWindow::sources(*db);
    EXPECT_TRUE(sources.contains(QStringLiteral("用户资料")));
    EXPECT_TRUE(sources.contains(QStringLiteral("收费资料")));
    EXPECT_TRUE(sources.contains(QStringLiteral("在网用户")));
    EXPECT_FALSE(sources.contains(QStringLiteral("SysUser"), Qt::CaseInsensitive));
    for (const QString &s : sources)
        EXPECT_FALSE(s.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) << s.toStdString();
}

TEST_F(BuilderFixture, OpensAWindowThatDoesNotBlockAndAcceptsACaption)
{
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    builder.BuilderWindow()->setWindowTitle(QStringLiteral("创建查询报表"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("创建查询报表"));
    EXPECT_EQ(builder.CboView(), QStringLiteral("用户资料"));
}

// The tail is traced in full. In O'B% the quote is doubled and the percent sign gets a backslash
// so that it matches literally; the outer percent signs make it a "contains" search. The number 30
// stays unquoted, and join index 1 gives OR. The tail starts with a blank, so it can be appended
// straight to the SELECT.
TEST_F(BuilderFixture, AcceptRaisesFindUnloadWithTheQuotedTailWhileTheWindowIsReadable)
{
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    w->addCondition();
    w->addCondition();
    ASSERT_EQ(w->conditionTable->rowCount(), 2);
    // The first row has nothing before it to be joined to.
    EXPECT_FALSE(w->joinBox(0)->isEnabled());
    setRow(w, 0, QStringLiteral("名称"), report::QueryCondition::Contains, QStringLiteral("O'B%"));
    setRow(w, 1, QStringLiteral("月租"), report::QueryCondition::Greater, QStringLiteral("30"), 1);
    ASSERT_TRUE(w->accept());
    // Delivers the deferred deletion; the recorded copies are then checked without the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(unloads.size(), 1u);
    const QString tail = QStringLiteral(" WHERE \"名称\" LIKE '%O''B\\%%' ESCAPE '\\' OR \"月租\" > 30");
    EXPECT_EQ(unloads[0].tail, tail);
    EXPECT_EQ(unloads[0].all, QStringLiteral("SELECT * FROM \"用户资料\"") + tail);
    EXPECT_EQ(unloads[0].source, QStringLiteral("用户资料"));
    EXPECT_TRUE(unloads[0].windowReadable);
    EXPECT_EQ(builder.BuilderWindow(), nullptr); // gone after the event
    // What the caller builds from it runs.
    EXPECT_NO_THROW(db->openRecordset(unloads[0].all, engine::RecordsetType::Snapshot));
}

// The fields come from the stored query's own SELECT, in its order, and not from the table beneath
// it. The query name is also what the caller receives as source.
TEST_F(BuilderFixture, AStoredQueryOffersItsOwnFields)
{
    QueryBuilderWindow *w = open(QStringLiteral("在网用户"));
    ASSERT_NE(w, nullptr);
    w->addCondition();
    QStringList fields;
    for (int i = 0; i < w->fieldBox(0)->count(); ++i)
        fields << w->fieldBox(0)->itemText(i);
    EXPECT_EQ(fields, (QStringList { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("月租") }));
    setRow(w, 0, QStringLiteral("月租"), report::QueryCondition::Equal, QStringLiteral("12.5"));
    ASSERT_TRUE(w->accept());
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_EQ(unloads[0].tail, QStringLiteral(" WHERE \"月租\" = 12.5"));
    EXPECT_EQ(unloads[0].source, QStringLiteral("在网用户"));
}

// The monthly fee is numeric, so "30 OR 1=1" is refused as a value instead of being pasted into
// the SQL. accept() returns false before any event is raised, and the status label names the field
// so the operator can correct it.
TEST_F(BuilderFixture, AValueThatDoesNotFitIsShownAndNothingIsRaised)
{
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    w->addCondition();
    setRow(w, 0, QStringLiteral("月租"), report::QueryCondition::Equal, QStringLiteral("30 OR 1=1"));
    EXPECT_FALSE(w->accept());
    EXPECT_TRUE(unloads.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->statusLabel->text().contains(QStringLiteral("月租")));
}

// Both ways out still raise FindUnload, once each, so a caller always hears that the window is
// done. Empty strings mean nothing was chosen, even though a condition had been filled in.
TEST_F(BuilderFixture, CancelAndTheCloseButtonHandOverNothing)
{
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    w->addCondition();
    setRow(w, 0, QStringLiteral("名称"), report::QueryCondition::Equal, QStringLiteral("张三"));
    w->cancel();
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_TRUE(unloads[0].tail.isEmpty());
    EXPECT_TRUE(unloads[0].all.isEmpty());

    w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    w->close(); // the window's own close button
    ASSERT_EQ(unloads.size(), 2u);
    EXPECT_TRUE(unloads[1].tail.isEmpty());
}

// With no conditions the tail is a single blank, not an empty string. That blank is how a caller
// tells "all records" from a cancelled window, so it must not be trimmed away before the check.
TEST_F(BuilderFixture, ASourceTakenWholeGivesALoneBlank)
{
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->accept());
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_EQ(unloads[0].tail, QStringLiteral(" "));
    EXPECT_EQ(unloads[0].all, QStringLiteral("SELECT * FROM \"用户资料\" "));
}

TEST_F(BuilderFixture, AHandlerMayKeepTheWindowOpen)
{
    keepOpen = true;
    QueryBuilderWindow *w = open(QStringLiteral("用户资料"));
    ASSERT_NE(w, nullptr);
    // The event was raised, but the handler refused the close, so accept() reports false. The
    // second attempt raises it again, which makes two records in all.
    EXPECT_FALSE(w->accept());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(builder.BuilderWindow(), w);
    EXPECT_TRUE(w->isVisible());
    keepOpen = false;
    EXPECT_TRUE(w->accept());
    EXPECT_EQ(unloads.size(), 2u);
}

// Destroying the builder must remove its window without raising FindUnload, since the owner that
// replaced it no longer expects an answer. The QPointer turns null once the window is really
// deleted.
TEST_F(BuilderFixture, AReplacedBuilderTakesItsWindowAlongSilently)
{
    auto replaced = std::make_unique<QueryBuilder>();
    int raised = 0;
    QObject::connect(replaced.get(), &report::AbstractQueryBuilder::FindUnload,
        [&](const QString &, const QString &, bool *) { ++raised; });
    replaced->OpenBuilder(db);
    QPointer<QWidget> window = replaced->BuilderWindow();
    ASSERT_TRUE(window);
    replaced.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(raised, 0);
}

// A closed database and a null pointer are both reported as ComponentError, so callers have one
// type to catch.
TEST_F(BuilderFixture, AClosedDatabaseIsAnError)
{
    db->close();
    EXPECT_THROW(builder.OpenBuilder(db), report::ComponentError);
    EXPECT_THROW(builder.OpenBuilder(nullptr), report::ComponentError);
}

// Callers' tests put fakes in place of the real components.
class FakeBuilder : public report::AbstractQueryBuilder
{
public:
    // Only counts the call; no window appears and FindUnload is not raised by itself.
    void OpenBuilder(const std::shared_ptr<engine::Database> &, QWidget *) override { ++opened; }
    QWidget *BuilderWindow() const override { return nullptr; }
    QString CboView() const override { return QStringLiteral("用户资料"); }
    int opened = 0;
};

// The maker is shared state outside the test, so it has to be reset with nullptr or later tests in
// the same process would get fakes too. The check before the reset is an EXPECT, so the reset is
// reached even when that check fails.
TEST(ReportComponents, MakersHandOutFakesUntilRestored)
{
    report::setQueryBuilderMaker([] { return std::make_unique<FakeBuilder>(); });
    auto fake = report::createQueryBuilder();
    EXPECT_NE(dynamic_cast<FakeBuilder *>(fake.get()), nullptr);
    report::setQueryBuilderMaker(nullptr);
    auto real = report::createQueryBuilder();
    EXPECT_NE(dynamic_cast<QueryBuilder *>(real.get()), nullptr);
    EXPECT_NE(report::createListPrinter(), nullptr);
    EXPECT_NE(report::createListExporter(), nullptr);
    EXPECT_DOUBLE_EQ(report::createFormulaEvaluator()->Evaluate(QStringLiteral("2*3")), 6);
}

} // namespace
