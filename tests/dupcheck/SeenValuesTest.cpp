#include "dupcheck/SeenValues.h"
#include "dupcheck/Form1.h"
#include "dupcheck/ValueText.h"
#include "engine/Database.h"

#include "DorvaneFixture.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using dupcheck::SeenValues;
using dupcheck::textForm;

TEST(SeenValues, RefusesOnlyAKeyItAlreadyHoldsIgnoringLetterCase)
{
    SeenValues seen;
    EXPECT_TRUE(seen.add("Abc"));
    EXPECT_FALSE(seen.add("abc"));
    EXPECT_FALSE(seen.add("ABC"));
    EXPECT_TRUE(seen.add("Abd"));
    EXPECT_TRUE(seen.add(""));
    EXPECT_FALSE(seen.add(""));
    EXPECT_TRUE(seen.add("张三"));
    EXPECT_FALSE(seen.add("张三"));
    EXPECT_TRUE(seen.add(" abc")) << "blanks are part of the value";
    EXPECT_EQ(seen.count(), 5);
}

struct TextCase
{
    const char *name;
    QVariant value;
    int fieldType;
    std::optional<QString> expected;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name << ": " << (c.value.isValid() ? c.value.typeName() : "no value") << " \""
        << c.value.toString().toStdString() << "\" as field type " << c.fieldType << " -> "
        << (c.expected ? '"' + c.expected->toStdString() + '"' : std::string("Null"));
}

class ValueTextCases : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ValueTextCases, GivesTheTextAValueIsComparedBy)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(textForm(c.value, c.fieldType), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTextCases,
    ::testing::Values(TextCase { "null", QVariant(), engine::dbText, std::nullopt },
        TextCase { "typedNull", QVariant(QMetaType(QMetaType::QString)), engine::dbText, std::nullopt },
        TextCase { "emptyText", QVariant(QString("")), engine::dbText, QString("") },
        TextCase { "text", QVariant(QString("Ab 张")), engine::dbText, QString("Ab 张") },
        TextCase { "long", QVariant(qint64(3)), engine::dbLong, QString("3") },
        TextCase { "wholeDouble", QVariant(3.0), engine::dbDouble, QString("3") },
        TextCase { "sumNoise", QVariant(0.1 + 0.2), engine::dbDouble, QString("0.3") },
        TextCase { "negative", QVariant(-12.5), engine::dbCurrency, QString("-12.5") },
        TextCase { "bigAmount", QVariant(12345678.9), engine::dbDouble, QString("12345678.9") },
        TextCase { "single", QVariant(double(1.1f)), engine::dbSingle, QString("1.1") },
        TextCase { "boolTrue", QVariant(true), engine::dbBoolean, QString("True") },
        TextCase { "boolFalse", QVariant(false), engine::dbBoolean, QString("False") },
        TextCase { "boolAsNumber", QVariant(qint64(1)), engine::dbBoolean, QString("True") },
        TextCase { "date", QVariant(QDate(2026, 12, 7)), engine::dbDate, QString("2026-12-07") },
        TextCase { "dateTime", QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), engine::dbDate,
            QString("2026-01-02 03:04:05") },
        TextCase { "binary", QVariant(QByteArray("\x01\x02", 2)), engine::dbMemo, std::nullopt }),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(DoFindSame, ListsTheLaterOccurrencesOnlyAndCreatesTheCollectionWhenMissing)
{
    Form1 form;
    ASSERT_FALSE(form.cSeen.has_value());
    for (const char *v : { "A", "b", "B", "A", "a" })
        form.DoFindSame(QString::fromUtf8(v));
    ASSERT_TRUE(form.cSeen.has_value());
    EXPECT_EQ(dorvanetest::listed(form.List1), (QStringList { "B", "A", "a" }));
    EXPECT_EQ(form.cSeen->count(), 2);
}
