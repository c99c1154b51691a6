/*
 * Drives the dictionary windows and the fee-type window as an operator would, and compares the
 * messages shown, the list in the window and the rows in the data file. Answers to questions and
 * prompts are queued in seams before the click that needs them, and the requests made are read
 * back from it afterwards. Messages pile up there, so a test clears them before a step whose
 * messages it counts. Changes by another workstation are played with otherStationRuns between the
 * moment a window reads the file and the moment a button acts on it. The fee-type tests reuse the
 * same fixture and add helpers that fill the boxes and read a stored row back.
 */
#include "DesktopTestSupport.h"
#include "SubscriberFixture.h"
#include "desktop/Commands.h"
#include "subscribers/DictionaryCommands.h"
#include "subscribers/DictionaryWindow.h"
#include "subscribers/KeyText.h"
#include "subscribers/fSFLX.h"

#include "desktop/AmountBox.h"
#include "core/Money.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>

namespace {

// Keeps the display order and repeated entries, so a comparison with this list also checks order
// and twins.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Needs no shown window, because no mouse event is sent. Row -1 leaves no current entry; a name
// that row() does not find also arrives here as -1 and clears the choice.
void select(QListWidget *list, int row)
{
    list->setCurrentRow(row);
}

// A click on the entry of the list, in a window shown.
void clickEntry(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(item);
    // visualItemRect is in viewport coordinates: for an entry scrolled out of view its centre
    // would lie outside the viewport and the click would miss it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    ASSERT_EQ(list->currentRow(), row);
}

// What the operator types over a box's value, as an input method commits it.
void retype(QLineEdit *box, const QString &text)
{
    // Selects the old value so that the committed text replaces it; otherwise the text would be
    // inserted beside it and the comparison below would fail.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    testsupport::commitText(box, text);
    ASSERT_EQ(box->text(), text);
}

// Leaves the adding state of the fee-type window without saving.
void ClosePendingAdd(fSFLX *w)
{
    // The adding state goes with the caption on cmdAdd: once the caption is back, the next click
    // on it starts a new addition instead of confirming the old one. The other two buttons are
    // enabled by hand because the state had locked them.
    w->cmdAdd->setText(QStringLiteral("增加 &A"));
    w->cmdEdit->setEnabled(true);
    w->cmdDelete->setEnabled(true);
}

} // namespace

// Fixture for one window at a time. load() or the test itself puts the window into the member
// window, and TearDown deletes whatever is still there. Tests that open windows in a loop delete
// or close one before they open the next.
class DictionaryTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        // The count of open forms is global and outlives a test. Starting at 0 makes the later
        // checks for 1 or 2 speak of this test's windows alone.
        iOpenForms = 0;
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so it is destroyed while what the
        // base set up still stands. If the test has already deleted it, the QPointer is null and
        // the delete does nothing.
        delete window;
        SubscriberFixture::TearDown();
    }
    // Returns one field of a whole table without sorting, so the order is the one in which the
    // engine hands out the rows. Table and field names cannot be bound as SQL parameters, which is
    // why they are quoted as identifiers and put into the text.
    QStringList rows(const QString &table, const QString &field)
    {
        QStringList out;
        auto rs = dbData->openRecordset(
            QStringLiteral("SELECT %1 FROM %2").arg(engine::quoteIdentifier(field), engine::quoteIdentifier(table)),
            engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }
    // Stores the window before Form_Load runs, so that TearDown deletes it even when loading
    // fails. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    template<typename W> W *load()
    {
        auto *w = new W;
        window = w;
        EXPECT_TRUE(w->Form_Load());
        return w;
    }

    testsupport::ScriptedSeams seams;
    // Holds the last window opened and becomes null by itself when that window is destroyed.
    // Loading a second one while the first still lives would drop the first from the cleanup.
    QPointer<QWidget> window;
};

// One kind of dictionary window with the table and field behind it. The texts are UTF-8 literals
// and are converted with fromUtf8 where they are used; make builds the window when its case runs,
// not when the table of cases is set up.
struct DictionaryCase
{
    const char *name;
    std::function<DictionaryWindow *()> make;
    const char *table;
    const char *field;
    const char *prompt;
    const char *question; // with %1 for the value
};

// Takes every kind of window through load, add and delete with the same steps, so a kind wired to
// the wrong table, field or text fails under its own name. For 销售人员 the field is Name, while the
// other two tables have a field named like the table.
TEST_F(DictionaryTest, EachWindowAddsAndDeletesWithItsOwnTexts)
{
    const QList<DictionaryCase> cases = {
        { "用户区域", [] { return new fQiYi; }, "区域", "区域", "请输入区域名称:", "真的删除区域 '%1'吗?" },
        { "用户类型", [] { return new fYHLX; }, "用户类型", "用户类型", "请输入用户类型:", "真的删除类型 '%1'吗?" },
        { "销售人员", [] { return new fAZRY; }, "销售人员", "Name", "请输入销售人员:", "真的删除人员 '%1'吗?" },
    };
    for (const DictionaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table), field = QString::fromUtf8(c.field);
        // The NULL sits between the two values, so the table has three rows and the list two: a
        // list position is not a row position in the file.
        dbData->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('甲'), (NULL), ('乙')")
                            .arg(engine::quoteIdentifier(table), engine::quoteIdentifier(field)));
        // Built here rather than with load(), because the kind is known only at run time; the test
        // then asserts Form_Load itself.
        DictionaryWindow *w = c.make();
        window = w;
        ASSERT_TRUE(w->Form_Load());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.name));
        // By the end of Form_Load the window has counted itself; deleting it at the end of the
        // pass must bring the count back to 0.
        EXPECT_EQ(iOpenForms, 1);
        // Null values are not offered.
        EXPECT_EQ(entries(w->Lst), (QStringList { "甲", "乙" }));
        EXPECT_FALSE(w->cmdDelete->isEnabled());

        // The apostrophe would end an SQL string literal early if the value were pasted into a
        // statement as it is, so both the add and the delete are tried with it.
        seams.inputs = { { true, QStringLiteral("O'Brien") } };
        w->cmdAdd->click();
        ASSERT_EQ(seams.inputRequests.size(), 1);
        EXPECT_EQ(seams.inputRequests.last().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(entries(w->Lst), (QStringList { "甲", "乙", "O'Brien" }));
        EXPECT_TRUE(rows(table, field).contains(QStringLiteral("O'Brien")));

        // A value with a quote is found and removed like any other.
        select(w->Lst, 2);
        EXPECT_TRUE(w->cmdDelete->isEnabled());
        // The answer must be queued before the click, because the question is asked and answered
        // inside click().
        seams.answers = { Seams::Yes };
        w->cmdDelete->click();
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages.last().prompt, QString::fromUtf8(c.question).arg(QStringLiteral("O'Brien")));
        EXPECT_EQ(seams.messages.last().icon, Seams::Question);
        EXPECT_EQ(seams.messages.last().buttons, Seams::YesNo);
        EXPECT_EQ(entries(w->Lst), (QStringList { "甲", "乙" }));
        EXPECT_FALSE(rows(table, field).contains(QStringLiteral("O'Brien")));
        // Removing the entry leaves no choice behind, so a second click cannot delete a neighbour
        // by accident.
        EXPECT_FALSE(w->cmdDelete->isEnabled());

        // Deleted inside the loop so that the count is checked for this kind, and the next kind
        // starts again from 0.
        delete w;
        EXPECT_EQ(iOpenForms, 0);
        // Both logs are emptied because the next pass expects exactly one prompt and one question.
        seams.messages.clear();
        seams.inputRequests.clear();
    }
}

// The longest value that fits is added with blanks around it. For 用户类型 that is 35 characters typed
// as 38 (a space and a tab before, a full-width blank after), so it can pass a limit of 35 only if
// the blanks go before the length is measured.
TEST_F(DictionaryTest, AValueMustFitEveryFieldItIsCopiedToAndLosesItsBlanks)
{
    struct Case
    {
        const char *name;
        std::function<DictionaryWindow *()> make;
        const char *table;
        const char *field;
        int limit; // the narrowest field the value is stored in
    };
    const Case cases[] = {
        // 工程申请.用户类型 and 新用户类型 hold 35 characters, the dictionary and 用户资料 50.
        { "subscriber type", [this] { return load<fYHLX>(); }, "用户类型", "用户类型", 35 },
        { "area", [this] { return load<fQiYi>(); }, "区域", "区域", 50 },
        { "sales person", [this] { return load<fAZRY>(); }, "销售人员", "Name", 50 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DictionaryWindow *w = c.make();
        EXPECT_EQ(w->valueLimit(), c.limit);
        // One character over the limit, for example 36 where 35 fit, so the refusal is tested at
        // the very edge and the message must name both numbers.
        const QString tooLong(c.limit + 1, QChar(0x578B));
        const QString fits(c.limit, QChar(0x578B));
        seams.messages.clear();
        // Two answers for two clicks, taken in order: the first click gets the value that is too
        // long, the second the one that fits.
        seams.inputs = { { true, tooLong }, { true, QStringLiteral(" \t") + fits + QStringLiteral("\u3000") } };
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages[0].prompt,
            QStringLiteral("“%1”的内容太长：最多只能有 %2 个字，现在有 %3 个字！")
                .arg(w->kind().caption)
                .arg(c.limit)
                .arg(c.limit + 1));
        // The first click must leave the table empty; the exact comparison after the second click
        // then also shows that the blanks were not stored.
        EXPECT_TRUE(rows(QString::fromUtf8(c.table), QString::fromUtf8(c.field)).isEmpty());
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        EXPECT_EQ(rows(QString::fromUtf8(c.table), QString::fromUtf8(c.field)), QStringList { fits });
        EXPECT_EQ(entries(w->Lst), QStringList { fits });
        // The next pass loads another window into the same member, which would no longer delete
        // this one.
        delete w;
    }
}

TEST_F(DictionaryTest, EmptyOrCancelledAnswerAddsNothing)
{
    fQiYi *w = load<fQiYi>();
    // The first member says whether the prompt was confirmed, the second what was typed: one
    // confirmed with nothing in it, then one cancelled. Each click takes one answer.
    seams.inputs = { { true, QString() }, { false, QString() } };
    w->cmdAdd->click();
    w->cmdAdd->click();
    EXPECT_EQ(w->Lst->count(), 0);
    EXPECT_EQ(countAll(QStringLiteral("区域")), 0);
}

TEST_F(DictionaryTest, DeclinedDeletionKeepsTheArea)
{
    dbData->execute("INSERT INTO 区域 (区域) VALUES ('东区')");
    fQiYi *w = load<fQiYi>();
    select(w->Lst, 0);
    seams.answers = { Seams::No };
    w->cmdDelete->click();
    EXPECT_EQ(entries(w->Lst), QStringList { "东区" });
    EXPECT_EQ(countAll(QStringLiteral("区域")), 1);
    // The command ended at No: the button stays as the selection left it.
    EXPECT_TRUE(w->cmdDelete->isEnabled());
}

// The list and the file lose different twins. From 家庭, 单位, 家庭 the list drops its third entry and
// the file its first row, so the two end up with the same values in a different order.
TEST_F(DictionaryTest, DeletingATypeRemovesExactlyItsRowAndLeavesSubscribersAlone)
{
    dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES ('家庭'), ('单位'), ('家庭')");
    addSubscriber(QStringLiteral("0001"), QStringLiteral("张三")); // type 家庭
    fYHLX *w = load<fYHLX>();
    select(w->Lst, 2); // the second 家庭
    seams.answers = { Seams::Yes };
    w->cmdDelete->click();
    // The first matching row goes, with the selected entry.
    EXPECT_EQ(entries(w->Lst), (QStringList { "家庭", "单位" }));
    EXPECT_EQ(rows(QStringLiteral("用户类型"), QStringLiteral("用户类型")), (QStringList { "单位", "家庭" }));
    // The subscriber's own row still holds the type as text, although a row of the same type was
    // deleted from the dictionary.
    EXPECT_EQ(dbData->scalar("SELECT 用户类型 FROM 用户资料 WHERE 编号 = '0001'").toString(), QStringLiteral("家庭"));
}

// An older file may hold values that differ only in letter case. The delete takes the value chosen, written as it is
// chosen, never its twin; one renamed elsewhere only in letter case is no longer there, and that is said.
TEST_F(DictionaryTest, ADeleteTakesTheValueAsWrittenNeverItsLetterCaseTwin)
{
    struct Case
    {
        const char *chosen;
        const char *otherStation; // run after the list was filled, or none
        QStringList fileAfter; // in row order
        QStringList listAfter;
        // True when a second message is expected after the question, the one that tells the
        // operator nothing was deleted.
        bool said;
    };
    // The first three cases delete each spelling in turn while its two twins stand beside it. In
    // the last, COLLATE BINARY confines the other station's change to the row spelled vip, so VIP
    // and Vip keep their spelling; the delete of vip must then take none of the three.
    const Case cases[] = {
        { "vip", nullptr, { "家庭", "VIP", "Vip" }, { "家庭", "VIP", "Vip" }, false },
        { "VIP", nullptr, { "家庭", "vip", "Vip" }, { "家庭", "vip", "Vip" }, false },
        { "Vip", nullptr, { "家庭", "VIP", "vip" }, { "家庭", "VIP", "vip" }, false },
        { "vip", "UPDATE 用户类型 SET 用户类型 = 'VIp' WHERE 用户类型 = 'vip' COLLATE BINARY",
            { "家庭", "VIP", "VIp", "Vip" }, { "家庭", "VIP", "VIp", "Vip" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        // All passes share one data file, so the table is emptied and refilled to give each case
        // the same four rows in the same order.
        dbData->execute("DELETE FROM 用户类型");
        dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES ('家庭'), ('VIP'), ('vip'), ('Vip')");
        fYHLX *w = load<fYHLX>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Runs after the list was filled, so the list still offers vip while the file already
        // holds VIp.
        if (c.otherStation)
            otherStationRuns(QString::fromUtf8(c.otherStation));
        // MatchExactly tells upper from lower case. A match that ignored case would find all three
        // spellings, and the test could click the wrong one.
        const QList<QListWidgetItem *> found = w->Lst->findItems(QString::fromUtf8(c.chosen), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, w->Lst->row(found.first())));
        ASSERT_TRUE(w->cmdDelete->isEnabled());
        seams.messages.clear();
        // Yes answers the question and Ok the notice that may follow. Cases without a notice leave
        // the second answer over, and this assignment replaces it in the next pass.
        seams.answers = { Seams::Yes, Seams::Ok };
        QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
        ASSERT_EQ(seams.messages.size(), c.said ? 2 : 1);
        EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("真的删除类型 '%1'吗?").arg(QString::fromUtf8(c.chosen)));
        if (c.said) {
            EXPECT_EQ(seams.messages[1].prompt,
                QStringLiteral("类型 '%1' 已不存在（可能已被其他工作站删除或修改），没有删除任何记录。列表已刷新。")
                    .arg(QString::fromUtf8(c.chosen)));
        }
        EXPECT_EQ(rows(QStringLiteral("用户类型"), QStringLiteral("用户类型")), c.fileAfter);
        EXPECT_EQ(entries(w->Lst), c.listAfter) << "the list shows the file";
        delete w;
    }
}

TEST_F(DictionaryTest, TwinValuesLoseTheirFirstRowAndTheSelectedEntry)
{
    dbData->execute("INSERT INTO 区域 (区域) VALUES ('甲'), ('乙'), ('甲')");
    // Remembers the row id of the second 甲. Two equal values cannot be told apart by their text,
    // so the surviving row is recognised by this id at the end.
    const QVariant secondTwin = dbData->scalar("SELECT MAX(rowid) FROM 区域 WHERE 区域 = '甲'");
    auto *w = load<fQiYi>();
    ASSERT_EQ(entries(w->Lst), (QStringList { "甲", "乙", "甲" }));
    select(w->Lst, 2);
    seams.answers = { Seams::Yes };
    w->cmdDelete->click();
    EXPECT_EQ(entries(w->Lst), (QStringList { "甲", "乙" }));
    // Exactly one 甲 must be left before its row id is read, so that the comparison below can mean
    // only that row. Being the second twin, it proves the first row was deleted although the last
    // entry was chosen.
    EXPECT_EQ(dbData->scalar("SELECT COUNT(*) FROM 区域 WHERE 区域 = '甲'").toInt(), 1);
    EXPECT_EQ(dbData->scalar("SELECT rowid FROM 区域 WHERE 区域 = '甲'"), secondTwin);
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

// Another workstation removed or changed the value after the list was filled: the delete finds no row, says so,
// deletes nothing else and shows the list as the file holds it now. A value removed and added again is deleted.
TEST_F(DictionaryTest, ADeleteOfAValueAnotherStationRemovedOrChangedSaysSoAndShowsTheFile)
{
    struct Case
    {
        const char *what;
        const char *otherStation;
        QStringList listAfter;
        QStringList fileAfter;
        bool said;
    };
    // In the third case 王五 comes back as a new row after 赵六, with a row id of its own. The delete
    // still succeeds without a notice, because it looks for the value and not for the row that was
    // read when the list was filled.
    const Case cases[] = {
        { "removed", "DELETE FROM 销售人员 WHERE Name = '王五'", { "赵六" }, { "赵六" }, true },
        { "renamed", "UPDATE 销售人员 SET Name = '王五五' WHERE Name = '王五'", { "王五五", "赵六" },
            { "王五五", "赵六" }, true },
        { "removed and added again",
            "DELETE FROM 销售人员 WHERE Name = '王五'; INSERT INTO 销售人员 (Name) VALUES ('王五')", { "赵六" },
            { "赵六" }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dbData->execute("DELETE FROM 销售人员");
        dbData->execute("INSERT INTO 销售人员 (Name) VALUES ('王五'), ('赵六')");
        fAZRY *w = load<fAZRY>();
        otherStationRuns(QString::fromUtf8(c.otherStation));
        select(w->Lst, 0);
        // The open list does not follow the other station by itself. It must still offer 王五 here,
        // or the delete would not be tried on a value that is out of date.
        ASSERT_EQ(w->Lst->currentItem()->text(), "王五");
        seams.messages.clear();
        seams.answers = { Seams::Yes, Seams::Ok };
        QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
        if (c.said) {
            ASSERT_EQ(seams.messages.size(), 2);
            EXPECT_EQ(seams.messages[1].prompt,
                "人员 '王五' 已不存在（可能已被其他工作站删除或修改），没有删除任何记录。列表已刷新。");
            EXPECT_EQ(seams.messages[1].icon, Seams::Exclamation);
        } else {
            EXPECT_EQ(seams.messages.size(), 1) << "only the question";
        }
        EXPECT_EQ(entries(w->Lst), c.listAfter);
        QStringList file = rows(QStringLiteral("销售人员"), QStringLiteral("Name"));
        // Sorted so that the comparison does not depend on the order in which the table returns
        // its rows.
        file.sort();
        EXPECT_EQ(file, c.fileAfter);
        // Holds in all three cases: whether the entry was removed or the list was read again,
        // nothing is chosen afterwards.
        EXPECT_FALSE(w->cmdDelete->isEnabled());
        delete w;
    }
}

// A value the list already holds, as it reads (blanks of any kind around it, full-width forms, letter case), is
// refused as a twin and changes nothing, also in older files that hold values with blanks around them and also
// when another workstation added it after the list was filled; the list then shows it, selected.
TEST_F(DictionaryTest, AValueTheListHoldsInAnyFormIsRefused)
{
    const QString refused = QStringLiteral("重复的记录,请检查原因!"); // what the error reporter says to 3022
    const QList<DictionaryCase> windows = {
        { "用户区域", [] { return new fQiYi; }, "区域", "区域", "", "" },
        { "用户类型", [] { return new fYHLX; }, "用户类型", "用户类型", "", "" },
        { "销售人员", [] { return new fAZRY; }, "销售人员", "Name", "", "" },
    };
    // typed is what the operator enters, held is the spelling already in the list that must end up
    // selected, with its own blanks and letter case.
    struct Twin
    {
        const char *typed;
        const char *held;
    };
    // The comparison has to work from both sides: a plain 旧区 meets a stored value with blanks
    // around it, and ｏｌｄ meets one that differs in width, in letter case and in blanks at once.
    const Twin twins[] = {
        { "个人", "个人" }, { " 个人 ", "个人" }, { "　个人	", "个人" }, { "ＶＩＰ", "VIP" }, { "vip", "VIP" },
        { "Vip　", "VIP" }, { "旧区", " 旧区	" }, // held with its blanks by an older version
        { "ｏｌｄ", "　OLD " }, { "新户", "新户" }, // added by another workstation after the list was filled
    };
    for (const DictionaryCase &c : windows) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table), field = QString::fromUtf8(c.field);
        // Written straight to the table, because adding through the window would strip the blanks
        // that two of these values need.
        dbData->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('个人'), ('VIP'), (' 旧区\t'), ('\u3000OLD ')")
                            .arg(engine::quoteIdentifier(table), engine::quoteIdentifier(field)));
        DictionaryWindow *w = c.make();
        window = w;
        ASSERT_TRUE(w->Form_Load());
        otherStationRuns(QStringLiteral("INSERT INTO %1 (%2) VALUES ('新户')")
                             .arg(engine::quoteIdentifier(table), engine::quoteIdentifier(field)));
        // Read after the other station's insert, so it includes 新户, which the list does not show
        // yet. As the very first refusal already expects the list to equal this, a refused add
        // must read the list again whichever value caused it.
        const QStringList before = rows(table, field);
        for (const Twin &t : twins) {
            SCOPED_TRACE(t.typed);
            seams.messages.clear();
            seams.inputs = { { true, QString::fromUtf8(t.typed) } };
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            ASSERT_EQ(seams.messages.size(), 1);
            // Looks for the text inside the message rather than comparing the whole, since the
            // reporter may put more around it.
            EXPECT_TRUE(seams.messages[0].prompt.contains(refused)) << seams.messages[0].prompt.toStdString();
            EXPECT_EQ(rows(table, field), before);
            // Stops here when nothing is selected, because the next line uses the pointer.
            ASSERT_TRUE(w->Lst->currentItem());
            EXPECT_EQ(w->Lst->currentItem()->text(), QString::fromUtf8(t.held));
            EXPECT_EQ(entries(w->Lst), before) << "the list shows the file";
        }
        // A value that reads otherwise is added.
        seams.messages.clear();
        // A blank inside the value counts, unlike blanks around it: 个人 用户 is a different value
        // from 个人 and is added as a row of its own.
        seams.inputs = { { true, QStringLiteral("个人 用户") } };
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        EXPECT_TRUE(seams.messages.isEmpty());
        EXPECT_EQ(rows(table, field).size(), before.size() + 1);
        delete w;
    }
}

// Running the same command twice must leave one window, so the count stays at 1 after the second
// call and rises to 2 only with a different command.
TEST_F(DictionaryTest, CommandsOpenOneWindowEach)
{
    installDictionaryCommands();
    ASSERT_TRUE(Commands::run(QStringLiteral("fQiYi")));
    ASSERT_TRUE(Commands::run(QStringLiteral("fQiYi")));
    EXPECT_EQ(iOpenForms, 1);
    ASSERT_TRUE(Commands::run(QStringLiteral("fSFLX")));
    EXPECT_EQ(iOpenForms, 2);
    // Windows opened by a command are not held by the fixture. They are looked up among the
    // top-level widgets by type and closed there.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<DictionaryWindow *>(w) || qobject_cast<fSFLX *>(w))
            w->close();
    // The test runs no event loop, so deletions put off by close() would stay pending. Delivering
    // them now destroys the windows before the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(iOpenForms, 0);
}

struct FrameCase
{
    const char *command;
    const char *caption;
    bool minimise; // the frame has a minimise button
    // Expected as equal minimum and maximum size of the frame.
    bool fixed; // and cannot be resized
};

TEST_F(DictionaryTest, CloseButtonClosesTheFrameAndTheFrameKeepsTheWindowsButtons)
{
    installDictionaryCommands();
    QMdiArea area;
    // From here on the commands open their windows as frames inside this area, which is what the
    // checks on area.subWindowList() rely on.
    testsupport::useMdiArea(area, QSize(1000, 700));
    const FrameCase cases[] = {
        { "fQiYi", "用户区域", false, true },
        { "fYHLX", "用户类型", true, false },
        { "fAZRY", "销售人员", true, false },
        { "fSFLX", "业务收费类型", false, false },
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.command);
        // The second round opens the window again after it was closed, which fails if the first
        // round left a frame or a registration behind.
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(Commands::run(QString::fromLatin1(c.command)));
            ASSERT_EQ(area.subWindowList().size(), 1);
            QMdiSubWindow *frame = area.subWindowList().first();
            EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowMinimizeButtonHint), c.minimise);
            EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_EQ(frame->minimumSize() == frame->maximumSize(), c.fixed);
            // The window shows at its own size, not squeezed to its layout's minimum.
            EXPECT_GE(frame->widget()->width(), 300);

            // The frame knows its content only as a QWidget, so the button is found by its object
            // name.
            auto *close = frame->widget()->findChild<QPushButton *>(QStringLiteral("cmdClose"));
            ASSERT_NE(close, nullptr);
            close->click();
            // Delivers the deferred deletion at once; otherwise the closed frame could still be in
            // the area's list on the next line.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(area.subWindowList().isEmpty());
            EXPECT_EQ(area.activeSubWindow(), nullptr);
        }
    }
    EXPECT_EQ(iOpenForms, 0);
    // The area is local to this test. Commands must not keep a pointer to it for the tests that
    // follow.
    Commands::setMdiArea(nullptr);
}

// Fee types

class FeeTypeTest : public DictionaryTest
{
protected:
    // The window is registered for cleanup by load(), so a test must close or delete it before it
    // opens another.
    fSFLX *open()
    {
        fSFLX *w = load<fSFLX>();
        return w;
    }
    // Gives the first entry with this name, which matters for files with twins, or -1 when there
    // is none. clickEntry fails on -1, while select takes it as no choice.
    int row(fSFLX *w, const QString &name) { return entries(w->Lst).indexOf(name); }
    // Reads amount, 说明 and 备注 of the first row with exactly this name. An empty list means no such
    // row, so tests tell stored from not stored by the size, 3 or 0. The name is bound as a
    // parameter and may contain quotes.
    QVariantList stored(const QString &name)
    {
        auto rs = dbData->openRecordset(QStringLiteral("SELECT 收费金额, 说明, 备注 FROM 收费类型 WHERE 类型名称 = ?"),
            engine::RecordsetType::Snapshot, { name });
        if (rs->eof())
            return {};
        return { rs->value(0), rs->value(1), rs->value(2) };
    }
    // Sets the texts directly, without key events. Tests about typing therefore pass an empty
    // amount here and type into txtMoney afterwards. A note or remark that is not given empties
    // its box.
    void fill(fSFLX *w, const QString &name, const QString &money, const QString &note = {}, const QString &rem = {})
    {
        w->txtMingCheng->setText(name);
        w->txtMoney->setText(money);
        w->txtShuoMing->setText(note);
        w->txtBeiZhu->setText(rem);
    }
};

// The data file was replaced under the workstation: a fee type chosen cannot be read, and the operator reads why
// instead of the boxes going on showing the fee chosen before.
TEST_F(FeeTypeTest, AFeeTypeChosenOnAReplacedFileSaysTheFileWasReplaced)
{
    fSFLX *w = open();
    select(w->Lst, row(w, QStringLiteral("迁移费")));
    ASSERT_TRUE(w->cmdEdit->isEnabled());
    // The copy lies in the same directory as the data file, so the rename below stays within one
    // file system.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. The
    // path now names another file with the same content, so the message must come from noticing
    // the exchange and not from any difference in the data.
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    seams.messages.clear();
    // A different entry is chosen so that the current row really changes and the window has to
    // read the file.
    select(w->Lst, row(w, QStringLiteral("报停费")));
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

TEST_F(FeeTypeTest, StandardFeesCannotBeDeletedButTheirAmountChanges)
{
    fSFLX *w = open();
    // A new file brings these three fees, in this order. Later counts of 3 stand for a table to
    // which nothing was added.
    EXPECT_EQ(entries(w->Lst), (QStringList { "迁移费", "转户费", "报停费" }));
    for (const QString &name : { QStringLiteral("迁移费"), QStringLiteral("转户费"), QStringLiteral("报停费") }) {
        select(w->Lst, row(w, name));
        // The button is enabled for the basic fees too; the refusal comes when it is clicked, in
        // place of the usual question.
        ASSERT_TRUE(w->cmdDelete->isEnabled());
        seams.messages.clear();
        w->cmdDelete->click();
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages[0].prompt,
            QStringLiteral("不能删除") + name + QStringLiteral("',最基本的业务费不能删除！但您可以设定金额！"));
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    }
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);

    select(w->Lst, row(w, QStringLiteral("报停费")));
    // cmdEdit has two roles: the first click opens the edit, changes the caption to 确定 and locks
    // the other two commands, the second saves and undoes all that. cmdAdd works the same way for
    // additions, and the tests read the state from these captions.
    w->cmdEdit->click();
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("确定 &O"));
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
    w->txtMoney->setText(QStringLiteral("25.5"));
    w->cmdEdit->click();
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
    EXPECT_TRUE(w->cmdAdd->isEnabled());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("报停费")).value(0).toDouble(), 25.5);
}

TEST_F(FeeTypeTest, AddStoresAmountAsItsLeadingNumberAndTextsWithOneTrailingBlank)
{
    struct Case
    {
        const char *name, *money, *note;
        double amount;
        const char *storedNote;
    };
    // Amounts as typed at the counter, key by key: the unit and a second point never reach the box.
    const Case cases[] = {
        { "开户费", "30元", "", 30, " " },
        { "零费", "0", "说明", 0, "说明 " },
        { "小数费", "12.5。", "a b", 12.5, "a b " },
    };
    fSFLX *w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting an addition empties the name box, so nothing of the fee saved in the pass
        // before is carried over.
        w->cmdAdd->click();
        EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O"));
        EXPECT_TRUE(w->txtMingCheng->text().isEmpty());
        fill(w, QString::fromUtf8(c.name), QString(), QString::fromUtf8(c.note));
        // Typed key by key after fill() has emptied the box, so that the box can drop a character
        // as it arrives.
        testsupport::typeKeys(w->txtMoney, QString::fromUtf8(c.money));
        w->cmdAdd->click();
        EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("增加 &A"));
        const QVariantList s = stored(QString::fromUtf8(c.name));
        ASSERT_EQ(s.size(), 3);
        EXPECT_DOUBLE_EQ(s[0].toDouble(), c.amount);
        // The stored amount, written plainly, must read exactly like the box: 12.5 and not 12.50.
        EXPECT_EQ(Money::fromVariant(s[0]).toPlainString(), w->txtMoney->text());
        EXPECT_EQ(s[1].toString(), QString::fromUtf8(c.storedNote));
        EXPECT_EQ(s[2].toString(), QStringLiteral(" "));
        EXPECT_TRUE(entries(w->Lst).contains(QString::fromUtf8(c.name)));
    }
    // Blanks typed into the amount leave it empty: the save stops there.
    w->cmdAdd->click();
    fill(w, QStringLiteral("空白费"), QString());
    testsupport::typeKeys(w->txtMoney, QStringLiteral("   "));
    EXPECT_EQ(w->txtMoney->text(), QString());
    w->cmdAdd->click();
    // The caption still says 确定, so the addition is still open after the save stopped, and no row
    // has been written.
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O"));
    EXPECT_TRUE(stored(QStringLiteral("空白费")).isEmpty());
}

TEST_F(FeeTypeTest, TheAmountStoredIsTheAmountShownWithinTheLimitOfEveryAmountBox)
{
    // The largest amount any amount box takes, in yuan.
    const Money limit = Money::fromUnits(9999999 * Money::Scale + 99 * Money::Scale / 100);
    struct Case
    {
        const char *what;
        std::function<void(QLineEdit *)> input;
        const char *shown; // what the box holds when the operator saves
        const char *stored; // the amount stored; nullptr: the save stores nothing
        const char *saveMessage; // what the save says; nullptr: nothing
    };
    // The limit is met at two places. Eight digits typed one by one stay in the box and are
    // refused on saving; fourteen digits pasted never enter it, so the save finds an empty box and
    // says that instead.
    const Case cases[] = {
        { "eight digits typed", [](QLineEdit *b) { testsupport::typeKeys(b, QStringLiteral("10000000")); },
            "10000000", nullptr, "“收费金额”" },
        { "fourteen digits pasted",
            [](QLineEdit *b) {
                QApplication::clipboard()->setText(QStringLiteral("99999999999999"));
                QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
            },
            "", nullptr, "“收费金额”不能为空！" },
        { "the limit typed", [](QLineEdit *b) { testsupport::typeKeys(b, QStringLiteral("9999999.99")); },
            "9999999.99", "9999999.99", nullptr },
        { "a minus sign typed", [](QLineEdit *b) { testsupport::typeKeys(b, QStringLiteral("-5")); }, "5", "5",
            nullptr },
        { "full-width digits from the input method",
            [](QLineEdit *b) { testsupport::commitText(b, QStringLiteral("１２３")); }, "123", "123", nullptr },
        // The letter is dropped as it is typed: the box states the amount it takes, and that is what is stored.
        { "an exponent typed", [](QLineEdit *b) { testsupport::typeKeys(b, QStringLiteral("1e5")); }, "15", "15",
            nullptr },
    };
    fSFLX *w = open();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case keeps the check for names already held out of the way.
        const QString name = QStringLiteral("费%1").arg(++n);
        w->cmdAdd->click();
        fill(w, name, QString());
        w->txtMoney->setFocus();
        c.input(w->txtMoney);
        EXPECT_EQ(w->txtMoney->text(), QString::fromUtf8(c.shown));
        // Drops anything said during the input itself, such as the refusal of a paste, so that
        // what is counted below comes from the save.
        seams.messages.clear();
        w->cmdAdd->click();
        const QVariantList s = stored(name);
        if (c.saveMessage) {
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_TRUE(seams.messages[0].prompt.startsWith(QString::fromUtf8(c.saveMessage)))
                << seams.messages[0].prompt.toStdString();
        } else {
            EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('\n').toStdString();
        }
        if (!c.stored) {
            EXPECT_TRUE(s.isEmpty()) << s.value(0).toString().toStdString();
            EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O")) << "the window stays at the new row";
            // The window is still in the adding state after a refused save. Saving once with a
            // valid amount ends it, so that the next case's click on cmdAdd starts a new addition
            // rather than confirming this one.
            w->txtMoney->setText(QStringLiteral("1"));
            w->cmdAdd->click();
            continue;
        }
        ASSERT_EQ(s.size(), 3);
        const Money amount = Money::fromVariant(s[0]);
        EXPECT_EQ(amount, Money::fromString(QString::fromUtf8(c.stored)));
        EXPECT_LE(amount, limit);
    }
    // An older row beyond the limit shows as it is and is refused by name, never stored changed.
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额) VALUES ('旧费', 123456789)");
    CloseDataFile();
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    delete w;
    w = open();
    select(w->Lst, row(w, QStringLiteral("旧费")));
    EXPECT_EQ(w->txtMoney->text(), QStringLiteral("123456789"));
    w->cmdEdit->click();
    seams.messages.clear();
    // The first click opened the edit, this one tries to save the amount just as it was shown.
    // Even an unchanged amount is refused when it is over the limit.
    w->cmdEdit->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.startsWith(QStringLiteral("“收费金额”")));
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("确定 &O"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("旧费")).value(0).toDouble(), 123456789);
}

TEST_F(FeeTypeTest, EditsOneAfterAnotherOfTheEntryShownEachStore)
{
    // Saves the same entry three times without choosing it again. Since an edit is refused when
    // the row differs from what was shown, each save has to become the new state to compare with;
    // otherwise the second one would be taken for a change made elsewhere.
    fSFLX *w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, row(w, QStringLiteral("迁移费"))));
    for (const char *amount : { "31", "32", "33" }) {
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(retype(w->txtMoney, QString::fromUtf8(amount)));
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("迁移费")).value(0).toDouble(), QString::fromUtf8(amount).toDouble());
    }
}

// Another workstation changed a fee type before the operator chose it (after the window listed it, or while its
// entry was not selected): the boxes show it as changed, and an edit or delete of what they show goes through.
TEST_F(FeeTypeTest, AFeeTypeChangedElsewhereBeforeItIsChosenIsEditedAndDeletedAsShown)
{
    // Runs four combinations: edit or delete, each with the entry not yet shown and with the entry
    // shown before and then deselected.
    for (const bool deleting : { false, true }) {
        for (const bool shownBefore : { false, true }) {
            SCOPED_TRACE(
                std::string(shownBefore ? "shown, unselected, " : "listed, ") + (deleting ? "then 删除" : "then 确定"));
            // Gives each combination a fresh data file. The calls stay paired with the framework's
            // own: its SetUp is closed by the first TearDown here, and its TearDown closes the
            // last SetUp.
            TearDown();
            SetUp();
            dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明) VALUES ('移机费', 20, '旧 ')");
            fSFLX *w = open();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            const int at = row(w, QStringLiteral("移机费"));
            if (shownBefore) {
                ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, at));
                const QRect entry = w->Lst->visualItemRect(w->Lst->item(at));
                // Ctrl-click takes the selection away but leaves the entry as the current row. The
                // click that follows therefore selects it without any change of row, and the
                // window must read the file again all the same.
                QTest::mouseClick(w->Lst->viewport(), Qt::LeftButton, Qt::ControlModifier, entry.center());
                ASSERT_TRUE(w->Lst->selectedItems().isEmpty());
            }
            otherStationRuns("UPDATE 收费类型 SET 说明 = '新 ' WHERE 类型名称 = '移机费'");
            ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, at));
            // Confirms that the box was read after the other station's change, with the blank at
            // the end of the stored text left out.
            ASSERT_EQ(w->txtShuoMing->text(), QStringLiteral("新"));
            seams.messages.clear();
            if (deleting) {
                seams.answers << Seams::Yes;
                QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
                EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("真的删除 '移机费'吗?") });
                EXPECT_TRUE(stored(QStringLiteral("移机费")).isEmpty());
            } else {
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
                ASSERT_NO_FATAL_FAILURE(retype(w->txtMoney, QStringLiteral("25")));
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
                EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
                EXPECT_DOUBLE_EQ(stored(QStringLiteral("移机费")).value(0).toDouble(), 25);
                // The edit touched the amount alone; the other station's text must come through it
                // unchanged.
                EXPECT_EQ(stored(QStringLiteral("移机费")).value(1).toString(), QStringLiteral("新 "));
            }
            w->close();
        }
    }
}

TEST_F(FeeTypeTest, TheBlankStoredAfterTheTextsIsNotShownSoSavesDoNotAddMore)
{
    dbData->execute("UPDATE 收费类型 SET 说明 = '跨区 ', 备注 = '旧 ' WHERE 类型名称 = '迁移费'");
    fSFLX *w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // If the stored blank were shown, every save would add one more: 跨区 with one blank would have
    // two after the first save and four after the third. Three rounds show that it stays at one.
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        // Shown afresh from the file: another entry, then this one again.
        ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, row(w, QStringLiteral("报停费"))));
        ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, row(w, QStringLiteral("迁移费"))));
        EXPECT_EQ(w->txtShuoMing->text(), QStringLiteral("跨区"));
        EXPECT_EQ(w->txtBeiZhu->text(), QStringLiteral("旧"));
        // Opens the edit and confirms it at once without touching a box, so any difference in the
        // file would come from the save itself.
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        EXPECT_EQ(stored(QStringLiteral("迁移费")).value(1).toString(), QStringLiteral("跨区 "));
        EXPECT_EQ(stored(QStringLiteral("迁移费")).value(2).toString(), QStringLiteral("旧 "));
    }
    // Delivered rows hold one blank: an empty box, stored as one blank again.
    ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, row(w, QStringLiteral("报停费"))));
    EXPECT_EQ(w->txtShuoMing->text(), QString());
    QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
    QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
    EXPECT_EQ(stored(QStringLiteral("报停费")).value(1).toString(), QStringLiteral(" "));
}

TEST_F(FeeTypeTest, MissingNameOrAmountStopsTheSave)
{
    fSFLX *w = open();
    w->show();
    w->cmdAdd->click();
    fill(w, QString(), QStringLiteral("5"));
    w->cmdAdd->click();
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O"));
    // No further click on 增加 is needed: the refused save left the addition open, and this is a
    // second attempt at the same one.
    fill(w, QStringLiteral("新费"), QString());
    w->cmdAdd->click();
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O"));
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
}

// 确定 with an empty box says which box is empty and stops there, in the addition and in the edit; a paste the amount
// box refuses is refused by the box's own name.
TEST_F(FeeTypeTest, AnEmptyBoxOrARefusedPasteIsNamed)
{
    fSFLX *w = open();
    w->show();
    // focused is the object name of the box that must have the focus afterwards, so the operator
    // can type the missing value straight away.
    struct Case
    {
        const char *what;
        QString name;
        QString amount;
        QString message;
        const char *focused;
    };
    const Case cases[] = {
        { "no name", QString(), QStringLiteral("5"), QStringLiteral("“类型名称”不能为空！"), "txtMingCheng" },
        { "blanks for a name", QStringLiteral("  "), QStringLiteral("5"), QStringLiteral("“类型名称”不能为空！"),
            "txtMingCheng" },
        { "no amount", QStringLiteral("新费"), QString(), QStringLiteral("“收费金额”不能为空！"), "txtMoney" },
    };
    // The same checks apply to both confirm buttons, because adding and editing are confirmed by
    // different ones.
    for (const bool adding : { true, false }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (adding ? " (adding)" : " (editing)"));
            QPushButton *confirm = adding ? w->cmdAdd : w->cmdEdit;
            if (adding) {
                QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            } else {
                // The edit starts from an existing fee whose boxes are then overwritten; as the
                // save is refused, its row stays as it was.
                select(w->Lst, row(w, QStringLiteral("报停费")));
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
            }
            ASSERT_EQ(confirm->text(), QStringLiteral("确定 &O"));
            fill(w, c.name, c.amount);
            seams.messages.clear();
            QTest::mouseClick(confirm, Qt::LeftButton);
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_EQ(seams.messages[0].prompt, c.message);
            // Asks the window for its focus widget rather than the application, so the answer does
            // not depend on the window being active on the desktop.
            EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), QString::fromLatin1(c.focused));
            EXPECT_EQ(confirm->text(), QStringLiteral("确定 &O"));
            EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
            // Puts valid values back so that the edit can be confirmed and its state left. An open
            // addition cannot be saved like this, because 报停费 already exists, so ClosePendingAdd
            // ends it without saving.
            fill(w, QStringLiteral("报停费"), QStringLiteral("0"));
            if (adding)
                ClosePendingAdd(w);
            else
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
        }
    }
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("报停费")).value(0).toDouble(), 0);
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    w->txtMoney->setFocus();
    // A pasted minus refuses the whole paste with a message and leaves the box empty, whereas a
    // typed minus is just dropped and -5 becomes 5.
    QApplication::clipboard()->setText(QStringLiteral("-12"));
    seams.messages.clear();
    QTest::keyClick(w->txtMoney, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("收费金额不能为负数！"));
    EXPECT_TRUE(w->txtMoney->text().isEmpty());
}

TEST_F(FeeTypeTest, DeletingAnOtherFeeAsksAndRemovesIt)
{
    // The doubled quote is how SQL writes one quote inside a literal; the name stored is It's 费.
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额) VALUES ('It''s 费', 8)");
    fSFLX *w = open();
    select(w->Lst, row(w, QStringLiteral("It's 费")));
    // The first click gets No and the count stays at 4; the second gets Yes and it falls to 3.
    seams.answers = { Seams::No, Seams::Yes };
    w->cmdDelete->click();
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 4);
    w->cmdDelete->click();
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("真的删除 'It's 费'吗?"));
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
    EXPECT_FALSE(entries(w->Lst).contains(QStringLiteral("It's 费")));
    EXPECT_TRUE(w->txtMingCheng->text().isEmpty());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

TEST_F(FeeTypeTest, RenamedFeeKeepsItsOldEntryThatNoLongerFindsARow)
{
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额) VALUES ('旧名', 1)");
    fSFLX *w = open();
    select(w->Lst, row(w, QStringLiteral("旧名")));
    w->cmdEdit->click();
    w->txtMingCheng->setText(QStringLiteral("新名"));
    w->cmdEdit->click();
    EXPECT_TRUE(entries(w->Lst).contains(QStringLiteral("旧名")));
    EXPECT_EQ(stored(QStringLiteral("新名")).size(), 3);
    // Choosing the row that is already current changes nothing and would not make the window read
    // again. Clearing the choice first turns the next line into a real change.
    select(w->Lst, -1);
    select(w->Lst, row(w, QStringLiteral("旧名")));
    // The old entry leads to no row any more, so there is nothing to edit or delete and both
    // commands stay off.
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

TEST_F(FeeTypeTest, EditSavesTheEntryShownEvenWhenAnotherWasClickedMeanwhile)
{
    fSFLX *w = open();
    select(w->Lst, row(w, QStringLiteral("迁移费")));
    w->cmdEdit->click();
    ASSERT_EQ(w->cmdEdit->text(), QStringLiteral("确定 &O"));
    // The boxes now show the other fee; its row is the one the confirmation writes.
    select(w->Lst, row(w, QStringLiteral("报停费")));
    EXPECT_EQ(w->txtMingCheng->text(), QStringLiteral("报停费"));
    // Set after the second choice, because choosing an entry fills the boxes afresh and would
    // overwrite an amount entered before it.
    w->txtMoney->setText(QStringLiteral("77"));
    w->cmdEdit->click();
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("报停费")).value(0).toDouble(), 77);
    EXPECT_EQ(stored(QStringLiteral("迁移费")).size(), 3); // the row first chosen keeps its name
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
}

// Another workstation (a process of its own) renames the fee type shown, changes its 说明, or deletes it and adds
// another that takes its row id, between the click that showed it and the confirmation: nothing is written.
TEST_F(FeeTypeTest, AnEditOrDeleteOfAFeeTypeChangedElsewhereStoresNothingAndSaysSo)
{
    struct Case
    {
        const char *name;
        const char *sql;
        QStringList after; // 收费类型 other than the three basic fees: name amount 说明
    };
    // The third case gives the new row the old name and, being the last row deleted and then
    // added, the old row id as well. Neither is enough to notice the exchange; the amount and 说明
    // have to be compared too.
    const Case cases[] = {
        { "renamed", "UPDATE 收费类型 SET 类型名称 = '装机费' WHERE 类型名称 = '移机费'", { "装机费 20 旧 " } },
        { "described", "UPDATE 收费类型 SET 说明 = '新 ' WHERE 类型名称 = '移机费'", { "移机费 20 新 " } },
        { "deletedAndAnotherAdded",
            "DELETE FROM 收费类型 WHERE 类型名称 = '移机费';"
            "INSERT INTO 收费类型 (类型名称, 收费金额, 说明) VALUES ('移机费', 35, '别人的 ')",
            { "移机费 35 别人的 " } },
        { "deleted", "DELETE FROM 收费类型 WHERE 类型名称 = '移机费'", {} },
    };
    // Writes each extra fee as name, amount and 说明 with blanks between. The blank at the end of
    // the expected texts belongs to the stored 说明.
    const auto others = [&] {
        QStringList out;
        auto rs = dbData->openRecordset(
            "SELECT 类型名称, 收费金额, 说明 FROM 收费类型 WHERE 类型名称 NOT IN ('迁移费', '转户费', '报停费') "
            "ORDER BY rowid",
            engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString() + ' ' + QString::number(rs->value(1).toDouble()) + ' '
                    + rs->value(2).toString();
        return out;
    };
    for (const bool deleting : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deleting ? " then 删除" : " then 确定"));
            TearDown();
            SetUp();
            dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明) VALUES ('移机费', 20, '旧 ')");
            // Kept to prove further down that the row added by the other station really took over
            // this id, without which the third case would test nothing special.
            const qint64 rowid = dbData->scalar("SELECT rowid FROM 收费类型 WHERE 类型名称 = '移机费'").toLongLong();
            fSFLX *w = open();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            ASSERT_NO_FATAL_FAILURE(clickEntry(w->Lst, row(w, QStringLiteral("移机费"))));
            seams.messages.clear();
            if (deleting) {
                // Runs the other station's statement while the question is on the screen, after
                // the window read the row and before Yes takes effect. The test on the prompt
                // keeps the notice that follows from running the statement a second time.
                seams.onMessage = [&](const Seams::MessageRequest &request) {
                    if (request.prompt.startsWith(QStringLiteral("真的删除")))
                        otherStationRuns(QString::fromUtf8(c.sql));
                    return int(Seams::Yes);
                };
                QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
                // The handler refers to variables of this pass and would otherwise go on answering
                // messages in later ones.
                seams.onMessage = nullptr;
            } else {
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
                ASSERT_NO_FATAL_FAILURE(retype(w->txtMoney, QStringLiteral("25")));
                // Comes after the new amount was typed and before it is confirmed, so the window
                // holds a row that has changed beneath it.
                otherStationRuns(QString::fromUtf8(c.sql));
                QTest::mouseClick(w->cmdEdit, Qt::LeftButton);
            }
            if (QString::fromUtf8(c.name) == "deletedAndAnotherAdded") {
                EXPECT_EQ(dbData->scalar("SELECT rowid FROM 收费类型 WHERE 类型名称 = '移机费'").toLongLong(), rowid);
            }
            EXPECT_EQ(others(), c.after);
            // A renamed or deleted fee is no longer found by the name shown; that, too, is said.
            EXPECT_EQ(seams.prompts().value(deleting ? 1 : 0),
                QStringLiteral("另一工作站已修改或删除了业务收费类型 '移机费'，")
                    + (deleting ? "没有删除！" : "本次修改没有保存！")
                    + "列表已按数据文件中现在的内容重新列出，请核对后再操作。");
            // None of the three basic fees contains 机费, so the filter leaves the fee under test
            // under its old or new name. section cuts the name from the expected text: 装机费 from
            // 装机费 20 旧.
            EXPECT_EQ(entries(w->Lst).filter(QStringLiteral("机费")),
                c.after.isEmpty() ? QStringList() : QStringList { c.after[0].section(' ', 0, 0) });
            // The edit is over although nothing was saved: the boxes no longer describe a row that
            // can be confirmed.
            EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
            EXPECT_TRUE(w->cmdAdd->isEnabled());
            w->close();
        }
    }
}

TEST_F(FeeTypeTest, EditWithoutSelectionDoesNothing)
{
    fSFLX *w = open();
    // A freshly loaded window has no fee chosen, so the edit must not start and lock the other
    // commands.
    w->cmdEdit->click();
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
    EXPECT_TRUE(w->cmdAdd->isEnabled());
}

TEST_F(FeeTypeTest, ClosingWhileAddingAsksClosingWhileEditingDoesNot)
{
    fSFLX *w = open();
    w->show();
    w->cmdAdd->click();
    // With No, close() returns false and the addition stays open, which is why the same window can
    // be closed again below with Yes.
    seams.answers = { Seams::No };
    EXPECT_FALSE(w->close());
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("取消增加吗？"));
    seams.answers = { Seams::Yes };
    EXPECT_TRUE(w->close());
    // Carries out the deletion put off by the close, so that the count is back at 0 before a
    // second window is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
    EXPECT_EQ(iOpenForms, 0);

    fSFLX *e = open();
    e->show();
    select(e->Lst, 0);
    e->cmdEdit->click();
    seams.messages.clear();
    EXPECT_TRUE(e->close());
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(FeeTypeTest, ANameAnotherFeeTypeHoldsIsRefused)
{
    const QString refused = QStringLiteral("重复的记录,请检查原因!"); // what the error reporter says to 3022
    fSFLX *w = open();
    w->cmdAdd->click();
    fill(w, QStringLiteral("迁移费"), QStringLiteral("10"));
    seams.messages.clear();
    w->cmdAdd->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(refused)) << seams.messages[0].prompt.toStdString();
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("确定 &O"));
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 3);
    EXPECT_EQ(entries(w->Lst).count(QStringLiteral("迁移费")), 1);
    // The refused addition is still open with its amount of 10, so correcting the name is enough
    // to save it. The later check for 10.0 relies on that amount.
    w->txtMingCheng->setText(QStringLiteral("移机费"));
    w->cmdAdd->click();
    EXPECT_EQ(w->cmdAdd->text(), QStringLiteral("增加 &A"));

    // Renaming onto another fee type is refused; keeping its own name is an ordinary edit.
    select(w->Lst, row(w, QStringLiteral("移机费")));
    w->cmdEdit->click();
    w->txtMingCheng->setText(QStringLiteral("转户费"));
    seams.messages.clear();
    w->cmdEdit->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(refused));
    EXPECT_EQ(stored(QStringLiteral("移机费")).value(0).toDouble(), 10.0);
    // Giving the fee its own name again must pass: the check for a name already held has to leave
    // out the row being edited.
    w->txtMingCheng->setText(QStringLiteral("移机费"));
    w->txtMoney->setText(QStringLiteral("15"));
    w->cmdEdit->click();
    EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
    EXPECT_EQ(stored(QStringLiteral("移机费")).value(0).toDouble(), 15.0);
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 4);
}

TEST_F(FeeTypeTest, AnOlderFileHoldingTwinsOpensAndItsTwinsStayEditable)
{
    // New files refuse twins in the file itself.
    EXPECT_THROW(dbData->execute("INSERT INTO 收费类型 (类型名称) VALUES ('迁移费')"), engine::EngineError);
    // A file from before the unique key, already holding a twin.
    dbData->execute("DROP INDEX \"收费类型.类型名称\"");
    // The plain index takes the name of the unique one just dropped, so the file has the expected
    // index but no longer refuses twins itself.
    dbData->execute("CREATE INDEX \"收费类型.类型名称\" ON 收费类型 (类型名称)");
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('迁移费', 5, ' ', ' ')");
    CloseDataFile();
    // Opening must accept a file that already holds twins; the count of 2 entries below shows that
    // neither was removed.
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    fSFLX *w = open();
    EXPECT_EQ(entries(w->Lst).count(QStringLiteral("迁移费")), 2);
    select(w->Lst, row(w, QStringLiteral("迁移费")));
    w->cmdEdit->click();
    w->txtMoney->setText(QStringLiteral("8"));
    seams.messages.clear();
    w->cmdEdit->click();
    EXPECT_TRUE(seams.messages.isEmpty());
    // Just one row may have changed. A save that looked for its row by name would have written 8
    // into both twins.
    EXPECT_EQ(dbData->scalar("SELECT COUNT(*) FROM 收费类型 WHERE 收费金额 = 8").toInt(), 1);
    w->cmdAdd->click();
    fill(w, QStringLiteral("迁移费"), QStringLiteral("1"));
    w->cmdAdd->click();
    EXPECT_EQ(seams.messages.size(), 1);
    // Three basic fees and the twin inserted above make 4; the third 迁移费 was refused although the
    // file itself would have taken it.
    EXPECT_EQ(countAll(QStringLiteral("收费类型")), 4);
}

TEST_F(FeeTypeTest, TwinNamesAreRefusedInNewAndOlderFilesAndChangeNothing)
{
    const QString refused = QStringLiteral("重复的记录,请检查原因!"); // what the error reporter says to 3022
    // Takes a picture of the whole table, one text per row in row order, so that a refused command
    // is shown to have changed no field of any fee.
    auto all = [this] {
        QStringList out;
        auto rs = dbData->openRecordset(
            QStringLiteral("SELECT 类型名称, 收费金额, 说明, 备注 FROM 收费类型 ORDER BY rowid"),
            engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                           rs->value(3).toString());
        return out;
    };
    // The first five read as 迁移费 and the last two as VIP费, the fee that is added at the start of
    // each pass.
    const QStringList twins { QStringLiteral("迁移费"), QStringLiteral("迁移费 "), QStringLiteral(" 迁移费"),
        QStringLiteral("迁移费\t"), QStringLiteral("\u3000迁移费"), QStringLiteral("ＶＩＰ费"),
        QStringLiteral("vip费 ") };
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "older file without the unique key" : "new file");
        if (older) {
            dbData->execute("DROP INDEX \"收费类型.类型名称\"");
            dbData->execute("CREATE INDEX \"收费类型.类型名称\" ON 收费类型 (类型名称)");
            // Removes the VIP费 left by the first pass, which the second pass adds again and which
            // would otherwise be refused as a twin.
            dbData->execute("DELETE FROM 收费类型 WHERE 类型名称 NOT IN ('迁移费', '转户费', '报停费')");
            CloseDataFile();
            ASSERT_TRUE(testsupport::openAsDataFile(path));
        }
        fSFLX *w = open();
        w->cmdAdd->click();
        // Typed with a blank before and a tab after, so the twins below are compared with a name
        // that was itself cleaned when it was saved.
        fill(w, QStringLiteral(" VIP费\t"), QStringLiteral("20"));
        w->cmdAdd->click();
        ASSERT_EQ(w->cmdAdd->text(), QStringLiteral("增加 &A"));
        EXPECT_EQ(stored(QStringLiteral("VIP费")).value(0).toDouble(), 20.0); // stored without its blanks
        EXPECT_EQ(w->txtMingCheng->text(), QStringLiteral("VIP费"));
        for (const QString &twin : twins) {
            SCOPED_TRACE(twin.toStdString());
            const QStringList before = all(); // each own-name edit adds its trailing blanks
            // Added beside the fee it reads as.
            w->cmdAdd->click();
            fill(w, twin, QStringLiteral("1"));
            seams.messages.clear();
            w->cmdAdd->click();
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_TRUE(seams.messages[0].prompt.contains(refused));
            EXPECT_EQ(all(), before);
            ClosePendingAdd(w);
            // Another fee renamed onto it (VIP费 onto 迁移费's forms, 报停费 onto VIP费's).
            const bool vipTwin = KeyText::same(twin, QStringLiteral("VIP费"));
            select(w->Lst, row(w, vipTwin ? QStringLiteral("报停费") : QStringLiteral("VIP费")));
            w->cmdEdit->click();
            ASSERT_EQ(w->cmdEdit->text(), QStringLiteral("确定 &O"));
            w->txtMingCheng->setText(twin);
            seams.messages.clear();
            w->cmdEdit->click();
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_TRUE(seams.messages[0].prompt.contains(refused));
            EXPECT_EQ(all(), before);
            // Its own name, written another way, is an ordinary edit.
            w->txtMingCheng->setText(vipTwin ? QStringLiteral("报停费") : QStringLiteral("VIP费"));
            w->cmdEdit->click();
            EXPECT_EQ(w->cmdEdit->text(), QStringLiteral("修改 &E"));
            // Several twins in a row choose the same fee, for example VIP费 for the first five.
            // Without clearing the choice the next select would be no change, and the boxes would
            // not be filled from the file.
            select(w->Lst, -1);
        }
        // The three basic fees and VIP费: none of the seven twins got in, either as a new row or by
        // renaming.
        EXPECT_EQ(countAll(QStringLiteral("收费类型")), 4);
        EXPECT_EQ(dbData->scalar("SELECT COUNT(*) FROM 收费类型 WHERE 类型名称 = '迁移费'").toInt(), 1);
        // The second pass closes the data file and opens a window of its own, so this one must be
        // gone by then.
        delete w;
    }
}
