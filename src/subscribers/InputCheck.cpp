#include "InputCheck.h"

#include "engine/Database.h"
#include "engine/Recordset.h"

namespace InputCheck {

namespace {
const int kFirstYear = 1990;
const int kLastYear = 2099;
} // namespace

QString tooLong(const QString &label, const QString &text, int size)
{
    if (size <= 0 || text.size() <= size)
        return QString();
    return QStringLiteral("“%1”的内容太长：最多只能有 %2 个字，现在有 %3 个字！").arg(label).arg(size).arg(text.size());
}

int textSize(const engine::Recordset *rs, const QString &field)
{
    const int i = rs ? rs->fieldIndex(field) : -1;
    return i >= 0 && rs->fieldType(i) == engine::dbText ? rs->fieldSize(i) : 0;
}

int textLimit(const engine::Database &db, const QList<std::pair<QString, QString>> &fields)
{
    int limit = 0;
    for (const auto &[table, field] : fields) {
        if (!db.tableExists(table))
            continue;
        for (const engine::FieldInfo &f : db.fields(table))
            if (f.name.compare(field, Qt::CaseInsensitive) == 0 && f.type == engine::dbText && f.size > 0)
                limit = limit > 0 ? qMin(limit, f.size) : f.size;
    }
    return limit;
}

QString notAnAmount(const QString &label, const QString &text, const AmountRule &rule)
{
    if (text.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const Money m = Money::fromString(text, &ok);
    if (ok && rule.withinLimit(m))
        return QString();
    return QStringLiteral("“%1”必须是一个金额数字（例如 40 或 40.50），").arg(label) + rule.limitMessage();
}

QString unreasonableDate(const QString &label, const QDate &date)
{
    if (!date.isValid() || (date.year() >= kFirstYear && date.year() <= kLastYear))
        return QString();
    return QStringLiteral("“%1”的日期 %2 不合理：日期必须在 %3 年至 %4 年之间！")
        .arg(label, date.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(kFirstYear)
        .arg(kLastYear);
}

QString endBeforeStart(
    const QString &endLabel, const QDate &end, const QString &startLabel, const QDate &start, const QDate &today)
{
    if (!end.isValid() || !start.isValid())
        return QString();
    // A start still to come bills nothing yet: the paid-until date then answers to today, as the opening balance
    // does.
    const QDate reference = qMin(start, today);
    const QDate lastOfMonthBefore = QDate(reference.year(), reference.month(), 1).addDays(-1);
    if (end >= lastOfMonthBefore)
        return QString();
    return QStringLiteral("“%1”(%2) 早于“%3”(%4)，不合理！")
        .arg(endLabel, end.toString(QStringLiteral("yyyy-MM-dd")), startLabel,
            start.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace InputCheck
