#include "TestSupport.h"
#include "charging/basMoney.h"
#include "core/DocumentNumber.h"
#include "core/Settings.h"
#include "engine/EngineError.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentNumberTest, DefaultSettingIssuesTwoFirst)
{
    testsupport::clearSettings();
    DocumentNumber n = DocumentNumber::load("PayNumStart");
    EXPECT_EQ(n.text(), "0000001");
    EXPECT_EQ(n.offer(), "0000002");
    n.advance();
    EXPECT_EQ(n.offer(), "0000003");
}

TEST(DocumentNumberTest, WiderCounterWidensTheTextForGood)
{
    DocumentNumber n = DocumentNumber::fromLastUsed("9999999");
    EXPECT_EQ(n.offer(), "10000000");
    n.advance();
    EXPECT_EQ(n.offer(), "10000001");
    EXPECT_EQ(DocumentNumber::fromLastUsed("007").offer(), "008");
    EXPECT_EQ(DocumentNumber::fromLastUsed("abc").offer(), "001") << "a text without a number counts as 0";
    EXPECT_EQ(DocumentNumber::fromLastUsed("").offer(), "1");
    // Blanks inside the stored text are skipped rather than ending the number, which would renumber from 1.
    EXPECT_EQ(DocumentNumber::fromLastUsed(" 0000120").counter(), 121);
    EXPECT_EQ(DocumentNumber::fromLastUsed("00 0120").counter(), 121);
}

TEST(DocumentNumberTest, DuplicateRenumbersUntilStored)
{
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    QStringList taken { "0000002", "0000003" };
    QStringList tried;
    QStringList renumbered;
    const QString used = storeWithRenumbering(
        n,
        [&](const QString &number) {
            tried << number;
            if (taken.contains(number))
                engine::raise(engine::ErrDuplicateKey);
        },
        [&](const QString &number) { renumbered << number; });
    EXPECT_EQ(used, "0000004");
    EXPECT_EQ(tried, QStringList({ "0000002", "0000003", "0000004" }));
    EXPECT_EQ(renumbered, QStringList({ "0000003", "0000004" }));
    EXPECT_EQ(n.offer(), "0000005");
}

TEST(DocumentNumberTest, LaggingCounterGetsPastEveryTakenNumber)
{
    // Another workstation issued many numbers: this one renumbers past all of them in one store.
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    int attempts = 0;
    const QString used = storeWithRenumbering(n, [&](const QString &number) {
        ++attempts;
        if (number.toInt() <= 150000)
            engine::raise(engine::ErrDuplicateKey);
    });
    EXPECT_EQ(used, "0150001");
    EXPECT_EQ(attempts, 150000);
}

TEST(DocumentNumberTest, OtherErrorsAreNotRetried)
{
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    int calls = 0;
    try {
        storeWithRenumbering(n, [&](const QString &) {
            ++calls;
            engine::raise(engine::ErrLocked);
        });
        FAIL() << "the error must reach the caller";
    } catch (const engine::EngineError &e) {
        EXPECT_EQ(e.number(), engine::ErrLocked);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n.offer(), "0000002") << "a failed store does not use the number up";
}

TEST(FeeFormulaTest, BuildsTheExpression)
{
    EXPECT_EQ(basMoney::BuildExpression(Money::fromInt(300), "j*0.1"), "300*0.1");
    EXPECT_EQ(basMoney::BuildExpression(Money::fromString("12.5"), "J+j-(J)"), "12.5+12.5-(12.5)");
    EXPECT_EQ(basMoney::BuildExpression(Money::fromInt(1), "abc"), "ABC");
}

TEST(FeeFormulaTest, Evaluates)
{
    testsupport::ScriptedSeams seams;
    EXPECT_EQ(basMoney::EvalFeeFormula(Money::fromInt(300), "j*0.1").toPlainString(), "30");
    EXPECT_EQ(basMoney::EvalFeeFormula(Money::fromInt(100), "J/3").toPlainString(), "33.3333");
    EXPECT_EQ(basMoney::EvalFeeFormula(Money::fromInt(300), "").toPlainString(), "0");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST(FeeFormulaTest, BadFormulaIsReportedAndGivesZero)
{
    testsupport::ScriptedSeams seams;
    EXPECT_TRUE(basMoney::EvalFeeFormula(Money::fromInt(300), "j*").isZero());
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    seams.messages.clear();
    EXPECT_TRUE(basMoney::EvalFeeFormula(Money::fromInt(300), "j/0").isZero());
    EXPECT_EQ(seams.messages.size(), 1);
}

} // namespace
