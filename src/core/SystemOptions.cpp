/*
 * Moves the options of one settings section between the text store and a SystemOptions value.
 * load() starts from defaults() and replaces a field only when its stored text is usable, so a
 * missing or damaged key affects that one field alone. save() writes the fields back as text in
 * forms that load() reads again. Neither of them calls validate(), so the cross-checks are up to
 * the caller. The functions in namespace options do the text conversions and keep no state.
 */
#include "SystemOptions.h"

#include "Seams.h"
#include "Settings.h"

#include <QRegularExpression>

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kAutoBackUp = QStringLiteral("AutoBackUp");
const QString kBackUpPath = QStringLiteral("BackUpPath");
const QString kBeiZhu = QStringLiteral("BeiZhu");
const QString kAutoStop = QStringLiteral("AutoStop");
const QString kPayNumStart = QStringLiteral("PayNumStart");
const QString kCalcDate = QStringLiteral("CalcDate");
const QString kReReadMony = QStringLiteral("ReReadMony");
const QString kMoneyEdit = QStringLiteral("MoneyEdit");
const QString kUseDate = QStringLiteral("UseDate");
const QString kPaiGongDanNum = QStringLiteral("PaiGongDanNum");
const QString kYiJiao = QStringLiteral("YiJiao");
const QString kYiJiaoDate = QStringLiteral("YiJiaoDate");
const QString kyuEYiJiao = QStringLiteral("yuEYiJiao");
const QString kQianFei = QStringLiteral("QianFei");
const QString kQianFeiDate = QStringLiteral("QianFeiDate");
const QString kYuEQianFei = QStringLiteral("YuEQianFei");
const QString kReceiptFormat = QStringLiteral("收费单格式");
const QString kWorkOrderFormat = QStringLiteral("施工单格式");

// The stored text of a key, or a null text when the key is missing.
QString stored(const QString &key)
{
    // GetSetting() returns its default for a missing key, so a control character is passed as that
    // default and turned into a null text, which load() takes as the sign to keep its own value.
    const QString missing = QStringLiteral("\x01");
    const QString v = GetSetting(SystemOptions::section(), key, missing);
    return v == missing ? QString() : v;
}

QString checkText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

namespace options {

Money leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return Money();
    bool ok = false;
    QString digits = m.captured(1);
    // The pattern lets a dangling dot through, so "12." is cut to "12" before it is converted.
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    const Money value = Money::fromString(digits, &ok);
    return ok ? value : Money();
}

int leadingInteger(const QString &text)
{
    // At most nine digits are taken, so the result fits an int; a tenth digit is ignored rather
    // than overflowing. No sign is accepted, so "-1" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // The form written by dateText() comes first. All four put year, month and day in the same
    // order, so the order of trying does not change which day is read.
    for (const QString &format : { QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
             QStringLiteral("yyyy年M月d日") }) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return QDate();
}

// A whole number decides first, so both -1 and 2 tick the box; other text must be True or False in
// any letter case. ok is written on every path and must not be null.
bool parseCheck(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool isNumber = false;
    const int n = t.toInt(&isNumber);
    if (isNumber) {
        *ok = true;
        return n != 0;
    }
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return false;
    }
    *ok = false;
    return false;
}

} // namespace options

const QString &SystemOptions::section()
{
    static const QString s = QStringLiteral("System");
    return s;
}

// The position in this list is the stored option's value, and the number that starts each label
// must equal it: load() recovers the index from that number alone.
const QStringList &SystemOptions::receiptFormats()
{
    static const QStringList items { QStringLiteral("0-缺省格式"), QStringLiteral("1-Velsor格式") };
    return items;
}

const QStringList &SystemOptions::workOrderFormats()
{
    static const QStringList items { QStringLiteral("0-缺省格式"), QStringLiteral("1-增‘IP-网关-DNS-MAC’字样格式") };
    return items;
}

const QStringList &SystemOptions::keysInSaveOrder()
{
    // Repeats the order of the put() calls in save(); a key added to one must be added at the same
    // place in the other.
    static const QStringList keys { kTitle, kBeiZhu, kReReadMony, kMoneyEdit, kPayNumStart, kAutoStop, kUseDate,
        kPaiGongDanNum, kCalcDate, kAutoBackUp, kBackUpPath, kReceiptFormat, kWorkOrderFormat, kYiJiao, kYiJiaoDate,
        kyuEYiJiao, kQianFei, kQianFeiDate, kYuEQianFei };
    return keys;
}

SystemOptions SystemOptions::defaults()
{
    SystemOptions o;
    o.yiJiaoDate = Seams::today();
    // Copied rather than read from the clock again, so the two dates cannot differ across midnight
    // and the defaults pass validate().
    o.qianFeiDate = o.yiJiaoDate;
    return o;
}

SystemOptions SystemOptions::load()
{
    SystemOptions o = defaults();
    const auto text = [](const QString &key, QString *target) {
        const QString v = stored(key);
        if (!v.isNull())
            *target = v;
    };
    const auto check = [](const QString &key, bool *target) {
        const QString v = stored(key);
        bool ok = false;
        const bool on = options::parseCheck(v, &ok);
        if (!v.isNull() && ok)
            *target = on;
    };
    const auto date = [](const QString &key, QDate *target) {
        const QDate d = options::parseDate(stored(key));
        if (d.isValid())
            *target = d;
    };
    const auto format = [](const QString &key, int count, int *target) {
        const QString v = stored(key);
        if (v.isNull())
            return;
        const int index = options::leadingInteger(v);
        // leadingInteger() gives no negative number, so the upper bound is enough. With two
        // formats, "1-..." selects index 1 while "2-..." keeps the default; a text without a
        // number selects index 0.
        if (index < count)
            *target = index;
    };

    text(kTitle, &o.title);
    check(kAutoBackUp, &o.autoBackUp);
    text(kBackUpPath, &o.backUpPath);
    text(kBeiZhu, &o.beiZhu);
    text(kAutoStop, &o.autoStop);
    text(kPayNumStart, &o.payNumStart);
    {
        bool ok = false;
        const int days = stored(kCalcDate).trimmed().toInt(&ok);
        // A value outside the range keeps the default: "31" is taken, "32" leaves 15.
        if (ok && days >= 0 && days <= 31)
            o.calcDate = days;
    }
    check(kReReadMony, &o.reReadMony);
    check(kMoneyEdit, &o.moneyEdit);
    check(kUseDate, &o.useDate);
    text(kPaiGongDanNum, &o.paiGongDanNum);
    // This switch and kQianFei are stored as the words of boolText(), not as the "1" or "0" of
    // checkText(). The readers differ too: a stored 2 keeps the default here, while parseCheck()
    // would take it as ticked.
    o.yiJiaoByDate = GetSettingBool(section(), kYiJiao, true);
    date(kYiJiaoDate, &o.yiJiaoDate);
    text(kyuEYiJiao, &o.yuEYiJiao);
    o.qianFeiByDate = GetSettingBool(section(), kQianFei, true);
    date(kQianFeiDate, &o.qianFeiDate);
    text(kYuEQianFei, &o.yuEQianFei);
    format(kReceiptFormat, int(receiptFormats().size()), &o.receiptFormat);
    format(kWorkOrderFormat, int(workOrderFormats().size()), &o.workOrderFormat);
    return o;
}

void SystemOptions::save() const
{
    const auto put = [](const QString &key, const QString &value) {
        try {
            SaveSetting(section(), key, value);
        } catch (...) {
            // A setting that cannot be written is skipped; the others are still written.
        }
    };
    put(kTitle, title);
    put(kBeiZhu, beiZhu);
    put(kReReadMony, checkText(reReadMony));
    put(kMoneyEdit, checkText(moneyEdit));
    put(kPayNumStart, payNumStart);
    put(kAutoStop, autoStop);
    put(kUseDate, checkText(useDate));
    put(kPaiGongDanNum, paiGongDanNum);
    put(kCalcDate, QString::number(calcDate));
    put(kAutoBackUp, checkText(autoBackUp));
    put(kBackUpPath, backUpPath);
    // Stores the whole label, not the bare index; an index outside the list is stored as the first
    // format.
    put(kReceiptFormat, receiptFormats().value(receiptFormat, receiptFormats().first()));
    put(kWorkOrderFormat, workOrderFormats().value(workOrderFormat, workOrderFormats().first()));
    put(kYiJiao, boolText(yiJiaoByDate));
    put(kYiJiaoDate, options::dateText(yiJiaoDate));
    put(kyuEYiJiao, yuEYiJiao);
    put(kQianFei, boolText(qianFeiByDate));
    put(kQianFeiDate, options::dateText(qianFeiDate));
    put(kYuEQianFei, yuEQianFei);
}

SystemOptions::Problem SystemOptions::validate() const
{
    // Equal dates and equal balances pass, and only the first failing check is returned. The
    // balances are compared as numbers, so "9" is below "10", which a text comparison would
    // reverse.
    if (yiJiaoDate < qianFeiDate)
        return Problem::PaidDateBeforeArrearsDate;
    if (options::leadingNumber(yuEQianFei) > options::leadingNumber(yuEYiJiao))
        return Problem::ArrearsBalanceAbovePaidBalance;
    return Problem::None;
}

QString SystemOptions::problemText(Problem problem)
{
    switch (problem) {
    case Problem::PaidDateBeforeArrearsDate:
        return QStringLiteral("已交费用户的期限应大于欠费用户的期限！请重新设置。");
    case Problem::ArrearsBalanceAbovePaidBalance:
        return QStringLiteral("已交费用户的余额应大于欠费用户的余额！请重新设置。");
    case Problem::None:
        break;
    }
    return QString();
}
