/*
 * Drives the list window and the print module against recording fakes, so no printer or export
 * file is involved. A test fills the table 小计, opens it with ModSql::ShowRecords, then clicks a
 * button of fPView or calls modPrintOut directly, and compares what arrived in fakes.calls.
 * Because the fakes log each call in turn, the expectations fix the order of the calls as well as
 * their arguments. The subtotal tests read the list widget itself instead.
 */
#include "DataFileFixture.h"
#include "ListTestSupport.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "desktop/ListWindow.h"
#include "core/Paths.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"
#include "printing/modPrintOut.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::ScriptedSeams;

namespace {

class ListOutputTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function; the macro makes
        // this one stop too, before dbData is used.
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        installListCommands();
        // The figures in 数量 and 金额 are stored as TEXT and only 余额 is a DOUBLE, so the subtotal has
        // to cope with numbers that arrive as text.
        dbData->execute(QStringLiteral("CREATE TABLE 小计 (编号 TEXT(50), 数量 TEXT(50), 电话 TEXT(50), 金额 TEXT(50), "
                                       "身份证 TEXT(50), 余额 DOUBLE, 备注 TEXT(50), 开关 BOOLEAN)"));
    }
    void TearDown() override
    {
        if (fPView *w = fPView::instance())
            w->close();
        // Closing the window only posts its deletion. No event loop runs here, so the deletion is
        // delivered by hand before the base class takes the database down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }

    // Takes exactly eight values in the column order of the table; a QVariant() stores a Null.
    static void add(const QVariantList &v)
    {
        dbData->execute(QStringLiteral("INSERT INTO 小计 VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), v);
    }

    // Needs an open list window with at least one row: on an empty list the index would be -1 and
    // the item null.
    static QStringList lastRow()
    {
        QTreeWidget *l = fPView::instance()->Lvw;
        QTreeWidgetItem *it = l->topLevelItem(l->topLevelItemCount() - 1);
        QStringList out;
        for (int c = 0; c < l->columnCount(); ++c)
            out << it->text(c);
        return out;
    }

    ScriptedSeams seams;
    // As a member it is built before SetUp and destroyed after TearDown, so the fakes are
    // installed for as long as a window can print.
    listtest::FakeComponents fakes;
};

TEST_F(ListOutputTest, SubtotalSumsTheNumericColumnsExactly)
{
    // Expected sums: 金额 gives 12.50 + 0.1 = 12.6, the empty text and 是 adding nothing; 余额 gives
    // 0.1 + 0.2 + 1000000.05 = 1000000.35, the Null adding nothing. In plain doubles 0.1 + 0.2
    // already carries a stray last digit, which must not show.
    add({ "A1", "3", "6612345", "12.50", "110", 0.1, "x", true });
    add({ "A2", "4", "6612346", "0.1", "111", 0.2, "", false });
    add({ "A3", "5", "6612347", "", "112", 1000000.05, "7", true });
    add({ "A4", "6", "", "是", "113", QVariant(), "8", false });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("欠费用户")));
    fPView::instance()->TongJi();
    // 数量 is the second column and never summed; 电话 and 身份证 never; 备注's first row is no number.
    EXPECT_EQ(lastRow(), QStringList({ "小计:", "", "", "12.6", "", "1000000.35", "", "" }));
}

TEST_F(ListOutputTest, SubtotalLeavesAColumnWithoutASumRatherThanWrapIt)
{
    // 金额 holds figures whose sum no amount can hold; 余额 stays summed.
    add({ "A1", "3", "", "600000000000000", "", 1.5, "", true });
    add({ "A2", "4", "", "600000000000000", "", 2.25, "", false });
    // The first two figures add up to 1200000000000000 and this one has twenty digits. The cell of
    // 金额 must stay empty, while 余额 still gives 1.5 + 2.25 + 0.0 = 3.75.
    add({ "A3", "5", "", "99999999999999999999", "", 0.0, "", false });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("欠费用户")));
    fPView::instance()->TongJi();
    EXPECT_EQ(lastRow(), QStringList({ "小计:", "", "", "", "", "3.75", "", "" }));
}

TEST_F(ListOutputTest, SubtotalOfAnEmptyListIsALoneRow)
{
    add({ "A1", "3", "", "1", "", 1.0, "", true });
    // Lists the full table first, because an empty listing keeps the columns of the one before;
    // the eight cells checked below come from here.
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("小计")));
    ASSERT_TRUE(ModSql::ShowRecords(
        QStringLiteral("SELECT * FROM 小计 WHERE 编号 = ?"), QStringLiteral("空"), { QStringLiteral("none") }));
    fPView *w = fPView::instance();
    w->TongJi();
    ASSERT_EQ(w->Lvw->topLevelItemCount(), 1);
    ASSERT_EQ(lastRow().size(), 8);
    EXPECT_EQ(lastRow().front(), "小计:");
    EXPECT_TRUE(lastRow().mid(1).join(QString()).isEmpty());

    // The next page fill removes it.
    w->doListFill();
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 0);
}

TEST_F(ListOutputTest, PrintAndPreviewTheListWithTheCurrentTitle)
{
    add({ "A1", "3", "", "1", "", 1.0, "", true });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("欠费用户")));
    fPView *w = fPView::instance();
    w->cmdPrV->click();
    EXPECT_EQ(fakes.calls->list, w->Lvw);
    // A preview ends with PageSetup and has no PrintOut. The blank after SetExtraText is the
    // fake's separator, followed by an empty text.
    EXPECT_EQ(fakes.calls->log,
        QStringList({ "SetListView", "SetLayoutKind 1", "SetPreview 1", "SetTitle 欠费用户", "SetExtraText ",
            "SetHeaderFooter", "SetOption 1", "LoadList", "PageSetup 0 欠费用户" }));
    fakes.calls->log.clear();
    w->setStitle(QStringLiteral("新标题"));
    w->cmdPrint->click();
    // Index 3 is the title, after SetListView, SetLayoutKind and SetPreview; from index 7 on come
    // the load and what follows it.
    EXPECT_EQ(fakes.calls->log.mid(3, 1), QStringList({ "SetTitle 新标题" }));
    EXPECT_EQ(fakes.calls->log.mid(7), QStringList({ "LoadList", "PageSetup 0 新标题", "PrintOut 1" }));
    // The fake counts its constructions, so 1 after two clicks means the second print reused the
    // printer of the first.
    EXPECT_EQ(fakes.calls->printers, 1) << "one list printer for the run";
}

TEST_F(ListOutputTest, SelectedRowsGoOutAsATableInListOrder)
{
    add({ "A1", "3", "", "1", "", 1.0, "", true });
    add({ "A2", "4", "", "2", "", 2.0, "", false });
    add({ "A3", "5", "", "3", "", 3.0, "", true });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("欠费用户")));
    fPView *w = fPView::instance();
    w->TongJi();
    w->Lvw->clearSelection();
    // Row 3 is the subtotal that TongJi appended after the three data rows. It is selected before
    // row 0 so that output in the order of selection would fail.
    w->Lvw->topLevelItem(3)->setSelected(true);
    w->Lvw->topLevelItem(0)->setSelected(true);
    w->cmdSet->click();
    EXPECT_EQ(fakes.calls->names, QVariantList({ "编号", "数量", "电话", "金额", "身份证", "余额", "备注", "开关" }));
    // The rows come as one flat list, eight cells each, holding the texts shown: 1.0 as "1" and
    // true as 是. The subtotal has 1 + 2 + 3 = 6 under both 金额 and 余额.
    EXPECT_EQ(fakes.calls->values,
        QVariantList({ "A1", "3", "", "1", "", "1", "", "是", "小计:", "", "", "6", "", "6", "", "" }));
    EXPECT_EQ(fakes.calls->log,
        QStringList({ "SetLayoutKind 1", "SetOption 1", "SetPreview 1", "SetTitle 欠费用户", "SetHeaderFooter",
            "LoadTable", "PageSetup 0 欠费用户" }));

    w->Lvw->clearSelection();
    // Without a selection the column names still go out, with no values, and the print is carried
    // through to PrintOut.
    w->DoSelPrint(false);
    EXPECT_EQ(fakes.calls->names.size(), 8);
    EXPECT_TRUE(fakes.calls->values.isEmpty());
    EXPECT_EQ(fakes.calls->log.back(), "PrintOut 1");
}

TEST_F(ListOutputTest, ExportHandsTheListToAFreshExporter)
{
    add({ "A1", "3", "", "1", "", 1.0, "", true });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("小计"), QStringLiteral("欠费用户")));
    fPView *w = fPView::instance();
    w->CmdToOut->click();
    w->CmdToOut->click();
    // Unlike the printer, an exporter is made for each click.
    EXPECT_EQ(fakes.calls->exporters, 2);
    EXPECT_EQ(fakes.calls->list, w->Lvw);
    EXPECT_EQ(fakes.calls->exportCode, report::kExportCode);
    EXPECT_EQ(fakes.calls->exportFolder, programFolder());
    EXPECT_EQ(fakes.calls->log.mid(0, 3),
        QStringList({ "SetListView", "SetErrorText 如有问题，请与程序开发商联系!", "Export 欠费用户" }));
}

TEST_F(ListOutputTest, HeaderCarriesTheDateOfTheFirstPrintOfTheRun)
{
    QTreeWidget list;
    list.setHeaderLabels({ "a" });
    seams.clock = QDateTime(QDate(2026, 12, 17), QTime(23, 59));
    modPrintOut::PrintList(true, &list, QStringLiteral("t"));
    // The second print falls on the next day but must still carry the 17th, the date of the first.
    // The fake keeps only the last header, so the checks below look at this second call.
    seams.clock = QDateTime(QDate(2026, 12, 18), QTime(8, 0));
    modPrintOut::PrintCollections(true, { "h" }, { "c" }, QStringLiteral("t"), 0);
    ASSERT_EQ(fakes.calls->header.size(), 3);
    EXPECT_TRUE(fakes.calls->header[0].isNull());
    EXPECT_EQ(fakes.calls->header[1].toDate(), QDate(2026, 12, 17));
    EXPECT_EQ(fakes.calls->header[2].toString(), "");
    EXPECT_TRUE(fakes.calls->log.contains("SetLayoutKind 1")) << "kind 0 prints as kind 1";
    EXPECT_FALSE(fakes.calls->log.contains("PrintOut 1")) << "a preview never prints";
}

TEST_F(ListOutputTest, RecordFormPrintsEveryFieldInOrder)
{
    add({ "A1", QVariant(), "", "1", "", 2.5, QVariant(), true });
    RecordsetPtr rs = dbData->openRecordset(QStringLiteral("小计"), engine::RecordsetType::Snapshot);
    modPrintOut::PrintRecord(false, rs.get(), QStringLiteral("用 户 登 记 表"));
    EXPECT_EQ(fakes.calls->names, QVariantList({ "编号", "数量", "电话", "金额", "身份证", "余额", "备注", "开关" }));
    ASSERT_EQ(fakes.calls->values.size(), 8);
    // A Null field is handed over as an empty text, so names and values stay the same length.
    EXPECT_EQ(fakes.calls->values[1], QVariant(QString()));
    EXPECT_EQ(fakes.calls->values[5].toDouble(), 2.5);
    EXPECT_EQ(fakes.calls->values[7].toBool(), true);
    EXPECT_EQ(fakes.calls->log.front(), "SetLayoutKind 5");
    EXPECT_EQ(
        fakes.calls->log.mid(fakes.calls->log.size() - 2), QStringList({ "PageSetup 0 用 户 登 记 表", "PrintOut 1" }));

    fakes.calls->log.clear();
    rs->moveLast();
    // One step past the last record leaves the recordset without a current row.
    rs->moveNext();
    modPrintOut::PrintRecord(true, rs.get(), QStringLiteral("t"));
    EXPECT_TRUE(fakes.calls->log.isEmpty()) << "no current row: no output, no message";
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(ListOutputTest, NothingLoadedMeansNoPageSetupAndAFailureIsReported)
{
    // The fake now reports that nothing was loaded, so LoadTable has to be the last call: neither
    // PageSetup nor PrintOut may follow.
    fakes.calls->loadResult = false;
    modPrintOut::PrintCollections(false, { "h" }, {}, QStringLiteral("t"), 1);
    EXPECT_EQ(fakes.calls->log.back(), "LoadTable");

    fakes.calls->log.clear();
    fakes.calls->throwOnLoad = true;
    // The fake logs the call before it throws. The ComponentError must not leave PrintCollections
    // but turn into one message that starts with the text of the exception.
    modPrintOut::PrintCollections(false, { "h" }, {}, QStringLiteral("t"), 1);
    EXPECT_EQ(fakes.calls->log.back(), "LoadTable");
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.startsWith("打印机出错"));
}

TEST_F(ListOutputTest, OtherLibrariesReachTheModuleThroughTheHooks)
{
    QTreeWidget list;
    list.setHeaderLabels({ "a" });
    // Goes through ListOutput instead of modPrintOut; the same fakes must see the calls.
    ListOutput::PrintList(true, &list, QStringLiteral("用户资料"));
    ListOutput::ExportList(&list, QStringLiteral("输出资料"));
    EXPECT_TRUE(fakes.calls->log.contains("SetTitle 用户资料"));
    EXPECT_TRUE(fakes.calls->log.contains("Export 输出资料"));
}

} // namespace
