#include "StatusLists.h"

#include "core/ReadRun.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QLocale>
#include <QStringList>

namespace subscribers {

namespace {

const QString kSection = QStringLiteral("System");

Threshold readThreshold(const QString &boolKey, const QString &dateKey, const QString &amountKey)
{
    Threshold t;
    t.date = Seams::today();
    try {
        t.byDate = GetSettingBool(kSection, boolKey, true);
        if (t.byDate) {
            const QDate d = SettingDate(GetSetting(kSection, dateKey));
            if (d.isValid())
                t.date = d;
        } else {
            bool ok = false;
            const Money m = Money::fromString(GetSetting(kSection, amountKey), &ok);
            t.amount = ok ? m : Money();
        }
    } catch (...) {
    }
    return t;
}

// Only values this program formatted itself enter the SQL text: a date and a decimal number.
QString dateLiteral(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

StatusList compared(const Threshold &t, const QString &op, const QString &title)
{
    // date() compares the day alone, also for a value stored with a time.
    const QString where = t.byDate ? QStringLiteral("date(终止日期) %1 %2").arg(op, dateLiteral(t.date))
                                   : QStringLiteral("当前余额 %1 %2").arg(op, t.amount.toPlainString());
    return { QStringLiteral("SELECT * FROM 用户资料 WHERE (%1)").arg(where), title };
}

} // namespace

QDate SettingDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QStringList formats { QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"),
        QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
        QStringLiteral("yyyy/M/d h:mm:ss"), QStringLiteral("yyyy-MM-ddThh:mm:ss") };
    for (const QString &f : formats) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, f);
        if (d.isValid())
            return d;
    }
    const QDate local = QLocale().toDate(t, QLocale::ShortFormat);
    return local;
}

Threshold ArrearsThreshold()
{
    return readThreshold(QStringLiteral("QianFei"), QStringLiteral("QianFeiDate"), QStringLiteral("YuEQianFei"));
}

Threshold PaidThreshold()
{
    return readThreshold(QStringLiteral("YiJiao"), QStringLiteral("YiJiaoDate"), QStringLiteral("yuEYiJiao"));
}

StatusList NoStopList()
{
    return { QStringLiteral("SELECT * FROM 用户资料 WHERE (计费状态 <> 0)"), QStringLiteral("未报停用户资料") };
}

StatusList StopCalcList()
{
    return { QStringLiteral("SELECT * FROM 用户资料 WHERE (计费状态 = 0)"), QStringLiteral("报停用户资料") };
}

StatusList ArrearsList(const Threshold &t)
{
    return compared(t, QStringLiteral("<"), QStringLiteral("欠费用户"));
}

StatusList PaidList(const Threshold &t)
{
    return compared(t, QStringLiteral(">"), QStringLiteral("已交费用户"));
}

StatusList ArrearsList()
{
    return ArrearsList(ArrearsThreshold());
}

StatusList PaidList()
{
    return PaidList(PaidThreshold());
}

UserStatistics CountUsers(engine::Database &db, modGlobe::ReadRun *reads)
{
    modGlobe::ReadRun own;
    modGlobe::ReadRun &run = reads ? *reads : own;
    UserStatistics s;
    run.step([&] { s.registered = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户资料")).toInt(); });
    run.step(
        [&] { s.unpaid = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户资料 WHERE (当前余额 = 0)")).toInt(); });
    auto walk = [&](const QString &sql, int &count, Money &sum) {
        run.step([&] {
            auto rs = db.openRecordset(sql, engine::RecordsetType::ForwardOnly);
            for (; !rs->eof(); rs->moveNext()) {
                ++count;
                sum += Money::fromVariant(rs->value(0));
            }
        });
    };
    walk(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE (当前余额 > 0)"), s.paid, s.paidSum);
    walk(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE (当前余额 < 0)"), s.arrears, s.arrearsSum);
    return s;
}

QString StatisticsMessage(const UserStatistics &s)
{
    const Money owed = s.arrearsSum.isNegative() ? -s.arrearsSum : s.arrearsSum;
    // A line break as Qt's message box shows one.
    const QString cr = QStringLiteral("\n");
    return QStringLiteral("登记用户数:") + QString::number(s.registered) + QStringLiteral("户;") + cr
        + QStringLiteral("未交费用户:") + QString::number(s.unpaid) + QStringLiteral("户") + cr
        + QStringLiteral("已交费用户:") + QString::number(s.paid) + QStringLiteral("户") + cr
        + QStringLiteral("欠费用户数:") + QString::number(s.arrears) + QStringLiteral("户") + cr + cr
        + QStringLiteral("用户当前余额合计:") + (s.paidSum - owed).toPlainString() + QStringLiteral("元;") + cr
        + QStringLiteral("已交用户余额合计:") + s.paidSum.toPlainString() + QStringLiteral("元;") + cr
        + QStringLiteral("欠费金额合计:    ") + owed.toPlainString() + QStringLiteral("元.");
}

} // namespace subscribers
