#include "desktop/AmountBox.h"
#include "DesktopTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AmountBoxWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seams = std::make_unique<testsupport::ScriptedSeams>();
        box = std::make_unique<QLineEdit>();
        AmountBox::install(box.get(), AmountRule::amount(false));
        box->show();
        box->setFocus();
    }

    void commit(const QString &text) { testsupport::commitText(box.get(), text); }

    std::unique_ptr<testsupport::ScriptedSeams> seams;
    std::unique_ptr<QLineEdit> box;
};

TEST_F(AmountBoxWidgetTest, TypedCommittedAndPastedTextMeetTheSameRule)
{
    testsupport::typeKeys(box.get(), QStringLiteral("12。5a-"));
    EXPECT_EQ(box->text(), "12.5");
    box->clear();
    commit(QStringLiteral("１２。５元"));
    EXPECT_EQ(box->text(), "12.5");

    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("3。75 元"));
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "3.75");

    // The paste of the right-click menu.
    box->clear();
    QApplication::clipboard()->setText(QStringLiteral("8。2。1"));
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QStringLiteral("粘贴(&P)")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(box->text(), "8.21");
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(AmountBoxWidgetTest, ValueBeyondTheLimitIsRefusedWithAMessageWhenItArrivesWhole)
{
    commit(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(box->text(), "");
    QApplication::clipboard()->setText(QStringLiteral("1000000000000000"));
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(seams->prompts(), QStringList(2, "金额不能超过 9999999.99！"));
}

// A box inside a window, with a neighbour to move to and a button.
class AmountBoxFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seams = std::make_unique<testsupport::ScriptedSeams>();
        form = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(form.get());
        box = new QLineEdit(form.get());
        next = new QLineEdit(form.get());
        button = new QPushButton(QStringLiteral("确定"), form.get());
        for (QWidget *w : { static_cast<QWidget *>(box), static_cast<QWidget *>(next), static_cast<QWidget *>(button) })
            layout->addWidget(w);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // A new box in place of the old one, for the next row of a table.
    void fresh()
    {
        auto *replacement = new QLineEdit(form.get());
        delete form->layout()->replaceWidget(box, replacement);
        delete box;
        box = replacement;
        box->show();
    }

    void use(const AmountRule &rule, const QString &text = QString())
    {
        AmountBox::install(box, rule);
        box->setText(text);
        box->setFocus();
        box->end(false);
    }

    std::unique_ptr<testsupport::ScriptedSeams> seams;
    std::unique_ptr<QWidget> form;
    QLineEdit *box = nullptr;
    QLineEdit *next = nullptr;
    QPushButton *button = nullptr;
};

// Keys typed one at a time: never a message (nothing typed meanwhile is lost), a beep for a refused key, and a
// sign or a point is never moved or dropped behind the operator's back.
TEST_F(AmountBoxFormTest, TypedKeys)
{
    enum Move { End, Home, SecondChar, All };
    struct Case
    {
        const char *name;
        bool sign;
        const char *before;
        Move move;
        const char *typed;
        const char *after;
        int beeps;
    };
    const Case cases[] = {
        { "a digit before the minus", true, "-1", Home, "2", "-1", 1 },
        { "a full-width digit before the minus", true, "-1", Home, "２", "-1", 1 },
        { "a minus after the digits", true, "12", End, "-", "12", 1 },
        { "a minus inside the digits", true, "12", SecondChar, "-", "12", 1 },
        { "a minus in front", true, "12", Home, "-", "-12", 0 },
        { "a second minus in front", true, "-12", Home, "-", "-12", 1 },
        { "a minus where none is taken", false, "12", Home, "-", "12", 1 },
        { "a digit over the selected minus", true, "-1", All, "2", "2", 0 },
        { "digits after the minus", true, "-", End, "12", "-12", 0 },
        { "a second point", false, "12.5", SecondChar, ".", "12.5", 1 },
        { "a second point as full stop", false, "1.5", End, "。", "1.5", 1 },
        { "a third decimal", false, "", End, "0.005", "0.00", 1 },
        { "two decimals", false, "", End, "3。75", "3.75", 0 },
        { "a letter is dropped", false, "", End, "1a2", "12", 0 },
        { "beyond the limit stays while typing", false, "", End, "99999999", "99999999", 0 },
        { "a cent beyond the negative limit stays while typing", true, "", End, "-10000000.00", "-10000000.00", 0 },
        { "far beyond is refused key by key", false, "", End, "99999999999", "999999999", 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        use(AmountRule::amount(c.sign), QString::fromUtf8(c.before));
        switch (c.move) {
        case Home:
            QTest::keyClick(box, Qt::Key_Home);
            break;
        case SecondChar:
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_Right);
            break;
        case All:
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            break;
        case End:
            break;
        }
        seams->beeps = 0;
        testsupport::typeKeys(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(seams->beeps, c.beeps);
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join("|").toStdString();
    }
}

TEST_F(AmountBoxFormTest, HomeAndATypedDigitNeverTurnANegativeAmountPositive)
{
    use(AmountRule::amount(true, QStringLiteral("交来")), QStringLiteral("-1"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_2);
    EXPECT_EQ(box->text(), "-1");
    EXPECT_EQ(seams->beeps, 1);
    // An input method's single character is a key like any other.
    testsupport::commitText(box, QStringLiteral("２"));
    EXPECT_EQ(box->text(), "-1");
    EXPECT_EQ(seams->beeps, 2);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_2);
    EXPECT_EQ(box->text(), "-12");
    EXPECT_TRUE(seams->messages.isEmpty());
}

// Text that arrives whole, by Ctrl+V or an input method's commit of several characters, is refused with the reason.
TEST_F(AmountBoxFormTest, PastedTextSaysWhyItIsRefused)
{
    struct Case
    {
        const char *name;
        bool sign;
        const char *pasted;
        const char *after;
        const char *message; // nullptr: none
    };
    const Case cases[] = {
        { "a minus where none is taken", false, "-5", "", "交来不能为负数！" },
        { "beyond the limit", false, "10000000", "", "交来不能超过 9999999.99！" },
        { "half a fen", false, "0.005", "", "交来最多只能有两位小数！" },
        { "a cent beyond the negative limit", true, "-10000000.00", "", "交来不能超过 9999999.99！" },
        { "a cent beyond the positive limit", true, "10000000.00", "", "交来不能超过 9999999.99！" },
        { "the negative limit", true, "-9999999.99", "-9999999.99", nullptr },
        { "cleaned", true, "－3。75 元", "-3.75", nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        use(AmountRule::amount(c.sign, QStringLiteral("交来")));
        seams->messages.clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(seams->prompts(), c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList());
        // The same text committed at once by an input method.
        box->clear();
        seams->messages.clear();
        testsupport::commitText(box, QString::fromUtf8(c.pasted));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(seams->prompts(), c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList());
    }
    EXPECT_EQ(seams->beeps, 0);
}

TEST_F(AmountBoxFormTest, ATypedAmountBeyondTheLimitIsReportedOnLeavingTheBox)
{
    use(AmountRule::amount(false, QStringLiteral("滞纳金")));
    testsupport::typeKeys(box, QStringLiteral("99999999"));
    EXPECT_TRUE(seams->messages.isEmpty());
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(seams->prompts(), QStringList { "滞纳金不能超过 9999999.99！" });
    EXPECT_EQ(seams->messages[0].icon, Seams::Exclamation);
    // Within the limit again: leaving says nothing.
    box->setFocus();
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), "9999999");
    EXPECT_EQ(seams->prompts().size(), 1);
    // Moving to a button leaves the check to what the button does.
    box->setFocus();
    testsupport::typeKeys(box, QStringLiteral("9"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seams->prompts().size(), 1);
    EXPECT_EQ(seams->beeps, 0);
}

// An amount beyond the limit is complete when the operator leaves the box, whichever way: a click into another box
// says so once, exactly as Tab does.
TEST_F(AmountBoxFormTest, ABoxLeftWithTheMouseReportsTheLimitOnceAsTabDoes)
{
    const struct
    {
        const char *name;
        bool byMouse;
    } ways[] = { { "Tab", false }, { "a click into the next box", true } };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        fresh();
        use(AmountRule::amount(false, QStringLiteral("滞纳金")));
        seams->messages.clear();
        testsupport::typeKeys(box, QStringLiteral("99999999"));
        if (way.byMouse)
            QTest::mouseClick(next, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_TRUE(next->hasFocus());
        EXPECT_EQ(seams->prompts(), QStringList { "滞纳金不能超过 9999999.99！" });
        EXPECT_EQ(box->text(), QStringLiteral("99999999")) << "the operator corrects it";
    }
    EXPECT_EQ(seams->beeps, 0);
}

// What the program puts into a box (a stored amount, even one the rule would refuse now) shows as it is, with no
// message, and the operator goes on from there: the box judges every key on what it holds.
TEST_F(AmountBoxFormTest, AmountsThatTheProgramShowsBringNoMessage)
{
    enum Key { Digit0, Backspace, HomeDelete };
    struct Case
    {
        bool sign;
        const char *stored;
        bool acceptable; // the box counts what it shows as a finished amount
        Key key; // what the operator then does at the end of the box (Home, Delete: at its start)
        const char *after;
    };
    const Case cases[] = {
        { false, "12.5", true, Digit0, "12.50" },
        { true, "-3.75", true, Backspace, "-3.7" },
        { false, "100", true, Digit0, "1000" },
        { false, "0.005", false, Backspace, "0.00" },
        { false, "12345678", false, Backspace, "1234567" },
        { false, "-5", false, HomeDelete, "5" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        fresh();
        use(AmountRule::amount(c.sign), QString::fromUtf8(c.stored));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(box->hasAcceptableInput(), c.acceptable);
        switch (c.key) {
        case Digit0:
            QTest::keyClick(box, Qt::Key_0);
            break;
        case Backspace:
            QTest::keyClick(box, Qt::Key_Backspace);
            break;
        case HomeDelete:
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_Delete);
            break;
        }
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_TRUE(box->hasAcceptableInput());
    }
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->prompts().join('|').toStdString();
    EXPECT_EQ(seams->beeps, 0);
}

} // namespace
