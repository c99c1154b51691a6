#include "subscribers/KeyText.h"
#include "SubscriberFixture.h"
#include "engine/Connection.h"
#include "engine/Recordset.h"

#include <sqlite3.h>

namespace {

// Numbers as the register may hold them: typed at the counter since the twin check (clean, maybe full-width) and
// written by older versions (blanks around them), with twins an older file lets stand side by side.
const QStringList kHeld {
    QStringLiteral("0009"),
    QStringLiteral("０００９"),
    QStringLiteral(" 0009 "),
    QStringLiteral("0009\t"),
    QStringLiteral("\u30000009"),
    QStringLiteral("0009\u3000"),
    QStringLiteral("０0０9 "),
    QStringLiteral("Y080525000042"),
    QStringLiteral("Ｙ080525000042"),
    QStringLiteral("y08052500004２"),
    QStringLiteral("caf\u00e91"), // é as one character
    QStringLiteral("cafe\u03011"), // e and a combining accent
    QStringLiteral("CAF\u00c91"),
    QStringLiteral("\ufb0101"), // the ligature ﬁ
    QStringLiteral("A-1"),
    QStringLiteral("Ａ－１"),
    QStringLiteral("甲0001"),
    QStringLiteral("甲０００１"),
    QStringLiteral("0009 x"),
    QStringLiteral("00090"),
    QStringLiteral("009"),
    QStringLiteral("0008"),
    QStringLiteral("0009@"),
    QStringLiteral("0009["),
    QStringLiteral("\t"),
    QString(""),
};

const QStringList kTyped { QStringLiteral("0009"), QStringLiteral("０００９"), QStringLiteral(" ０００９\t"),
    QStringLiteral("y080525000042"), QStringLiteral("Ｙ０８０５２５０００４２"), QStringLiteral("CAFÉ1"),
    QStringLiteral("cafe\u03011"), QStringLiteral("fi01"), QStringLiteral("FI01"), QStringLiteral("a-1"),
    QStringLiteral("甲0001"), QStringLiteral("　甲０００１"), QStringLiteral("0009@"), QStringLiteral("0009["),
    QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("00090"), QStringLiteral("009 ") };

} // namespace

class KeyTextTest : public SubscriberFixture
{
protected:
    void hold(const QStringList &numbers)
    {
        engine::Transaction t(*dbData);
        for (const QString &n : numbers)
            dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称) VALUES (?, '户')"), { n });
        t.commit();
    }
    // What reading every row finds: the values that fold as the typed text does, in row order, each once.
    QStringList readingEveryRow(const QString &typed)
    {
        QStringList out;
        engine::Cursor rows(*dbData, QStringLiteral("SELECT 编号 FROM 用户资料 WHERE 编号 IS NOT NULL ORDER BY rowid"));
        while (rows.next()) {
            const QString v = rows.value(0).toString();
            if (!KeyText::fold(typed).isEmpty() && KeyText::fold(v) == KeyText::fold(typed) && !out.contains(v))
                out << v;
        }
        return out;
    }
};

// However a file keys its numbers, a number is found by every form its twin check takes for the same.
TEST_F(KeyTextTest, EveryHeldFormIsFoundByEveryFormThatReadsAsIt)
{
    struct Keys
    {
        const char *what;
        const char *index; // empty: the delivered index
    };
    const Keys keys[] = {
        { "delivered file (keys in letter-case-blind order)", "" },
        { "older file keyed byte by byte", "CREATE UNIQUE INDEX \"用户资料.编号\" ON 用户资料 (编号 COLLATE BINARY)" },
        { "file without a key on the number", "CREATE INDEX \"用户资料.其它\" ON 用户资料 (名称)" },
    };
    for (const Keys &k : keys) {
        SCOPED_TRACE(k.what);
        dbData->execute(QStringLiteral("DELETE FROM 用户资料"));
        if (*k.index) {
            dbData->execute(QStringLiteral("DROP INDEX IF EXISTS \"用户资料.编号\""));
            dbData->execute(QString::fromUtf8(k.index));
        }
        hold(kHeld);
        QStringList typedForms = kTyped;
        typedForms << kHeld;
        for (const QString &typed : typedForms) {
            SCOPED_TRACE(typed.toStdString());
            const QStringList expected = readingEveryRow(typed);
            EXPECT_EQ(KeyText::twins(*dbData, QStringLiteral("用户资料"), QStringLiteral("编号"), typed), expected);
            const QString stored = KeyText::stored(*dbData, QStringLiteral("用户资料"), QStringLiteral("编号"), typed);
            if (expected.isEmpty())
                EXPECT_TRUE(stored.isNull());
            else
                EXPECT_EQ(stored, expected.contains(KeyText::clean(typed)) ? KeyText::clean(typed) : expected.first());
        }
        // The forms of 0009 and of the long number are each one number.
        EXPECT_EQ(readingEveryRow(QStringLiteral("0009")).size(), 7);
        EXPECT_EQ(readingEveryRow(QStringLiteral("y080525000042")).size(), 3);
        EXPECT_EQ(readingEveryRow(QStringLiteral("café1")).size(), 3);
        EXPECT_EQ(readingEveryRow(QStringLiteral("fi01")).size(), 1);
    }
}

namespace {

int countSteps(void *steps)
{
    ++*static_cast<int *>(steps);
    return 0;
}

} // namespace

// With the delivered key a number in another form costs a few short stretches of the key, not a walk of the
// register: the engine's own step count, not a clock, tells the two apart.
TEST_F(KeyTextTest, ANumberInAnotherFormIsFoundWithoutReadingTheRegister)
{
    constexpr int kRows = 20000;
    QStringList many;
    for (int i = 0; i < kRows; ++i)
        many << QStringLiteral("Y0805%1").arg(i, 8, 10, QLatin1Char('0'));
    hold(many);
    hold({ QStringLiteral("Ｙ080500912345"), QStringLiteral(" Y080500900077") });
    auto rUser = dbData->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));

    sqlite3 *db = dbData->connection()->db;
    int steps = 0;
    sqlite3_progress_handler(db, 100, countSteps, &steps);
    const auto seekSteps = [&](const QString &typed, const QString &found) {
        steps = 0;
        EXPECT_TRUE(KeyText::seek(*dbData, *rUser, QStringLiteral("用户资料"), QStringLiteral("编号"), typed));
        EXPECT_EQ(rUser->value(QStringLiteral("编号")).toString(), found);
        return steps;
    };
    // Every 100 steps of the engine count one; reading every row takes many more.
    EXPECT_LT(seekSteps(QStringLiteral("Ｙ０８０５００９１２３４５"), QStringLiteral("Ｙ080500912345")), kRows / 100);
    EXPECT_LT(seekSteps(QStringLiteral("y080500912345"), QStringLiteral("Ｙ080500912345")), kRows / 100);
    EXPECT_LT(seekSteps(QStringLiteral("Y080500900077"), QStringLiteral(" Y080500900077")), kRows / 100);
    EXPECT_LT(seekSteps(QStringLiteral("Ｙ080500019999"), QStringLiteral("Y080500019999")), kRows / 100);
    steps = 0;
    EXPECT_FALSE(KeyText::seek(
        *dbData, *rUser, QStringLiteral("用户资料"), QStringLiteral("编号"), QStringLiteral("Ｙ080500099999")));
    EXPECT_LT(steps, kRows / 100);
    // The same twin check, read row by row, would have taken them all.
    steps = 0;
    readingEveryRow(QStringLiteral("Ｙ080500099999"));
    EXPECT_GT(steps, kRows / 100);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
}
