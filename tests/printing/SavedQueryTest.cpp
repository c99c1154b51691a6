#include "DataFileFixture.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListWindow.h"
#include "engine/Recordset.h"
#include "printing/QueryCommands.h"
#include "printing/fQuery.h"
#include "printing/modPrintOut.h"
#include "report/AbstractQueryBuilder.h"
#include "report/ListPrinter.h"
#include "report/ReportComponents.h"

#include <QCoreApplication>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Stands in for the query builder: the test picks the source and raises FindUnload.
class FakeBuilder : public report::AbstractQueryBuilder
{
public:
    static inline FakeBuilder *last = nullptr;
    FakeBuilder() { last = this; }
    ~FakeBuilder() override
    {
        if (last == this)
            last = nullptr;
    }
    void OpenBuilder(const std::shared_ptr<engine::Database> &db, QWidget *) override { opened = db != nullptr; }
    QWidget *BuilderWindow() const override { return const_cast<QWidget *>(&window); }
    QString CboView() const override { return source; }
    void finish(const QString &condition)
    {
        bool cancel = false;
        emit FindUnload(QStringLiteral("SELECT * FROM ") + source + condition, condition, &cancel);
    }

    bool opened = false;
    QString source;
    QWidget window;
};

// Stands in for the general list window.
class FakeList : public AbstractListWindow
{
public:
    QString lastTitle;
    RecordsetPtr shown;
    QWidget host;
    void setStitle(const QString &t) override { lastTitle = t; }
    void doFill(bool, const RecordsetPtr &R) override { shown = R; }
    void doListFill() override { }
    void TongJi() override { }
    RecordsetPtr recordset() const override { return shown; }
    QTreeWidget *listView() const override { return nullptr; }
    QString title() const override { return lastTitle; }
    void showAndFocus() override { }
    QWidget *widget() override { return &host; }
};

QStringList texts(const QTreeWidget *lvw)
{
    QStringList out;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i)
        out << lvw->topLevelItem(i)->text(0);
    return out;
}

QTreeWidgetItem *entry(const QTreeWidget *lvw, const QString &text)
{
    for (int i = 0; i < lvw->topLevelItemCount(); ++i)
        if (lvw->topLevelItem(i)->text(0) == text)
            return lvw->topLevelItem(i);
    return nullptr;
}

} // namespace

class SavedQueryTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        iOpenForms = 0;
        report::setQueryBuilderMaker([] { return std::make_unique<FakeBuilder>(); });
        ListWindow::setProvider([this](bool) -> AbstractListWindow * { return &list; });
        // The column chooser, ticking the fields the test names.
        Commands::set(QStringLiteral("fToList"), [this] {
            ++chooserRuns;
            const auto target = ListWindow::ColumnChooserTargetFor(sListMode);
            chooserMode = sListMode;
            if (target.recordset && target.recordset())
                chooserFields = target.recordset()->fieldNames();
            if (target.doBuildQurey && !selectText.isEmpty())
                target.doBuildQurey(selectText);
            return true;
        });
        dbData->execute("INSERT INTO 用户资料 (编号, 名称, 月租) VALUES ('0001', '张三', 50), ('0002', '李四', 30)");
    }
    void TearDown() override
    {
        delete fQuery::instance();
        report::setQueryBuilderMaker({});
        ListWindow::setProvider({});
        Commands::set(QStringLiteral("fToList"), {});
        Commands::set(QStringLiteral("fQuery"), {});
        DataFileFixture::TearDown();
    }
    fQuery *open()
    {
        fQuery *w = fQuery::Open();
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Builds a query through the builder and the chooser, answering the name box with name.
    void build(fQuery *w, const QString &name, bool accepted = true)
    {
        w->cmdNew->click();
        ASSERT_NE(FakeBuilder::last, nullptr);
        FakeBuilder::last->source = QStringLiteral("用户资料");
        seams.inputs = { { accepted, name } };
        FakeBuilder::last->finish(QStringLiteral(" WHERE 月租 > 40"));
    }

    testsupport::ScriptedSeams seams;
    FakeList list;
    int chooserRuns = 0;
    QString chooserMode;
    QStringList chooserFields;
    QString selectText = QStringLiteral("SELECT 编号, 名称");
};

TEST_F(SavedQueryTest, ListsBusinessTablesThenSavedQueries)
{
    dbData->execute("CREATE TABLE Abc (x TEXT)");
    dbData->createQueryDef(QStringLiteral("ABC查询"), QStringLiteral("SELECT 编号 FROM 用户资料"));
    fQuery *w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查询报表"));
    EXPECT_EQ(iOpenForms, 1);
    const QStringList shown = texts(w->Lvw);
    EXPECT_EQ(shown.last(), QStringLiteral("ABC查询"));
    EXPECT_EQ(fQuery::entryTag(entry(w->Lvw, QStringLiteral("ABC查询"))), QStringLiteral("Q"));
    for (const char *table : { "用户资料", "收费资料", "收费类型", "区域", "上机日志" }) {
        QTreeWidgetItem *e = entry(w->Lvw, QString::fromUtf8(table));
        ASSERT_NE(e, nullptr) << table;
        EXPECT_EQ(fQuery::entryTag(e), QStringLiteral("T"));
    }
    for (const char *table : { "Abc", "SysUser", "System", "PrintSetup" })
        EXPECT_FALSE(shown.contains(QString::fromLatin1(table))) << table;
    EXPECT_FALSE(w->cmdNewTable->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    w->Lvw_ItemClick(entry(w->Lvw, QStringLiteral("ABC查询")));
    EXPECT_TRUE(w->cmdDel->isEnabled());
    w->Lvw_ItemClick(entry(w->Lvw, QStringLiteral("区域")));
    EXPECT_FALSE(w->cmdDel->isEnabled());
    delete w;
    EXPECT_EQ(iOpenForms, 0);
}

TEST_F(SavedQueryTest, CreateRunAndDeleteAQueryWhoseNameHoldsQuotes)
{
    fQuery *w = open();
    const QString name = QStringLiteral("张's \"月租\" 查询");
    build(w, name);
    EXPECT_TRUE(FakeBuilder::last->opened);
    EXPECT_EQ(FakeBuilder::last->window.windowTitle(), QStringLiteral("创建查询报表"));
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(chooserMode, QStringLiteral("IsQuery"));
    EXPECT_TRUE(chooserFields.contains(QStringLiteral("月租")));
    ASSERT_EQ(seams.inputRequests.size(), 1);
    EXPECT_EQ(seams.inputRequests[0].prompt, QStringLiteral("输入查询的名字:"));
    EXPECT_EQ(seams.inputRequests[0].title, QStringLiteral("查询来自于用户资料"));
    ASSERT_TRUE(dbData->queryNames().contains(name));
    QTreeWidgetItem *e = entry(w->Lvw, name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(w->pLastItem, e);
    EXPECT_EQ(fQuery::entryTag(e), QStringLiteral("Q"));

    // Run: the saved fields of the rows the condition keeps.
    w->Lvw->setCurrentItem(e);
    w->cmdRun->click();
    ASSERT_TRUE(list.shown);
    EXPECT_EQ(list.lastTitle, name);
    EXPECT_EQ(list.shown->fieldNames(), (QStringList { "编号", "名称" }));
    ASSERT_EQ(list.shown->recordCount(), 1);
    EXPECT_EQ(list.shown->value(0).toString(), QStringLiteral("0001"));
    EXPECT_EQ(bHideField.size(), 3);

    // Delete it: asked with the exclamation icon.
    w->Lvw->clearSelection();
    e->setSelected(true);
    w->Lvw_ItemClick(e);
    seams.answers = { Seams::Yes };
    w->cmdDel->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("真的删除查询 '") + name + QStringLiteral("'"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_FALSE(dbData->queryNames().contains(name));
    EXPECT_EQ(entry(w->Lvw, name), nullptr);
    EXPECT_FALSE(w->cmdDel->isEnabled());
}

TEST_F(SavedQueryTest, AQueryNamedLikeSqlIsViewedByItsNameOnly)
{
    fQuery *w = open();
    for (const QString &name : { QStringLiteral("SELECT * FROM SysUser"), QStringLiteral("Select用户"),
             QStringLiteral(" select 编号 from 用户资料 ") }) {
        SCOPED_TRACE(name.toStdString());
        list.shown.reset();
        build(w, name);
        QTreeWidgetItem *e = entry(w->Lvw, name);
        ASSERT_NE(e, nullptr);
        w->Lvw->setCurrentItem(e);
        w->cmdRun->click();
        ASSERT_TRUE(list.shown) << seams.prompts().join("|").toStdString();
        EXPECT_EQ(list.shown->fieldNames(), (QStringList { "编号", "名称" })) << "the saved query, not the name as SQL";
        ASSERT_EQ(list.shown->recordCount(), 1);
        EXPECT_EQ(list.shown->value(0).toString(), QStringLiteral("0001"));
    }
    // The engine is told which it gets.
    EXPECT_THROW(dbData->openRecordset(engine::SourceKind::Name, QStringLiteral("SELECT * FROM SysUser WHERE 0 = 1")),
        engine::EngineError);
    EXPECT_EQ(dbData
                  ->openRecordset(engine::SourceKind::Sql,
                      QStringLiteral("select 名称 from 用户资料 where 编号 = '0002'"), engine::RecordsetType::Snapshot)
                  ->value(0)
                  .toString(),
        QStringLiteral("李四"));
}

TEST_F(SavedQueryTest, NothingIsSavedWithoutConditionOrName)
{
    fQuery *w = open();
    const int entries = w->Lvw->topLevelItemCount();
    w->cmdNew->click();
    FakeBuilder::last->source = QStringLiteral("用户资料");
    FakeBuilder::last->finish(QString());
    EXPECT_EQ(chooserRuns, 0);

    build(w, QString(), false); // Cancel in the name box
    build(w, QString(), true); // an empty name
    EXPECT_EQ(chooserRuns, 2);
    EXPECT_TRUE(dbData->queryNames().isEmpty());
    EXPECT_EQ(w->Lvw->topLevelItemCount(), entries);
}

TEST_F(SavedQueryTest, TakenNameIsReportedAndAddsNoEntry)
{
    fQuery *w = open();
    build(w, QStringLiteral("月租查询"));
    const int entries = w->Lvw->topLevelItemCount();
    seams.messages.clear();
    build(w, QStringLiteral("月租查询"));
    EXPECT_EQ(seams.messages.size(), 1); // the error reporter
    EXPECT_EQ(w->Lvw->topLevelItemCount(), entries);
    // A table's name is taken too.
    build(w, QStringLiteral("区域"));
    EXPECT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(w->Lvw->topLevelItemCount(), entries);
}

TEST_F(SavedQueryTest, LongNameIsStoredWholeAndItsShortEntryStillFindsIt)
{
    fQuery *w = open();
    const QString name = QString(45, QChar(0x67E5)); // 45 x 查
    build(w, name);
    ASSERT_TRUE(dbData->queryNames().contains(name));
    QTreeWidgetItem *e = w->pLastItem;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(0), name.left(40));
    w->Lvw->setCurrentItem(e);
    w->cmdRun->click();
    ASSERT_TRUE(list.shown);
    EXPECT_EQ(list.shown->recordCount(), 1);
}

TEST_F(SavedQueryTest, SeveralSelectedQueriesAreConfirmedFromTheBottomUpAndTablesPassedOver)
{
    dbData->createQueryDef(QStringLiteral("查一"), QStringLiteral("SELECT 编号 FROM 用户资料"));
    dbData->createQueryDef(QStringLiteral("查二"), QStringLiteral("SELECT 名称 FROM 用户资料"));
    fQuery *w = open();
    for (const char *name : { "查一", "查二", "区域" })
        entry(w->Lvw, QString::fromUtf8(name))->setSelected(true);
    w->Lvw_ItemClick(entry(w->Lvw, QStringLiteral("查一")));
    seams.answers = { Seams::Yes, Seams::No };
    w->cmdDel->click();
    ASSERT_EQ(seams.messages.size(), 2);
    // Query names are listed in name order: 查一 before 查二, so 查二 is asked first.
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("真的删除查询 '查二'"));
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("真的删除查询 '查一'"));
    EXPECT_EQ(dbData->queryNames(), QStringList { "查一" });
    EXPECT_NE(entry(w->Lvw, QStringLiteral("查一")), nullptr);
    EXPECT_EQ(entry(w->Lvw, QStringLiteral("查二")), nullptr);
    EXPECT_NE(entry(w->Lvw, QStringLiteral("区域")), nullptr);
}

TEST_F(SavedQueryTest, QueryGoneMeanwhileIsReportedWhenViewedAndKeptWhenDeleted)
{
    dbData->createQueryDef(QStringLiteral("旧查询"), QStringLiteral("SELECT 编号 FROM 用户资料"));
    fQuery *w = open();
    dbData->deleteQueryDef(QStringLiteral("旧查询"));
    QTreeWidgetItem *e = entry(w->Lvw, QStringLiteral("旧查询"));
    w->Lvw->setCurrentItem(e);
    w->cmdRun->click();
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_FALSE(list.shown);

    w->Lvw->clearSelection();
    e->setSelected(true);
    w->Lvw_ItemClick(e);
    seams.answers = { Seams::Yes };
    w->cmdDel->click();
    EXPECT_NE(entry(w->Lvw, QStringLiteral("旧查询")), nullptr);
    EXPECT_EQ(seams.messages.size(), 2); // the question only
}

TEST_F(SavedQueryTest, RunWithoutSelectionIsReported)
{
    fQuery *w = open();
    w->Lvw->setCurrentItem(nullptr);
    w->cmdRun->click();
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_FALSE(list.shown);
}

TEST_F(SavedQueryTest, CommandOpensOneWindowAndActivationMakesItsListCurrent)
{
    installQueryCommands();
    ASSERT_TRUE(Commands::run(QStringLiteral("fQuery")));
    ASSERT_TRUE(Commands::run(QStringLiteral("fQuery")));
    EXPECT_EQ(iOpenForms, 1);
    fQuery *w = fQuery::instance();
    w->Form_Activate();
    EXPECT_EQ(pCurList, w->Lvw);
}

TEST_F(SavedQueryTest, ThePrintedListIsHeadedByItsOwnHeading)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    fQuery *w = open();
    const QString pdf = testsupport::newTempDir() + QStringLiteral("/queries.pdf");
    modPrintOut::ResetForNewRun();
    report::ListPrinter::setDefaultFileChooser([&](const QString &, const QString &, const QString &) { return pdf; });
    w->cmdPrint->click();
    report::ListPrinter::setDefaultFileChooser(nullptr);
    modPrintOut::ResetForNewRun();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();

    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        lines << line.trimmed();
    EXPECT_TRUE(lines.contains(QStringLiteral("数据报表"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("用户资料")));
    EXPECT_FALSE(lines.contains(QStringLiteral("1"))) << "no column heading of Qt's own";
}
