/*
 * Drives the fSetting options dialog through its widgets and compares what they show with what
 * reaches the System section of the settings, the log table and the open-window counter
 * iOpenForms. A test usually builds the dialog, edits some fields, clicks cmdOk or cmdCancel and
 * then reads the result through stored(), logRows() or a second dialog. ScriptedSeams takes the
 * place of message boxes and folder pickers, so answers and files are queued before the click that
 * needs them, and the recorded messages and requests are checked afterwards. The last tests go
 * beyond the settings to the reset command, the tab pages and the menu entry with its right.
 */
#include "SystemDialogsSupport.h"
#include "desktop/SystemDialogCommands.h"
#include "core/SystemOptions.h"
#include "desktop/fSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>

namespace {

using testsupport::ScriptedSeams;

const QString kSystem = QStringLiteral("System");
// Expected wherever a date falls back to today. The literal 2026-12-17 in the test for OK without
// changes is this same day in its stored form, so the two have to change together.
const QDate kToday(2026, 12, 17);

class OptionsFixture : public SystemDialogFixture
{
protected:
    void SetUp() override
    {
        SystemDialogFixture::SetUp();
        loggedIn(QStringLiteral("管理员"));
    }
    // The fallback text marks a key that was never written. That keeps it apart from a key stored
    // as an empty string, as BackUpPath is after OK without a folder.
    QString stored(const QString &key) const { return GetSetting(kSystem, key, QStringLiteral("<missing>")); }
};

TEST_F(OptionsFixture, ShowsTheDefaultsWithoutTheSection)
{
    ScriptedSeams seams;
    fSetting dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(dialog.txtTitle->text(), QStringLiteral("Ostrivan"));
    EXPECT_FALSE(dialog.cekAutoBackUp->isChecked());
    EXPECT_EQ(dialog.txtPath->text(), QString());
    EXPECT_TRUE(dialog.txtPath->isReadOnly());
    EXPECT_EQ(dialog.txtBeiZhu->text(), QString());
    EXPECT_EQ(dialog.txtAutoStop->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.txtPayNumStart->text(), QStringLiteral("0000001"));
    EXPECT_EQ(dialog.txtDate->value(), 15);
    EXPECT_TRUE(dialog.cekReMony->isChecked());
    EXPECT_TRUE(dialog.cekMoneyEdit->isChecked());
    EXPECT_TRUE(dialog.CekCancelDate->isChecked());
    EXPECT_EQ(dialog.txtPaigondDanBanHao->text(), QStringLiteral("0000001"));
    // Index 0 of both option pairs is the choice by date and is stored as True; index 1 is stored
    // as False.
    EXPECT_TRUE(dialog.OptYiJiao[0]->isChecked());
    EXPECT_TRUE(dialog.OptQianFei[0]->isChecked());
    EXPECT_EQ(dialog.dtpYiJiao->date(), kToday);
    EXPECT_EQ(dialog.dtpQianFei->date(), kToday);
    EXPECT_EQ(dialog.txtyuEYiJiao->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.txtYuEQianFei->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.cboShuFei->currentIndex(), 0);
    EXPECT_EQ(dialog.cboShiGongDan->currentIndex(), 0);
    // The serial counter, read-only and never written back.
    EXPECT_EQ(dialog.txtAutoNum->text(), QStringLiteral("000042"));
    EXPECT_FALSE(dialog.txtAutoNum->isEnabled());
    EXPECT_EQ(dialog.currentTab(), 0);
}

TEST_F(OptionsFixture, SavedValuesComeBackAndAreStoredInTheirTextForms)
{
    ScriptedSeams seams;
    {
        // The inner scope destroys this dialog before the second one is built, so whatever the
        // second shows must have come from the stored settings and not from leftover widgets.
        fSetting dialog;
        // The window counts as open from construction on; show() is not called in this test.
        EXPECT_EQ(iOpenForms, 1);
        dialog.txtTitle->setText(QStringLiteral("城东营业厅"));
        dialog.cekAutoBackUp->setChecked(true);
        dialog.txtPath->setText(QStringLiteral("/srv/备份"));
        dialog.txtBeiZhu->setText(QStringLiteral("月租"));
        // AutoStop is plain text to the dialog: a value that is no number passes OK without a
        // message and is stored as typed.
        dialog.txtAutoStop->setText(QStringLiteral("abc"));
        dialog.txtPayNumStart->setText(QStringLiteral("0000120"));
        dialog.txtDate->setValue(31);
        dialog.cekReMony->setChecked(false);
        dialog.cekMoneyEdit->setChecked(false);
        dialog.CekCancelDate->setChecked(false);
        dialog.txtPaigondDanBanHao->setText(QStringLiteral("0000077"));
        dialog.OptYiJiao[1]->setChecked(true);
        // The limits have to pass the check made on OK: 2027-03-01 lies after 2027-02-28, and 50.5
        // lies above -3. Swapping either pair would keep the dialog open and store nothing.
        dialog.dtpYiJiao->setDate(QDate(2027, 3, 1));
        dialog.txtyuEYiJiao->setText(QStringLiteral("50.5"));
        dialog.OptQianFei[1]->setChecked(true);
        dialog.dtpQianFei->setDate(QDate(2027, 2, 28));
        dialog.txtYuEQianFei->setText(QStringLiteral("-3"));
        dialog.cboShuFei->setCurrentIndex(1);
        dialog.cboShiGongDan->setCurrentIndex(1);
        dialog.cmdOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The counter drops when the dialog is accepted, while the object itself still exists.
        EXPECT_EQ(iOpenForms, 0);
    }
    EXPECT_EQ(seams.messages.size(), 0);
    EXPECT_EQ(stored("Title"), QStringLiteral("城东营业厅"));
    // Check boxes are stored as 1 or 0, the option pairs as True or False, and dates as
    // year-month-day. A change to one of these forms affects the readers of the same keys as well
    // as this dialog.
    EXPECT_EQ(stored("AutoBackUp"), QStringLiteral("1"));
    EXPECT_EQ(stored("ReReadMony"), QStringLiteral("0"));
    EXPECT_EQ(stored("MoneyEdit"), QStringLiteral("0"));
    EXPECT_EQ(stored("UseDate"), QStringLiteral("0"));
    EXPECT_EQ(stored("AutoStop"), QStringLiteral("abc"));
    EXPECT_EQ(stored("CalcDate"), QStringLiteral("31"));
    EXPECT_EQ(stored("YiJiao"), QStringLiteral("False"));
    EXPECT_EQ(stored("QianFei"), QStringLiteral("False"));
    EXPECT_EQ(stored("YiJiaoDate"), QStringLiteral("2027-03-01"));
    EXPECT_EQ(stored("QianFeiDate"), QStringLiteral("2027-02-28"));
    // The format boxes store the number and its label together. Reading goes by the number in
    // front, so the label may differ without changing the selection.
    EXPECT_EQ(stored("收费单格式"), QStringLiteral("1-Velsor格式"));
    EXPECT_EQ(stored("施工单格式"), QStringLiteral("1-增‘IP-网关-DNS-MAC’字样格式"));
    EXPECT_EQ(logRows(QStringLiteral("系统设置"), QStringLiteral("管理员")), 1);
    // The readers elsewhere agree with the stored forms.
    EXPECT_TRUE(GetSettingBool(kSystem, "AutoBackUp", false));
    // The fallbacks passed to these readers differ from the stored values (true against 0, 15
    // against 31), so a reader that failed to understand the text would return the fallback and be
    // noticed.
    EXPECT_FALSE(GetSettingBool(kSystem, "ReReadMony", true));
    EXPECT_EQ(GetSettingInt(kSystem, "CalcDate", 15), 31);

    fSetting again;
    const SystemOptions shown = again.shownOptions();
    EXPECT_EQ(shown.title, QStringLiteral("城东营业厅"));
    EXPECT_TRUE(shown.autoBackUp);
    EXPECT_EQ(shown.backUpPath, QStringLiteral("/srv/备份"));
    EXPECT_EQ(shown.beiZhu, QStringLiteral("月租"));
    EXPECT_EQ(shown.payNumStart, QStringLiteral("0000120"));
    EXPECT_EQ(shown.calcDate, 31);
    EXPECT_FALSE(shown.reReadMony);
    EXPECT_FALSE(shown.moneyEdit);
    EXPECT_FALSE(shown.useDate);
    EXPECT_EQ(shown.paiGongDanNum, QStringLiteral("0000077"));
    EXPECT_FALSE(shown.yiJiaoByDate);
    EXPECT_FALSE(shown.qianFeiByDate);
    EXPECT_EQ(shown.yiJiaoDate, QDate(2027, 3, 1));
    EXPECT_EQ(shown.qianFeiDate, QDate(2027, 2, 28));
    EXPECT_EQ(shown.yuEYiJiao, QStringLiteral("50.5"));
    EXPECT_EQ(shown.yuEQianFei, QStringLiteral("-3"));
    EXPECT_EQ(shown.receiptFormat, 1);
    EXPECT_EQ(shown.workOrderFormat, 1);
}

// OK writes the keys whether or not a field was touched. Defaults thereby become stored values:
// the date that stood for today is fixed as 2026-12-17 from then on.
TEST_F(OptionsFixture, OkWithoutChangesRewritesEveryKeyAndLogsOnce)
{
    ScriptedSeams seams;
    fSetting dialog;
    dialog.cmdOk->click();
    for (const QString &key : SystemOptions::keysInSaveOrder())
        EXPECT_NE(stored(key), QStringLiteral("<missing>")) << key.toStdString();
    // An option added to or removed from the save order must be matched here.
    EXPECT_EQ(SystemOptions::keysInSaveOrder().size(), 19);
    EXPECT_EQ(stored("PayNumStart"), QStringLiteral("0000001"));
    EXPECT_EQ(stored("YiJiao"), QStringLiteral("True"));
    EXPECT_EQ(stored("YiJiaoDate"), QStringLiteral("2026-12-17"));
    EXPECT_EQ(stored("收费单格式"), QStringLiteral("0-缺省格式"));
    EXPECT_EQ(stored("BackUpPath"), QString());
    EXPECT_EQ(logRows(QStringLiteral("系统设置")), 1);
}

// One row of the limits table. An empty message means that OK is accepted, and focus is then not
// looked at; otherwise focus is the object name of the input that must hold the focus after the
// refusal.
struct LimitCase
{
    QDate paidDate;
    QDate arrearsDate;
    QString paidBalance;
    QString arrearsBalance;
    bool byDate; // both frames
    QString message; // empty: accepted
    const char *focus;
};

TEST_F(OptionsFixture, PaidUpLimitsMustLieAboveTheArrearsLimits)
{
    const QString dates = QStringLiteral("已交费用户的期限应大于欠费用户的期限！请重新设置。");
    const QString balances = QStringLiteral("已交费用户的余额应大于欠费用户的余额！请重新设置。");
    const QDate d(2027, 1, 10);
    // Both pairs are checked whichever option is selected: the second row fails on dates with
    // byDate false, the third on balances with byDate true. Equal limits pass. Balances are
    // compared by their leading number, so 12.5元 counts as 12.5 against 12.4, while 9.99 against
    // 10 is refused, although as text it would sort higher.
    const QList<LimitCase> cases {
        { d, d, "0", "0", true, QString(), "" },
        { d.addDays(-1), d, "0", "0", false, dates, "dtpYiJiao" },
        { d.addDays(1), d, "5", "10", true, balances, "txtyuEYiJiao" },
        { d, d, "5", "5", false, QString(), "" },
        { d, d, "12.5元", "12.4", true, QString(), "" },
        { d, d, "9.99", "10", false, balances, "txtyuEYiJiao" },
        { d, d, "abc", "", true, QString(), "" }, // no leading number counts as 0
        { d, d, "  7", "6x", true, QString(), "" },
        { d, d, "-1", "0", true, balances, "txtyuEYiJiao" },
        // Both wrong: the date is reported first.
        { d.addDays(-3), d, "1", "2", true, dates, "dtpYiJiao" },
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.paidBalance.toStdString() + " / " + c.arrearsBalance.toStdString());
        // An accepted row leaves its keys behind, and the refused rows expect YiJiaoDate to be
        // missing, so the settings start empty in each round.
        testsupport::clearSettings();
        ScriptedSeams seams;
        fSetting dialog;
        // The visibility and focus checks further down need a window that is really shown.
        dialog.show();
        dialog.OptYiJiao[c.byDate ? 0 : 1]->setChecked(true);
        dialog.OptQianFei[c.byDate ? 0 : 1]->setChecked(true);
        dialog.dtpYiJiao->setDate(c.paidDate);
        dialog.dtpQianFei->setDate(c.arrearsDate);
        dialog.txtyuEYiJiao->setText(c.paidBalance);
        dialog.txtYuEQianFei->setText(c.arrearsBalance);
        // Clearing the settings does not remove log rows. They add up over the accepted rows of
        // the table, so the count is compared with the one before the click.
        const int rowsBefore = logRows(QStringLiteral("系统设置"));
        dialog.cmdOk->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(seams.messages.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(logRows(QStringLiteral("系统设置")), rowsBefore + 1);
            continue;
        }
        // Stops the test on a mismatch, because the next lines index the first message.
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages[0].prompt, c.message);
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
        EXPECT_TRUE(dialog.isVisible());
        // A refusal brings the page with the limits to the front, since the wrong input may be on
        // a page that is not showing; the dialog starts on page 0.
        EXPECT_EQ(dialog.currentTab(), 2);
        EXPECT_TRUE(dialog.page(2)->isVisible());
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
        EXPECT_EQ(stored("YiJiaoDate"), QStringLiteral("<missing>"));
        EXPECT_EQ(logRows(QStringLiteral("系统设置")), rowsBefore);
        // After a refusal the dialog is still open and has to be closed before the next round
        // builds its own.
        dialog.reject();
    }
}

TEST_F(OptionsFixture, CancelStoresNothing)
{
    ScriptedSeams seams;
    fSetting dialog;
    dialog.txtTitle->setText(QStringLiteral("别的"));
    dialog.cmdCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored("Title"), QStringLiteral("<missing>"));
    EXPECT_EQ(logRows(QStringLiteral("系统设置")), 0);
    EXPECT_EQ(iOpenForms, 0);
}

// The number in front decides, not the label: 0-别的 selects item 0 despite its unknown label. Text
// without a number, an empty value and a number without an item, such as 7, all give item 0.
TEST_F(OptionsFixture, StoredFormatsSelectTheItemOfTheirLeadingNumber)
{
    const QList<std::pair<QString, int>> cases { { QStringLiteral("1-Velsor格式"), 1 }, { QStringLiteral("1"), 1 },
        { QStringLiteral("0-缺省格式"), 0 }, { QStringLiteral("0-别的"), 0 }, { QStringLiteral("Velsor"), 0 },
        { QString(), 0 }, { QStringLiteral("7-未知"), 0 } };
    ScriptedSeams seams;
    for (const auto &[text, index] : cases) {
        SaveSetting(kSystem, QStringLiteral("收费单格式"), text);
        SaveSetting(kSystem, QStringLiteral("施工单格式"), text);
        fSetting dialog;
        EXPECT_EQ(dialog.cboShuFei->currentIndex(), index) << text.toStdString();
        EXPECT_EQ(dialog.cboShiGongDan->currentIndex(), index) << text.toStdString();
    }
}

TEST_F(OptionsFixture, UnreadableValuesKeepTheirDefaults)
{
    ScriptedSeams seams;
    // A day count above the maximum of 31 is not cut down to 31 but dropped for the default 15.
    // The readable values stored beside the bad ones show that one bad key does not spoil the
    // others.
    SaveSetting(kSystem, "CalcDate", "40");
    SaveSetting(kSystem, "ReReadMony", "ja");
    SaveSetting(kSystem, "AutoBackUp", "1");
    SaveSetting(kSystem, "MoneyEdit", "0");
    SaveSetting(kSystem, "YiJiaoDate", "kein Datum");
    // Slashes and single-digit months and days are accepted when reading, although saving writes
    // the form with dashes and two digits.
    SaveSetting(kSystem, "QianFeiDate", "2026/5/1");
    SaveSetting(kSystem, "QianFei", "False");
    fSetting dialog;
    EXPECT_EQ(dialog.txtDate->value(), 15);
    EXPECT_TRUE(dialog.cekReMony->isChecked());
    EXPECT_TRUE(dialog.cekAutoBackUp->isChecked());
    EXPECT_FALSE(dialog.cekMoneyEdit->isChecked());
    EXPECT_EQ(dialog.dtpYiJiao->date(), kToday);
    EXPECT_EQ(dialog.dtpQianFei->date(), QDate(2026, 5, 1));
    EXPECT_TRUE(dialog.OptQianFei[1]->isChecked());
}

TEST_F(OptionsFixture, DayCountMovesOnlyWithTheArrowsBetweenZeroAnd31)
{
    ScriptedSeams seams;
    fSetting dialog;
    EXPECT_EQ(dialog.txtDate->minimum(), 0);
    EXPECT_EQ(dialog.txtDate->maximum(), 31);
    EXPECT_EQ(dialog.txtDate->singleStep(), 1);
    // The inner edit field is read-only, so a number cannot be typed; the value moves by steps.
    EXPECT_TRUE(dialog.txtDate->findChild<QLineEdit *>()->isReadOnly());
    dialog.txtDate->setValue(31);
    // A step beyond the upper end stays at 31 and does not wrap round to 0.
    dialog.txtDate->stepUp();
    EXPECT_EQ(dialog.txtDate->value(), 31);
}

TEST_F(OptionsFixture, BackupFolderComesFromTheBrowserAndACancelEmptiesIt)
{
    ScriptedSeams seams;
    const QString folder = testsupport::newTempDir();
    // The picker returns these in order: the folder for the first click, then an empty path, which
    // stands for a cancelled picker.
    seams.files = { folder, QString() };
    fSetting dialog;
    dialog.cmdPath->click();
    ASSERT_EQ(seams.fileRequests.size(), 1);
    EXPECT_EQ(seams.fileRequests[0].kind, Seams::FileDialogKind::Folder);
    EXPECT_EQ(seams.fileRequests[0].caption, QStringLiteral("请选择软件备份目录："));
    EXPECT_EQ(dialog.txtPath->text(), QDir::toNativeSeparators(folder));
    EXPECT_EQ(stored("BackUpPath"), QStringLiteral("<missing>")); // only OK stores it
    dialog.cmdPath->click();
    EXPECT_EQ(dialog.txtPath->text(), QString());
}

TEST_F(OptionsFixture, ResetEntersTheInitialEntryModeAtOnceEvenWhenCancelled)
{
    ScriptedSeams seams;
    // Puts the main window into the started state first, so that the reset has something to undo.
    main->applyStartedState(true);
    main->toolButton(5)->setText(QStringLiteral("开户"));
    // The first click on reset is answered No and must leave the state alone; the second is
    // answered Yes.
    seams.answers = { Seams::No, Seams::Yes };
    fSetting dialog;
    dialog.cmdReset->click();
    EXPECT_TRUE(bStar);
    // The started state is held twice, in bStar and in the Star column of the System table, and
    // both have to agree after either answer.
    EXPECT_TRUE(dbData->scalar(QStringLiteral("SELECT Star FROM System")).toBool());

    dialog.cmdReset->click();
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("重设录入初始用户资料吗？"));
    EXPECT_EQ(seams.messages[1].icon, Seams::Question);
    EXPECT_EQ(seams.messages[1].buttons, Seams::YesNo);
    // Cancel comes after the confirmed reset. The reset took effect when it was confirmed and is
    // not part of what OK saves, so cancelling does not bring the old state back.
    dialog.cmdCancel->click();
    EXPECT_FALSE(bStar);
    EXPECT_FALSE(dbData->scalar(QStringLiteral("SELECT Star FROM System")).toBool());
    EXPECT_TRUE(main->mnuStar->isVisible());
    EXPECT_FALSE(main->mnuUser->menuAction()->isVisible());
    EXPECT_FALSE(main->mnuSF->menuAction()->isVisible());
    EXPECT_EQ(main->toolButton(5)->text(), QStringLiteral("开户"));
    EXPECT_EQ(logRows(QStringLiteral("系统设置")), 0);
}

TEST_F(OptionsFixture, PagesFollowTheTabsAndCtrlTabCyclesFromAnyInput)
{
    ScriptedSeams seams;
    fSetting dialog;
    dialog.show();
    // Checks enabling as well as visibility, so a hidden page left enabled also fails.
    const auto onlyPage = [&](int selected) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog.page(i)->isVisible(), i == selected) << i;
            EXPECT_EQ(dialog.page(i)->isEnabled(), i == selected) << i;
        }
    };
    onlyPage(0);
    dialog.tbsOptions->setCurrentIndex(3);
    onlyPage(3);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // The key goes straight to an input, not to the dialog, so the dialog has to catch it before
    // the input uses it. From page 3 the cycle wraps round to page 0.
    QApplication::sendEvent(dialog.cboShuFei, &ctrlTab);
    EXPECT_EQ(dialog.currentTab(), 0);
    onlyPage(0);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(dialog.txtTitle, &again);
    EXPECT_EQ(dialog.currentTab(), 1);
    onlyPage(1);
    dialog.reject();
}

TEST_F(OptionsFixture, MenuCommandNeedsTheRightAndCountsAsAnOpenWindow)
{
    ScriptedSeams seams;
    installSystemDialogCommands();
    // Stays at -1 if the dialog never appears, which makes the comparison with 1 fail.
    int openWhileShown = -1;
    // Registered before the menu call, because the callback is what closes the dialog.
    whenShown<fSetting>([&openWhileShown](fSetting *d) {
        openWhileShown = iOpenForms;
        d->cmdOk->click();
    });
    main->mnuSysOption_Click();
    EXPECT_EQ(openWhileShown, 1);
    EXPECT_EQ(iOpenForms, 0);
    EXPECT_EQ(logRows(QStringLiteral("系统设置")), 1);

    // 张三 lacks 系统设置: nothing opens and nothing is logged.
    sOperator = QStringLiteral("张三");
    // The operator name and the current operator record are separate state, so both are moved to
    // 张三.
    ModSql::PositionOperator(sOperator);
    bool opened = false;
    whenShown<fSetting>([&opened](fSetting *d) {
        opened = true;
        d->reject();
    });
    main->mnuSysOption_Click();
    // Lets pending events run, so that a dialog opened with a delay would still be noticed before
    // the check.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(logRows(QStringLiteral("系统设置")), 1);
}

} // namespace
