/*
 * Tests what the subscriber form prints and its dialog for other information. The registration
 * card and the relocation record leave their content in basPrintTv, where the tests read it by
 * index, while printing the whole record goes to a fake list printer that logs its calls. The
 * other-information dialog is modal, so each test queues its steps before the click that opens it.
 * Printer maker, commands, preview window and print state are global: SetUp sets them and TearDown
 * clears them again.
 */
#include "subscribers/SubscriberDocuments.h"
#include "SubscriberFixture.h"
#include "desktop/Commands.h"
#include "printing/LiveText.h"
#include "printing/PrintOutput.h"
#include "printing/basPrintTv.h"
#include "printing/fPrint.h"
#include "printing/modPrintOut.h"
#include "report/ReportComponents.h"
#include "subscribers/DateBox.h"
#include "subscribers/SubscriberDocumentCommands.h"
#include "subscribers/fMenu.h"
#include "subscribers/fNewUser.h"
#include "subscribers/fZiLiao.h"

#include "subscribers/DataControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Records what the record print hands the list printer.
struct PrinterLog
{
    // Call names in the order they came, so that a test can check the sequence and not just the
    // values.
    QStringList calls;
    int kind = 0;
    bool preview = false;
    QString title;
    // Names and values belong together by index.
    QVariantList names;
    QVariantList values;
};

// Writes into a log owned by the fixture, because the printer itself belongs to the code that
// asked the maker for it and may be gone when the test looks.
class FakeListPrinter : public report::AbstractListPrinter
{
public:
    explicit FakeListPrinter(PrinterLog &log) : m_log(log) { }
    void SetListView(QTreeWidget *) override { m_log.calls << "SetListView"; }
    void SetLayoutKind(int kind) override
    {
        m_log.calls << "SetLayoutKind";
        m_log.kind = kind;
    }
    void SetPreview(bool preview) override
    {
        m_log.calls << "SetPreview";
        m_log.preview = preview;
    }
    void SetTitle(const QString &title) override
    {
        m_log.calls << "SetTitle";
        m_log.title = title;
    }
    void SetExtraText(const QString &) override { m_log.calls << "SetExtraText"; }
    void SetHeaderFooter(const QVariantList &, const QVariantList &) override { m_log.calls << "SetHeaderFooter"; }
    void SetOption(bool) override { m_log.calls << "SetOption"; }
    bool LoadList() override
    {
        m_log.calls << "LoadList";
        return true;
    }
    bool LoadTable(const QVariantList &names, const QVariantList &values) override
    {
        m_log.calls << "LoadTable";
        m_log.names = names;
        m_log.values = values;
        // False for a record without fields, so the caller sees that there was nothing to load.
        return !names.isEmpty();
    }
    void PageSetup(bool, const std::shared_ptr<engine::Recordset> &, const QString &) override
    {
        m_log.calls << "PageSetup";
    }
    void PrintOut(int) override { m_log.calls << "PrintOut"; }

private:
    PrinterLog &m_log;
};

// End of the message for a failed document; the cause stands in front of it.
const QString kPrintFailure = QStringLiteral(" 检查打印机是否安装或文件是否完整！");

} // namespace

class SubscriberDocumentsTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        // These globals outlive a test, so each one starts from the same values.
        iOpenForms = 0;
        bStar = true;
        // Fixes today, which is the print date on the card and the date of a relocation.
        seams.clock = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
        dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES ('家庭')");
        Commands::clear();
        installSubscriberDocumentCommands();
        modPrintOut::ResetForNewRun();
        // The maker holds this fixture, so TearDown must take it out before the fixture is gone.
        report::setListPrinterMaker([this] { return std::make_unique<FakeListPrinter>(printer); });
    }
    void TearDown() override
    {
        // The preview is closed first, while the form whose address box its content may read still
        // exists.
        if (fPrint *w = fPrint::Instance())
            w->close();
        delete fMenu::instance();
        delete form;
        // Objects given to deleteLater() go only when such events are handled, and no event loop
        // runs here. This does it before the base TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modPrintOut::ResetForNewRun();
        report::setListPrinterMaker(nullptr);
        Commands::clear();
        bStar = false;
        SubscriberFixture::TearDown();
    }
    // Opens the form on the rows already in the table, so add them first. Messages from loading
    // are dropped, so a test counts its own. Delete the form before loading another, since the
    // pointer to it is overwritten.
    fNewUser *load()
    {
        form = new fNewUser;
        form->Form_Load();
        seams.messages.clear();
        return form;
    }
    void addFullSubscriber()
    {
        // 其它资料 is left out, so the memo starts as Null.
        dbData->execute(
            QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 电话, 地址, 身份证, 用户类型, 初装费, 月租, "
                           "开通日期, 终止日期, 当前余额, 计费状态) VALUES ('Y000007', '张三网吧', "
                           "'6612345', '中山路8号', '110101199001011234', '家庭', 300, 50, ?, ?, 150.5, 1)"),
            { QDate(2026, 5, 1), QDate(2026, 12, 31) });
    }
    QString memo(const QString &number)
    {
        // Null and an empty text both come back as "", so this cannot tell them apart.
        return dbData->scalar(QStringLiteral("SELECT 其它资料 FROM 用户资料 WHERE 编号 = ?"), { number }).toString();
    }
    // Runs a step while the modal other-information dialog is up, then the dialog's click.
    void whileDialogOpen(const std::function<void(fZiLiao &)> &step)
    {
        // Call this before the click: the click does not return while the dialog is open, and the
        // timer fires inside the dialog's own event loop. The step is copied because the timer
        // outlives this call. If no dialog opens, the timer waits for the next event processing
        // and finds none.
        QTimer::singleShot(0, [step, this] {
            fZiLiao *dialog = fZiLiao::instance();
            dialogSeen = dialog != nullptr;
            if (dialog)
                step(*dialog);
        });
    }

    testsupport::ScriptedSeams seams;
    QPointer<fNewUser> form;
    PrinterLog printer;
    // Set when the queued step runs, and not reset by whileDialogOpen(), so a test that opens the
    // dialog twice clears it in between.
    bool dialogSeen = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Content lists

TEST(RelocationContentTest, TheSlotFillsItsOwnPairAndAnyOtherSlotTheThird)
{
    const QDate today(2026, 12, 17);
    const QVariant address = QStringLiteral("新华路12号");
    // A variant that holds an empty QString has a type, so in Qt 6 its isNull() is false, unlike
    // that of an empty QVariant().
    const QVariant e = QString();
    struct Case
    {
        int slot;
        QVariantList expected;
    };
    // Slot n fills the items at 2(n-1) and the one after: slot 2 puts the date at index 2 and the
    // address at 3. Slots 0 and 7 end up in the third pair.
    const Case cases[] = {
        { 1, { today, address, e, e, e, e } },
        { 2, { e, e, today, address, e, e } },
        { 3, { e, e, e, e, today, address } },
        { 0, { e, e, e, e, today, address } },
        { 7, { e, e, e, e, today, address } },
    };
    for (const Case &c : cases) {
        const QVariantList items = SubscriberDocuments::RelocationContent(c.slot, today, address);
        EXPECT_EQ(items, c.expected) << c.slot;
        // Empty pairs are empty texts, not missing values: the layout draws them as nothing without a failure.
        for (const QVariant &v : items)
            EXPECT_FALSE(v.isNull()) << c.slot;
    }
}

TEST_F(SubscriberDocumentsTest, CardContentIsWhatTheFormShowsInTheCardsOrder)
{
    addFullSubscriber();
    load();
    const QVariantList items
        = SubscriberDocuments::RegCardContent(SubscriberDocuments::RegCardValuesOf(*form), QDate(2026, 5, 20));
    // The last date is the day of printing, not a field of the subscriber.
    const QVariantList expected { QStringLiteral("张三网吧"), QStringLiteral("Y000007"), QStringLiteral("6612345"),
        QStringLiteral("110101199001011234"), QStringLiteral("家庭"), QDate(2026, 5, 1), QStringLiteral("中山路8号"),
        form->txtCZF->text(), QDate(2026, 12, 31), QDate(2026, 5, 20) };
    EXPECT_EQ(items, expected);
    // Without this, two blank texts would pass the comparison above.
    EXPECT_FALSE(form->txtCZF->text().isEmpty());
}

TEST_F(SubscriberDocumentsTest, CardPrintedWhileAddingCarriesTheTypedUnsavedValues)
{
    // The test expects the card in a PDF file, which is the way taken when there is no printer.
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    addFullSubscriber();
    load();
    form->CmdNew->click();
    ASSERT_TRUE(form->isEditing());
    form->txtYongHuBanhao->setText(QStringLiteral("2605200043"));
    form->txtName->setText(QStringLiteral("赵六"));
    form->txtAddress->setText(QStringLiteral("幸福路2号"));
    form->dtpAZ->setValue(QDate(2026, 6, 1));
    seams.messages.clear();
    const QString pdf = testsupport::newTempDir() + "/card.pdf";
    // The answer to the question for a file name, queued before the click that asks it.
    seams.files << pdf;

    // isVisibleTo() asks whether the button would show along with the form, so the form need not
    // be on the screen.
    ASSERT_TRUE(form->cmdPrintDJ->isVisibleTo(form));
    form->cmdPrintDJ->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(basPrintTv::iPrintMode, 1);
    ASSERT_EQ(basPrintTv::cPrintContent.size(), 10);
    EXPECT_EQ(basPrintTv::cPrintContent[0].toString(), "赵六");
    EXPECT_EQ(basPrintTv::cPrintContent[1].toString(), "2605200043");
    // Index 5 is the typed installation date; index 9 is the scripted today.
    EXPECT_EQ(basPrintTv::cPrintContent[5], QVariant(QDate(2026, 6, 1)));
    EXPECT_EQ(basPrintTv::cPrintContent[6].toString(), "幸福路2号");
    EXPECT_EQ(basPrintTv::cPrintContent[9], QVariant(QDate(2026, 5, 20)));
    // Nothing was saved by printing.
    EXPECT_EQ(count("用户资料", "2605200043"), 0);
    // Printing directly leaves no preview window open.
    EXPECT_EQ(fPrint::Instance(), nullptr);
}

TEST_F(SubscriberDocumentsTest, CardSetupOpensThePreviewOnTheCard)
{
    addFullSubscriber();
    load();
    form->cmdSetup->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 1);
    // value() gives an empty variant if the content is missing, where indexing would go out of
    // range.
    EXPECT_EQ(basPrintTv::cPrintContent.value(1).toString(), "Y000007");
    EXPECT_TRUE(seams.fileRequests.isEmpty()); // nothing went to the output
}

TEST_F(SubscriberDocumentsTest, CardNeedsNoPrintRight)
{
    // Only receipts and work orders are behind the print right; the card and the relocation record are not.
    addFullSubscriber();
    // The right is taken away before the form loads, so the form starts with an operator who lacks
    // it.
    sOperator = QStringLiteral("管理员");
    dbData->execute("UPDATE SysUser SET 打印权限 = ? WHERE Name = ?", { false, sOperator });
    load();
    form->cmdSetup->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_EQ(seams.beeps, 0);
    EXPECT_NE(fPrint::Instance(), nullptr);
}

TEST_F(SubscriberDocumentsTest, DocumentFailuresTellTheCauseAndWhereToLook)
{
    addFullSubscriber();
    load();
    // One unreadable number for each layout: Print1 belongs to the card and Print20 to the
    // relocation record, the same numbers as their iPrintMode.
    SaveSetting("Print1", "sngBi", "abc");
    SaveSetting("Print20", "TitleSize", "abc");
    const std::function<void()> requests[] = {
        [&] { form->cmdPrintDJ->click(); },
        [&] { form->cmdSetup->click(); },
        [&] { SubscriberDocuments::YJprint(*form, 2); },
    };
    for (const auto &request : requests) {
        seams.messages.clear();
        request();
        // Exactly one message per request, so a failure is not reported a second time further up.
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("类型不匹配") + kPrintFailure);
        EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    }
    EXPECT_EQ(fPrint::Instance(), nullptr);
    EXPECT_TRUE(seams.fileRequests.isEmpty());
}

TEST_F(SubscriberDocumentsTest, RelocationMenuPrintsTheChosenSlotWithTheLiveAddress)
{
    addFullSubscriber();
    load();
    ASSERT_TRUE(form->cmdYJ->isVisibleTo(form));
    form->cmdYJ->click();
    fMenu *menu = fMenu::instance();
    // The click returns with the menu still up, and only the menu shows: the window that owns it
    // stays hidden.
    ASSERT_TRUE(menu->mnuYj->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->windowTitle(), "常用");
    EXPECT_EQ(menu->mnuYj->title(), "移机打印 &R");
    QStringList items;
    for (QAction *a : menu->mnuYj->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList { "一次移机", "二次移机", "三次移机" }));
    // The item is triggered directly below, so the open menu is put away first.
    menu->mnuYj->hide();

    menu->mnuTwo->trigger();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 20);
    const QVariantList &c = basPrintTv::cPrintContent;
    ASSERT_EQ(c.size(), 6);
    // The pairs of the first and third relocation are empty texts.
    for (int i : { 0, 1, 4, 5 })
        EXPECT_EQ(c[i], QVariant(QString())) << i;
    EXPECT_EQ(c[2], QVariant(QDate(2026, 5, 20)));
    // The date is a plain value, but the address has to go through Resolve(), which gives the text
    // of the moment.
    EXPECT_EQ(basPrintTv::Resolve(c[3]).toString(), "中山路8号");
    // The record reads the address box each time it is drawn.
    form->txtAddress->setText(QStringLiteral("解放路3号"));
    EXPECT_EQ(basPrintTv::Resolve(c[3]).toString(), "解放路3号");
    EXPECT_TRUE(seams.fileRequests.isEmpty()); // never printed without the preview
}

TEST_F(SubscriberDocumentsTest, EachMenuItemFillsItsOwnSlot)
{
    addFullSubscriber();
    load();
    fMenu *menu = fMenu::instance();
    // Each action with the index of its date; the address follows at the next index.
    const std::pair<QAction *, int> items[] = { { menu->mnuOne, 0 }, { menu->mnuTwo, 2 }, { menu->mnuThree, 4 } };
    for (const auto &[action, dateIndex] : items) {
        action->trigger();
        ASSERT_EQ(basPrintTv::cPrintContent.size(), 6);
        // Steps from pair to pair. For mnuTwo only i = 2 holds a date and an address; the pairs at
        // 0 and 4 must be empty.
        for (int i = 0; i < 6; i += 2) {
            const bool filled = i == dateIndex;
            EXPECT_EQ(basPrintTv::cPrintContent[i].typeId() == QMetaType::QDate, filled) << i;
            EXPECT_EQ(basPrintTv::Resolve(basPrintTv::cPrintContent[i + 1]).toString().isEmpty(), !filled) << i;
        }
    }
}

TEST_F(SubscriberDocumentsTest, PrintAllPreviewsEveryFieldOfTheCurrentRowAsARecordForm)
{
    addSubscriber("Y000001", "甲");
    addFullSubscriber();
    load();
    // With two subscribers in the table, moving to the last one shows that the print follows the
    // current row and not the first.
    form->dtaUser->moveLast();
    form->cmdPrint->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    // The settings come before LoadTable and the page setup after it. LoadList and PrintOut are
    // absent: the record is handed over as names and values and is not sent to paper.
    EXPECT_EQ(printer.calls,
        (QStringList { "SetLayoutKind", "SetPreview", "SetTitle", "SetExtraText", "SetHeaderFooter", "SetOption",
            "LoadTable", "PageSetup" }));
    EXPECT_EQ(printer.kind, 5);
    EXPECT_TRUE(printer.preview);
    EXPECT_EQ(printer.title, "用 户 登 记 表");

    // The expected names come from the table itself, so the print must list its columns completely
    // and in their order.
    auto rs = dbData->openRecordset("用户资料", engine::RecordsetType::Snapshot);
    ASSERT_EQ(printer.names.size(), rs->fieldCount());
    for (int i = 0; i < rs->fieldCount(); ++i)
        EXPECT_EQ(printer.names[i].toString(), rs->fieldName(i));
    // A name that is not found gives index -1, for which value() returns an empty variant.
    auto value = [&](const QString &field) { return printer.values.value(printer.names.indexOf(field)); };
    EXPECT_EQ(value("编号").toString(), "Y000007");
    EXPECT_EQ(value("名称").toString(), "张三网吧");
    EXPECT_EQ(value("其它资料"), QVariant(QString())); // Null prints as the empty text
}

TEST_F(SubscriberDocumentsTest, PrintAllWithoutACurrentRowGivesNothing)
{
    load();
    // The command still counts as run: the form is open, and having no row is not a failure.
    ASSERT_TRUE(Commands::run("fNewUser.cmdPrint"));
    EXPECT_TRUE(printer.calls.isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(SubscriberDocumentsTest, CommandsNeedTheOpenForm)
{
    for (const char *name :
        { "fNewUser.cmdPrint", "fNewUser.cmdSetup", "fNewUser.cmdPrintDJ", "fNewUser.cmdYJ", "fNewUser.cmdOthers" }) {
        // Registered but refused: run() returns false while no form is open, and does so without a
        // message.
        ASSERT_TRUE(Commands::has(name)) << name;
        EXPECT_FALSE(Commands::run(name)) << name;
    }
    EXPECT_TRUE(seams.messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Other information

TEST_F(SubscriberDocumentsTest, OtherInformationShowsTheRowAndSavesTheMemo)
{
    addFullSubscriber();
    dbData->execute("UPDATE 用户资料 SET 其它资料 = '旧资料' WHERE 编号 = 'Y000007'");
    load();
    // Copied out while the dialog is up, because its labels cannot be read once it is gone.
    QString caption, balance, end, shown;
    whileDialogOpen([&](fZiLiao &d) {
        caption = d.windowTitle();
        balance = d.lblYuE->text();
        end = d.lblEnd->text();
        shown = d.txtOthers->toPlainText();
        EXPECT_TRUE(d.isModal());
        EXPECT_TRUE(d.OKButton->isDefault());
        d.txtOthers->setPlainText(QStringLiteral("光猫序列号 ABC123\n二楼机房"));
        d.OKButton->click();
    });
    ASSERT_TRUE(form->cmdOthers->isEnabled());
    // Returns only after the dialog has closed, so the checks below see the final state.
    form->cmdOthers->click();
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_EQ(caption, QStringLiteral("用户:张三网吧\u3000其它资料"));
    EXPECT_EQ(balance, "150.5");
    EXPECT_EQ(end, "2026-12-31");
    EXPECT_EQ(shown, "旧资料");
    EXPECT_EQ(memo("Y000007"), QStringLiteral("光猫序列号 ABC123\n二楼机房"));
    // Saving has finished the edit; 0 means that none is pending.
    EXPECT_EQ(form->recordset()->editMode(), 0);
    // The dialog's deletion is put off, so instance() is null only once that event has been
    // handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fZiLiao::instance(), nullptr); // unloaded
}

TEST_F(SubscriberDocumentsTest, OtherInformationCancelWritesNothing)
{
    addFullSubscriber();
    dbData->execute("UPDATE 用户资料 SET 其它资料 = '旧资料' WHERE 编号 = 'Y000007'");
    load();
    whileDialogOpen([](fZiLiao &d) {
        d.txtOthers->setPlainText(QStringLiteral("不要保存"));
        d.CancelButton->click();
    });
    form->cmdOthers->click();
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(memo("Y000007"), "旧资料");
    EXPECT_EQ(form->recordset()->editMode(), 0);
    // Esc, pressed in the text box, closes it the same way.
    dialogSeen = false;
    bool shownAgain = false;
    bool leftOpen = false;
    whileDialogOpen([&](fZiLiao &d) {
        shownAgain = d.isVisible();
        d.txtOthers->setPlainText(QStringLiteral("不要保存"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the text box, where the focus would be while typing, so the key has to get from
        // there to the dialog.
        QApplication::sendEvent(d.txtOthers, &esc);
        // Should Esc leave it open, the next turn of its loop closes it rather than waiting for ever.
        QTimer::singleShot(0, &d, [&leftOpen, &d] {
            // The timer is tied to the dialog and is dropped if the dialog is deleted first;
            // leftOpen then stays false.
            leftOpen = d.isVisible();
            if (leftOpen)
                d.reject();
        });
    });
    form->cmdOthers->click();
    ASSERT_TRUE(dialogSeen) << "the dialog opened the second time";
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(leftOpen) << "Esc closed it";
    EXPECT_EQ(memo("Y000007"), "旧资料");
    EXPECT_EQ(form->recordset()->editMode(), 0);
    EXPECT_TRUE(seams.messages.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fZiLiao::instance(), nullptr) << "closed, not left open behind the form";
}

TEST_F(SubscriberDocumentsTest, OtherInformationWithoutMemoOpensEmptyAndNullValuesShowBlank)
{
    addSubscriber("Y000001", "甲");
    dbData->execute("UPDATE 用户资料 SET 当前余额 = NULL, 终止日期 = NULL WHERE 编号 = 'Y000001'");
    load();
    // Start values that no label shows, so an empty text proves that the dialog was read.
    QString balance = "x", end = "x", shown = "x";
    whileDialogOpen([&](fZiLiao &d) {
        balance = d.lblYuE->text();
        end = d.lblEnd->text();
        shown = d.txtOthers->toPlainText();
        d.OKButton->click();
    });
    form->cmdOthers->click();
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_EQ(balance, "");
    EXPECT_EQ(end, "");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(memo("Y000001"), "");
}

TEST_F(SubscriberDocumentsTest, OtherInformationRefusesARowWithoutName)
{
    // A Null name and an empty one must be refused alike.
    for (const char *name : { "NULL", "''" }) {
        // Leaves the nameless row as the only one, and so as the current row after loading.
        dbData->execute(QStringLiteral("DELETE FROM 用户资料"));
        dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES ('Y000009', %1, 1)")
                            .arg(QString::fromLatin1(name)));
        load();
        dialogSeen = false;
        // No dialog is expected, but should one open, this closes it so that the test does not
        // hang.
        whileDialogOpen([](fZiLiao &d) { d.CancelButton->click(); });
        form->cmdOthers->click();
        EXPECT_FALSE(dialogSeen) << name;
        ASSERT_EQ(seams.messages.size(), 1) << name;
        EXPECT_EQ(seams.messages[0].prompt, "请保存此用户资料后再增加其它资料！");
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
        delete form;
        // Runs a timer that is still waiting, so that it does not fire during the next round.
        QCoreApplication::processEvents();
    }
}

TEST_F(SubscriberDocumentsTest, OtherInformationWithoutCurrentRowSaysSo)
{
    load();
    // A precaution as well: a dialog opened by mistake would block the click below.
    whileDialogOpen([](fZiLiao &d) { d.CancelButton->click(); });
    form->cmdOthers->click();
    EXPECT_FALSE(dialogSeen);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "没有当前用户！");
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
    // The queued step refers to this fixture, so it has to run before the test ends.
    QCoreApplication::processEvents();
}

TEST_F(SubscriberDocumentsTest, OtherInformationFailingSaveStaysOpenAndLeavesNoPendingEdit)
{
    addFullSubscriber();
    load();
    whileDialogOpen([&](fZiLiao &d) {
        d.txtOthers->setPlainText(QStringLiteral("新资料"));
        // The file refuses the write (a subscriber changed or deleted elsewhere says so: ChangedElsewhereTest).
        dbData->execute(
            "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 用户资料 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The trigger is set only now, after loading, so that the save is what fails. Being TEMP,
        // it exists in this connection alone and goes when that closes.
        d.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        // The refused edit was given up, so the form's recordset can be moved or edited again.
        EXPECT_EQ(form->recordset()->editMode(), 0);
        // The dialog is still open after the failure and must be closed for the click below to
        // return.
        d.CancelButton->click();
    });
    form->cmdOthers->click();
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    // The memo is as empty as before; the new text did not reach the table.
    EXPECT_EQ(memo("Y000007"), "");
}
