#include "DesktopTestSupport.h"
#include "FormKeys.h"
#include "SubscriberFixture.h"
#include "core/Globals.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "subscribers/DateBox.h"
#include "subscribers/SubscriberCommands.h"
#include "subscribers/fNewUser.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// A newcomer's first subscriber: the data file as kardu-makedata delivers it, the registration form opened in the
// initial-entry mode, and every box reached by the Enter walk, with the keys and input-method commits of the counter.
class FirstSubscriberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::clearSettings();
        status = new QLabel;
        pStatusPanel = status;
        iOpenForms = 0;
        seams.clock = QDateTime(QDate(2026, 5, 15), QTime(9, 0));
    }
    void TearDown() override
    {
        if (form) {
            form->cmdCancel_Click();
            form->close();
        }
        delete form;
        Commands::setMdiArea(nullptr);
        Commands::clear();
        CloseDataFile();
        delete status;
        bStar = false;
    }
    // The delivered file, made by the same command run.sh runs.
    static QString deliveredFile()
    {
        const QString path = testsupport::newTempDir() + QStringLiteral("/kardu.dat");
        QProcess maker;
        maker.start(QStringLiteral(OSTRIVAN_MAKEDATA), { path });
        maker.waitForFinished(60000);
        EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
        return path;
    }
    void openForm(const QString &file)
    {
        ASSERT_TRUE(testsupport::openAsDataFile(file));
        // The main window takes the mode from the file: a delivered file starts in the initial entry.
        bStar = dbData->scalar(QStringLiteral("SELECT Star FROM System")).toBool();
        Commands::clear();
        testsupport::useMdiArea(area, QSize(1000, 700));
        installSubscriberCommands();
        ASSERT_TRUE(Commands::run(QStringLiteral("fNewUser")));
        form = fNewUser::instance();
        ASSERT_TRUE(form);
    }
    QWidget *focus() const { return form->focusWidget() ? form->focusWidget() : form.data(); }
    QString focused() const { return form->focusWidget() ? inputOf(form->focusWidget())->objectName() : QString(); }
    void enter() { QTest::keyClick(focus(), Qt::Key_Return); }
    // Chinese arrives as the input method's commit, digits as keys.
    void commit(const QString &text) { testsupport::commitText(focus(), text); }
    void keys(const QString &text) { QTest::keyClicks(focus(), text); }
    // Starts a new subscriber with the Enter on the focused default button and walks up to the subscriber type.
    void walkToType()
    {
        form->CmdNew->setFocus();
        enter();
        ASSERT_EQ(form->CmdNew->text(), "确定新增 &O");
        ASSERT_EQ(focused(), "txtYongHuBanhao");
        enter();
        ASSERT_EQ(focused(), "txtName");
        commit(QStringLiteral("赵六"));
        for (const char *stop : { "txtDH", "txtDW", "txtAddress" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
        commit(QStringLiteral("幸福路2号"));
        for (const char *stop : { "txtShengFeiZheng", "cboQiYi", "cboLX" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
    }

    testsupport::ScriptedSeams seams;
    QMdiArea area;
    QLabel *status = nullptr;
    QPointer<fNewUser> form;
};

TEST_F(FirstSubscriberTest, TheDeliveredFileCarriesStarterTypesAndTakesAFirstSubscriberByTheEnterWalk)
{
    const QString file = deliveredFile();
    ASSERT_NO_FATAL_FAILURE(openForm(file));
    EXPECT_EQ(form->windowTitle(), "新增用户...录入初始用户");
    ASSERT_GE(form->cboLX->count(), 2);
    EXPECT_EQ(form->cboLX->itemText(0), "家庭");
    // The label says the box is required, as the note above the form explains the '*'.
    bool starred = false;
    for (QLabel *label : form->findChildren<QLabel *>())
        starred = starred || label->text() == QStringLiteral("用户类型*:");
    EXPECT_TRUE(starred);

    ASSERT_NO_FATAL_FAILURE(walkToType());
    // Enter on the empty type stays there and the status bar says why.
    enter();
    EXPECT_EQ(focused(), "cboLX");
    EXPECT_TRUE(status->text().contains(QStringLiteral("“用户类型”是必填项目"))) << status->text().toStdString();
    QTest::keyClick(focus(), Qt::Key_Down); // picks the first type from the list
    EXPECT_EQ(form->cboLX->currentText(), "家庭");
    for (const char *stop : { "txtIPdizhi", "txtYouHui", "txtCZF", "txtYeZu" }) {
        enter();
        ASSERT_EQ(focused(), stop);
    }
    EXPECT_EQ(status->text(), "就绪");
    keys(QStringLiteral("50"));
    for (const char *stop : { "dtpAZ", "dtpEnd", "cboAZRY", "txtBeiZhu" }) {
        enter();
        ASSERT_EQ(focused(), stop);
    }
    seams.messages.clear();
    seams.answers = { Seams::Yes }; // the months left, turned into credit
    enter();
    EXPECT_EQ(seams.messages.size(), 1) << seams.prompts().join("|").toStdString();
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 用户资料")).toInt(), 1);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT 名称 || '/' || 地址 || '/' || 用户类型 FROM 用户资料")).toString(),
        "赵六/幸福路2号/家庭");
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT 月租 FROM 用户资料")).toDouble(), 50.0);
}

// A file whose type list was emptied: the walk cannot go on, and the status bar says where the list is kept.
TEST_F(FirstSubscriberTest, AnEmptyTypeListIsNamedWithWhereToFillIt)
{
    const QString file = deliveredFile();
    {
        ASSERT_TRUE(testsupport::openAsDataFile(file));
        dbData->execute(QStringLiteral("DELETE FROM 用户类型"));
        CloseDataFile();
    }
    ASSERT_NO_FATAL_FAILURE(openForm(file));
    ASSERT_NO_FATAL_FAILURE(walkToType());
    for (int i = 0; i < 2; ++i) {
        enter();
        EXPECT_EQ(focused(), "cboLX");
        EXPECT_EQ(status->text(),
            "“用户类型”是必填项目，但列表是空的：请先在“资料”菜单的“用户类型”中增加，再重新打开本窗口。");
    }
    // Cancelling the new subscriber takes the hint away.
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(status->text(), "就绪");
}
