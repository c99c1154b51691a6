/*
 * Turns a list of conditions into the WHERE part of an SQL statement. buildConditionTail checks
 * each condition and joins the texts that conditionText makes. conditionText picks the SQL form by
 * comparison first and by field type second, and the literal helpers convert the typed value or
 * throw a ComponentError naming field and value. Text values pass through sqlTextLiteral, so
 * quotes in them cannot end the literal.
 */
#include "QueryCondition.h"

#include "ComponentError.h"
#include "engine/Database.h"

#include <QDate>
#include <QRegularExpression>

namespace report {

namespace {

[[noreturn]] void badValue(const QueryCondition &c, const QString &expected)
{
    throw ComponentError(QStringLiteral("条件“%1”的值“%2”不正确：%3。").arg(c.field, c.value, expected));
}

QString numberLiteral(const QueryCondition &c)
{
    QString text = c.value.trimmed();
    // Full-width digits and signs typed with a Chinese input method are read as their plain forms.
    for (QChar &ch : text) {
        // Full-width digits are consecutive, so the offset from 0xFF10 gives the plain digit:
        // "－１２。５" becomes "-12.5".
        if (ch.unicode() >= 0xFF10 && ch.unicode() <= 0xFF19)
            ch = QChar(u'0' + (ch.unicode() - 0xFF10));
        else if (ch == u'．' || ch == u'。')
            ch = u'.';
        else if (ch == u'－')
            ch = u'-';
        else if (ch == u'＋')
            ch = u'+';
    }
    // Accepts "12", "12." and ".5", but refuses "1e5", "1,000" and a lone point. This check is
    // what allows the text to go into the statement unquoted.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(text).hasMatch())
        badValue(c, QStringLiteral("请输入数字"));
    // Only digits, one point and a sign pass the pattern, so the text is its own literal.
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    return text;
}

// Accepts several spellings in any case and reduces them to 1 or 0; "-1" also counts as true.
QString booleanLiteral(const QueryCondition &c)
{
    const QString v = c.value.trimmed().toLower();
    static const QStringList yes { QStringLiteral("是"), QStringLiteral("真"), QStringLiteral("true"),
        QStringLiteral("yes"), QStringLiteral("1"), QStringLiteral("-1") };
    static const QStringList no { QStringLiteral("否"), QStringLiteral("假"), QStringLiteral("false"),
        QStringLiteral("no"), QStringLiteral("0") };
    if (yes.contains(v))
        return QStringLiteral("1");
    if (no.contains(v))
        return QStringLiteral("0");
    badValue(c, QStringLiteral("请输入“是”或“否”"));
}

QString dateLiteral(const QueryCondition &c)
{
    const QString text = c.value.trimmed();
    static const QStringList formats { QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
        QStringLiteral("yyyy.M.d"), QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy年M月d日") };
    for (const QString &format : formats) {
        // The first format that gives a real date wins, so "2026/1/5" becomes '2026-01-05'. An
        // impossible day such as 2026-2-30 fits none and ends in the error below.
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return sqlTextLiteral(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    badValue(c, QStringLiteral("请按“2026-12-17”的格式输入日期"));
}

// The value as the text of a LIKE pattern: its own %, _ and \ stand for themselves.
QString likeText(const QString &value)
{
    QString out;
    for (const QChar ch : value) {
        // The backslash must be escaped as well, since conditionText names it as the escape
        // character: "50%" becomes "50\%".
        if (ch == u'%' || ch == u'_' || ch == u'\\')
            out += u'\\';
        out += ch;
    }
    return out;
}

// * and ? of a pattern typed by the operator become LIKE's % and _.
QString likePattern(const QString &value)
{
    QString out;
    for (const QChar ch : value) {
        // Only * and ? act as wildcards; other characters go through likeText, so "10%*" becomes
        // "10\%%", a literal percent sign followed by anything.
        if (ch == u'*')
            out += u'%';
        else if (ch == u'?')
            out += u'_';
        else
            out += likeText(QString(ch));
    }
    return out;
}

QString conditionText(const QueryCondition &c)
{
    const QString field = engine::quoteIdentifier(c.field);
    // Types other than numeric, boolean and date are handled as text.
    const bool text
        = !engine::isNumericType(c.fieldType) && c.fieldType != engine::dbBoolean && c.fieldType != engine::dbDate;
    auto like = [&](const QString &pattern) {
        // Both places are filled in one pass, so a "%2" inside the field name stays as it is;
        // chained arg() calls would replace it.
        return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(field, sqlTextLiteral(pattern));
    };
    switch (c.comparison) {
    case QueryCondition::Contains:
        return like(QStringLiteral("%") + likeText(c.value) + QStringLiteral("%"));
    case QueryCondition::BeginsWith:
        return like(likeText(c.value) + QStringLiteral("%"));
    case QueryCondition::EndsWith:
        return like(QStringLiteral("%") + likeText(c.value));
    case QueryCondition::Matches:
        return like(likePattern(c.value));
    case QueryCondition::IsEmpty:
        // For text, Null and the empty string both count as empty. The brackets keep this OR
        // together when the condition is joined to others with AND.
        return text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(field) : QStringLiteral("%1 IS NULL").arg(field);
    case QueryCondition::IsNotEmpty:
        return text ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(field)
                    : QStringLiteral("%1 IS NOT NULL").arg(field);
    default:
        break;
    }
    // Indexed by the enum value, so the order must match its first six entries. The pattern and
    // emptiness comparisons have returned above, and buildConditionTail has refused values outside
    // the enum.
    static const char *const operators[] = { "=", "<>", ">", ">=", "<", "<=" };
    const QString op = QLatin1String(operators[c.comparison]);
    if (engine::isNumericType(c.fieldType))
        return QStringLiteral("%1 %2 %3").arg(field, op, numberLiteral(c));
    if (c.fieldType == engine::dbBoolean)
        return QStringLiteral("%1 %2 %3").arg(field, op, booleanLiteral(c));
    // date() drops the time of day, so a stored 2026-12-17 08:30:00 equals '2026-12-17'. In this
    // form text order is also date order, which makes < and > work.
    if (c.fieldType == engine::dbDate)
        return QStringLiteral("date(%1) %2 %3").arg(field, op, dateLiteral(c));
    // Text is compared exactly as typed, including leading and trailing blanks.
    return QStringLiteral("%1 %2 %3").arg(field, op, sqlTextLiteral(c.value));
}

} // namespace

// The position of each label is its comparison's enum value, because the window casts the chosen
// index; a new entry needs the same place in both.
QStringList comparisonLabels()
{
    return { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
        QStringLiteral("<="), QStringLiteral("包含"), QStringLiteral("开头是"), QStringLiteral("结尾是"),
        QStringLiteral("匹配(*?)"), QStringLiteral("为空"), QStringLiteral("不为空") };
}

QStringList joinLabels()
{
    return { QStringLiteral("并且"), QStringLiteral("或者") };
}

QString sqlTextLiteral(const QString &text)
{
    QString quoted = text;
    quoted.remove(QChar(0)); // a NUL would end the statement's text early
    // Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Gives an empty text for no conditions. Otherwise the tail begins with a blank, so callers can
// append it directly to the source name.
QString buildConditionTail(const QList<QueryCondition> &conditions)
{
    QString tail;
    for (int i = 0; i < conditions.size(); ++i) {
        const QueryCondition &c = conditions[i];
        if (c.field.isEmpty())
            throw ComponentError(QStringLiteral("第 %1 个条件没有选择字段。").arg(i + 1));
        // The value may come from a cast list index, and conditionText uses it to index its
        // operator table.
        if (c.comparison < QueryCondition::Equal || c.comparison > QueryCondition::IsNotEmpty)
            throw ComponentError(QStringLiteral("第 %1 个条件的比较方式不正确。").arg(i + 1));
        // The first condition's own join is ignored. No brackets are set between conditions, so
        // SQL precedence applies: a OR b AND c means a OR (b AND c).
        if (i == 0)
            tail = QStringLiteral(" WHERE ");
        else
            tail += c.join == QueryCondition::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        tail += conditionText(c);
    }
    return tail;
}

} // namespace report
