#include "SubscriberSearch.h"

#include <QStringList>

namespace subscribers {

namespace {

const QString kPaymentJoin = QStringLiteral(" FROM 用户资料 INNER JOIN 收费资料 ON 用户资料.编号 = 收费资料.编号"
                                            " WHERE (date(收费资料.收费日期) BETWEEN ? AND ?) AND ");

QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString ContainsPattern(const QString &text)
{
    QString out = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('_');
        } else {
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char('%');
}

Money LeadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else if (!(t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')))
            break;
    }
    bool ok = false;
    const Money m = Money::fromString(t.left(i), &ok);
    return ok ? m : Money();
}

SearchQuery BuildSearch(const SearchCriteria &c)
{
    SearchQuery q;
    if (c.option == SearchCriteria::YiShouFei) {
        q.sql = QStringLiteral("SELECT 用户资料.编号 AS 编号, 用户资料.名称 AS 名称, 用户资料.电话 AS 电话, "
                               "用户资料.地址 AS 地址, 用户资料.当前余额 AS 余额, 用户资料.计费状态 AS 计费中, "
                               "收费资料.收费日期 AS 收费日期, 用户资料.终止日期 AS 终止日期, 用户资料.备注 AS 备注")
            + kPaymentJoin + QStringLiteral("(用户资料.当前余额 > 0)");
        q.params = { isoDate(c.paidFrom), isoDate(c.paidTo) };
        return q;
    }
    if (c.option == SearchCriteria::QianFei) {
        q.sql = QStringLiteral("SELECT 用户资料.编号, 用户资料.名称, 用户资料.电话, 用户资料.地址, 用户资料.当前余额, "
                               "用户资料.计费状态, 收费资料.收费日期, 用户资料.终止日期, 用户资料.备注")
            + kPaymentJoin + QStringLiteral("(用户资料.当前余额 < 0)");
        q.params = { isoDate(c.endFrom), isoDate(c.endTo) };
        return q;
    }

    QStringList where;
    auto add = [&](const QString &condition, const QVariant &value) {
        where << condition;
        q.params << value;
    };
    auto contains = [&](const QString &field, const QString &text) {
        if (!text.isEmpty())
            add(field + QStringLiteral(" LIKE ? ESCAPE '\\'"), ContainsPattern(text));
    };
    auto equals = [&](const QString &field, const QString &text) {
        if (!text.isEmpty())
            add(field + QStringLiteral(" = ?"), text);
    };

    // Both days whole: a value stored with a time still counts for its day. A subscriber without a start date
    // (none stored, or none that reads as a date) is never hidden by the date range.
    where << QStringLiteral("date(开通日期) IS NULL OR date(开通日期) BETWEEN ? AND ?");
    q.params << isoDate(c.installFrom) << isoDate(c.installTo);
    contains(QStringLiteral("名称"), c.name);
    equals(QStringLiteral("销售人员"), c.salesman);
    contains(QStringLiteral("单位"), c.unit);
    equals(QStringLiteral("用户类型"), c.type);
    contains(QStringLiteral("IP地址"), c.ip);
    equals(QStringLiteral("区域"), c.area);
    contains(QStringLiteral("地址"), c.address);
    contains(QStringLiteral("电话"), c.phone);
    if (!c.billing.isEmpty())
        where << (c.billing == QStringLiteral("未报停") ? QStringLiteral("计费状态 <> 0")
                                                        : QStringLiteral("计费状态 = 0"));
    contains(QStringLiteral("身份证"), c.idCard);
    if (!c.balanceTo.isEmpty()) {
        where << QStringLiteral("当前余额 BETWEEN ? AND ?");
        q.params << LeadingNumber(c.balanceFrom).toVariant() << LeadingNumber(c.balanceTo).toVariant();
    }

    QStringList parts;
    for (const QString &w : where)
        parts << QLatin1Char('(') + w + QLatin1Char(')');
    q.sql = QStringLiteral("SELECT * FROM 用户资料 WHERE ") + parts.join(QStringLiteral(" AND "));
    return q;
}

} // namespace subscribers
