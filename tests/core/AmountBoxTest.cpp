/*
 * Runs input texts through the amount and month limits twice over: once as plain calls that clean
 * a string, and once through a real line edit with the filter installed. The plain tests hand over
 * a string that is rewritten in place and compare both the verdict and the resulting text. The
 * widget tests send typed keys, committed text and pasted text to the box and read back what it
 * kept. Scripted seams collect the messages, so a refusal can be counted and no dialog needs an
 * operator.
 */
#include "core/AmountBox.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row of the table: the text going in, the text expected afterwards, and the verdict. The sign
// flag says whether the rule under test admits negative amounts.
struct CleanCase
{
    const char *name;
    bool sign;
    const char *before;
    const char *after; // nullptr: refused, the text stays as it was
    AmountBox::Check result;
};

TEST(AmountBoxTest, CleansEveryTextByOneRule)
{
    using C = AmountBox::Check;
    // The order inside a row matters as much as the verdict: cleaning comes first, then the limit.
    // "1.2.3" loses its second point and becomes 1.23, while "x1234567890123456789012345" loses
    // the letter and is still beyond. 1000000000000000 fits a signed 64-bit integer, but times
    // 10,000 it would not, so a scaled comparison without an overflow guard could wrap and let it
    // pass.
    const CleanCase cases[] = {
        { "digits", false, "125", "125", C::Clean },
        { "letters dropped", false, "1a2b", "12", C::Clean },
        { "Chinese full stop", false, "12。5", "12.5", C::Clean },
        { "full-width digits and point", false, "１２．５", "12.5", C::Clean },
        { "one point at most", false, "1.2.3", "1.23", C::Clean },
        { "stop after a point", false, "1.5。", "1.5", C::Clean },
        { "blanks and currency dropped", false, " 3。5元 ", "3.5", C::Clean },
        { "sign refused where none is allowed", false, "-5", nullptr, C::Refused },
        { "sign in front", true, "-12.5", "-12.5", C::Clean },
        { "full-width minus", true, "－７", "-7", C::Clean },
        { "second sign dropped", true, "-1-2", "-12", C::Clean },
        { "sign only in front", true, "12-", "12", C::Clean },
        { "partial number", true, "-", "-", C::Clean },
        { "empty", false, "", "", C::Clean },
        { "largest amount", false, "9999999.99", "9999999.99", C::Clean },
        { "largest negative amount", true, "-9999999.99", "-9999999.99", C::Clean },
        { "leading zeros do not count", false, "0009999999", "0009999999", C::Clean },
        { "a cent beyond", false, "9999999.991", nullptr, C::Beyond },
        { "ten million", false, "10000000", nullptr, C::Beyond },
        { "negative beyond", true, "-10000000", nullptr, C::Beyond },
        { "twenty digits", false, "99999999999999999999", nullptr, C::Beyond },
        { "wraps a 64-bit count", true, "1000000000000000", nullptr, C::Beyond },
        { "many digits after letters", false, "x1234567890123456789012345", nullptr, C::Beyond },
    };
    for (const CleanCase &c : cases) {
        QString text = QString::fromUtf8(c.before);
        EXPECT_EQ(AmountBox::clean(AmountBox::amount(c.sign), text), c.result) << c.name;
        // A row without an expected text must come back unchanged, not half cleaned, so the input
        // itself is the expected value.
        EXPECT_EQ(text, c.after ? QString::fromUtf8(c.after) : QString::fromUtf8(c.before)) << c.name;
    }
}

TEST(AmountBoxTest, MonthsGoUpToSixHundred)
{
    // The limit is inclusive and takes fractions: 1.5 and 600 pass, 600.5 is already beyond.
    // 2147483647 is the largest signed 32-bit integer, and -1 is refused for its sign, not for its
    // size.
    for (const auto &[text, result] : std::initializer_list<std::pair<QString, AmountBox::Check>> {
             { "600", AmountBox::Check::Clean }, { "1.5", AmountBox::Check::Clean },
             { "600.5", AmountBox::Check::Beyond }, { "601", AmountBox::Check::Beyond },
             { "2147483647", AmountBox::Check::Beyond }, { "-1", AmountBox::Check::Refused } }) {
        // The bound text is const and cleaning rewrites its argument, so each round works on a
        // copy.
        QString t = text;
        EXPECT_EQ(AmountBox::clean(AmountBox::months(), t), result) << text.toStdString();
    }
}

class AmountBoxWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seams are in place before the box exists, so a message raised at any later point is
        // recorded.
        seams = std::make_unique<testsupport::ScriptedSeams>();
        box = std::make_unique<QLineEdit>();
        // This box admits no sign; the widget tests below rely on that. It is shown and focused
        // afterwards because key events are meant for a visible, focused widget.
        AmountBox::install(box.get(), AmountBox::amount(false));
        box->show();
        box->setFocus();
    }

    void commit(const QString &text) { testsupport::commitText(box.get(), text); }

    std::unique_ptr<testsupport::ScriptedSeams> seams;
    // Declared after the seams and therefore destroyed before them.
    std::unique_ptr<QLineEdit> box;
};

TEST_F(AmountBoxWidgetTest, TypedCommittedAndPastedTextMeetTheSameRule)
{
    // The full stop turns into a point as it is typed, while the letter and the trailing minus
    // leave no trace. The check for an empty message list at the end of the test shows that
    // dropping them is silent.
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
    // Qt hands ownership of this menu to the caller, so the pointer frees it when the test ends.
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    QAction *paste = nullptr;
    // Qt may append a tab and the shortcut to the label, so only its beginning is compared. The
    // label is Chinese, which means the lookup depends on Qt's Chinese translation being loaded.
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QStringLiteral("粘贴(&P)")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(box->text(), "8.21");
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(AmountBoxWidgetTest, ValueBeyondTheLimitIsRefusedWithAMessage)
{
    // Seven nines are within 9999999.99. The eighth would make 99999999, so that one key is
    // refused and the seven digits stay.
    testsupport::typeKeys(box.get(), QStringLiteral("99999999"));
    EXPECT_EQ(box->text(), "9999999");
    EXPECT_EQ(seams->prompts(), QStringList { "金额不能超过 9999999.99！" });

    box->clear();
    commit(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(box->text(), "");
    QApplication::clipboard()->setText(QStringLiteral("1000000000000000"));
    box->paste();
    EXPECT_EQ(box->text(), "");
    // The messages are not cleared in between: one refusal each for typing, committing and pasting
    // makes three.
    EXPECT_EQ(seams->prompts().size(), 3);
}

} // namespace
