// The subscriber form and its other-information dialog write back the row they show only while the data file still
// holds it as shown: another workstation (a process of its own) edits, renumbers, or deletes and re-adds the
// subscriber under the same number (the newcomer taking the same row id) between the read and the save.
#include "DesktopTestSupport.h"
#include "SubscriberFixture.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "subscribers/DataControl.h"
#include "subscribers/SubscriberDocumentCommands.h"
#include "subscribers/fNewUser.h"
#include "subscribers/fZiLiao.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kFields = QStringLiteral("编号, 名称, 电话, 地址, 其它资料");

struct OtherAct
{
    const char *name;
    const char *sql;
    QStringList after; // 用户资料 as the other workstation leaves it, each row as kFields
    QString shown; // the number the form shows afterwards
};

class ChangedElsewhereTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        iOpenForms = 0;
        bStar = false;
        dbData->execute("INSERT INTO 用户资料 (编号, 名称, 电话, 地址, 其它资料) VALUES "
                        "('0004', '甲', '111', '东街', '甲的资料'), ('0005', '乙', '222', '西街', '乙的资料')");
        addWorkOrder("G5", "0005");
        addCharge("S5", "0005");
        rowid5 = rowidOf("0005");
        Commands::clear();
        installSubscriberDocumentCommands(); // the form's "&Z 该用户其它资料"
    }
    void TearDown() override
    {
        delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Commands::clear();
        SubscriberFixture::TearDown();
    }
    qint64 rowidOf(const char *number)
    {
        return dbData->scalar("SELECT rowid FROM 用户资料 WHERE 编号 = ?", { QString::fromUtf8(number) }).toLongLong();
    }
    // The form, standing on 0005 (the last row, the one whose row id a newcomer takes).
    void load()
    {
        form = new fNewUser;
        form->Form_Load();
        form->show();
        form->dtaUser->moveLast();
        ASSERT_EQ(form->txtYongHuBanhao->text(), "0005");
        seams.messages.clear();
    }
    // What the operator types over a box's value, as an input method commits it.
    static void retype(QWidget *box, const QString &text)
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        testsupport::commitText(box, text);
    }
    static void press(QPushButton *button)
    {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList subscribers()
    {
        QStringList out;
        auto rs = dbData->openRecordset(
            "SELECT " + kFields + " FROM 用户资料 ORDER BY rowid", engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->value(i).toString();
            out << row.join(' ');
        }
        return out;
    }
    // Work orders and charges with the number they are filed under.
    QStringList history()
    {
        QStringList out;
        for (const char *sql : { "SELECT 工单编号, 编号 FROM 工程申请 ORDER BY 工单编号",
                 "SELECT 收费编号, 编号 FROM 收费资料 ORDER BY 收费编号" }) {
            auto rs = dbData->openRecordset(QString::fromUtf8(sql), engine::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext())
                out << rs->value(0).toString() + ' ' + rs->value(1).toString();
        }
        return out;
    }
    static const QList<OtherAct> &acts()
    {
        static const QList<OtherAct> list {
            { "changesThePhone", "UPDATE 用户资料 SET 电话 = '999' WHERE 编号 = '0005'",
                { "0004 甲 111 东街 甲的资料", "0005 乙 999 西街 乙的资料" }, "0005" },
            { "renumbersWithItsHistory",
                "UPDATE 用户资料 SET 编号 = '0005R' WHERE 编号 = '0005';"
                "UPDATE 工程申请 SET 编号 = '0005R' WHERE 编号 = '0005';"
                "UPDATE 收费资料 SET 编号 = '0005R' WHERE 编号 = '0005'",
                { "0004 甲 111 东街 甲的资料", "0005R 乙 222 西街 乙的资料" }, "0005R" },
            { "deletesAndAddsAnotherUnderTheSameNumber",
                "DELETE FROM 用户资料 WHERE 编号 = '0005';"
                "INSERT INTO 用户资料 (编号, 名称, 电话, 地址) VALUES ('0005', '王五', '555', '南街')",
                { "0004 甲 111 东街 甲的资料", "0005 王五 555 南街 " }, "0005" },
            { "deletes", "DELETE FROM 用户资料 WHERE 编号 = '0005'", { "0004 甲 111 东街 甲的资料" }, "0004" },
        };
        return list;
    }
    QStringList historyAfter(const OtherAct &act) const
    {
        const QString number = QString::fromUtf8(act.name) == "renumbersWithItsHistory" ? "0005R" : "0005";
        return { "G5 " + number, "S5 " + number };
    }

    testsupport::ScriptedSeams seams;
    QPointer<fNewUser> form;
    qint64 rowid5 = 0;
};

const QString kEditRefused = QStringLiteral(
    "另一工作站已修改或删除了此用户，本次修改没有保存！窗口中显示的是数据文件中现在的资料，请核对后再操作。");

TEST_F(ChangedElsewhereTest, AnEditSavesNothingOverWhatAnotherWorkstationDidAndShowsTheRowAsItIsNow)
{
    for (const bool beforeTheEdit : { false, true }) {
        for (const OtherAct &act : acts()) {
            SCOPED_TRACE(std::string(act.name) + (beforeTheEdit ? " before 修改资料" : " before 确定修改"));
            TearDown();
            SetUp();
            load();
            if (beforeTheEdit)
                otherStationRuns(QString::fromUtf8(act.sql));
            press(form->cmdEdit); // 修改资料
            if (!beforeTheEdit) {
                ASSERT_TRUE(form->isEditing());
                // The operator changes nothing, or the name: either is refused.
                retype(form->txtName, "乙改");
                ASSERT_EQ(form->txtName->text(), "乙改");
                otherStationRuns(QString::fromUtf8(act.sql));
                press(form->cmdEdit); // 确定修改
            }
            EXPECT_EQ(seams.prompts(), QStringList { kEditRefused });
            seams.messages.clear();
            EXPECT_FALSE(form->isEditing());
            EXPECT_EQ(form->cmdEdit->text(), "修改资料 &E");
            EXPECT_EQ(subscribers(), act.after);
            EXPECT_EQ(history(), historyAfter(act));
            if (QString::fromUtf8(act.name).startsWith("deletesAnd")) {
                EXPECT_EQ(rowidOf("0005"), rowid5) << "the newcomer took the row id";
            }
            // The form shows the file as it is now.
            EXPECT_EQ(form->txtYongHuBanhao->text(), act.shown);
            EXPECT_EQ(act.after.filter(form->txtYongHuBanhao->text() + ' ' + form->txtName->text() + ' ').size(), 1);
            // An edit from what is shown now saves.
            press(form->cmdEdit);
            retype(form->txtDH, "777");
            ASSERT_EQ(form->txtDH->text(), "777");
            press(form->cmdEdit);
            EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
            EXPECT_EQ(dbData->scalar("SELECT 电话 FROM 用户资料 WHERE 编号 = ?", { act.shown }).toString(), "777");
        }
    }
}

TEST_F(ChangedElsewhereTest, ADeleteDeletesNothingOfASubscriberChangedElsewhere)
{
    for (const OtherAct &act : acts()) {
        SCOPED_TRACE(act.name);
        TearDown();
        SetUp();
        load();
        seams.onMessage = [&](const Seams::MessageRequest &request) {
            // The other workstation acts while the operator reads the last question.
            if (request.prompt.startsWith("删除此用户将不可撤消操作"))
                otherStationRuns(QString::fromUtf8(act.sql));
            return int(Seams::Yes);
        };
        press(form->cmdDelet); // 删除用户
        ASSERT_EQ(seams.messages.size(), 2);
        EXPECT_EQ(seams.messages[1].prompt,
            "另一工作站已修改或删除了此用户，没有删除！窗口中显示的是数据文件中现在的资料，请核对后再操作。");
        EXPECT_EQ(subscribers(), act.after);
        EXPECT_EQ(history(), historyAfter(act));
        EXPECT_EQ(form->txtYongHuBanhao->text(), act.shown);
    }
}

TEST_F(ChangedElsewhereTest, OtherInformationIsWrittenOnlyIntoTheSubscriberItWasOpenedFor)
{
    for (const OtherAct &act : acts()) {
        SCOPED_TRACE(act.name);
        TearDown();
        SetUp();
        load();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            fZiLiao *dialog = fZiLiao::instance();
            seen = dialog != nullptr;
            if (!dialog)
                return;
            retype(dialog->txtOthers, "新资料");
            otherStationRuns(QString::fromUtf8(act.sql));
            press(dialog->OKButton);
        });
        press(form->cmdOthers);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seams.prompts(),
            QStringList {
                "另一工作站已修改或删除了用户 '乙'，其它资料没有保存！请在用户资料窗口中核对该用户后再修改。" });
        EXPECT_EQ(subscribers(), act.after);
        EXPECT_EQ(form->recordset()->editMode(), 0);
        EXPECT_EQ(form->txtYongHuBanhao->text(), act.shown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fZiLiao::instance(), nullptr) << "the dialog closed";
    }
    // Unchanged elsewhere: written.
    TearDown();
    SetUp();
    load();
    QTimer::singleShot(0, [&] {
        fZiLiao *dialog = fZiLiao::instance();
        ASSERT_TRUE(dialog);
        otherStationRuns("UPDATE 用户资料 SET 电话 = '4' WHERE 编号 = '0004'");
        retype(dialog->txtOthers, "新资料");
        press(dialog->OKButton);
    });
    press(form->cmdOthers);
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(subscribers().last(), "0005 乙 222 西街 新资料");
}

} // namespace
