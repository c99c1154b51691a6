#include "AmountBox.h"

#include "Seams.h"

#include <QLineEdit>

#include <algorithm>

namespace AmountBox {

namespace {

const QChar kChineseStop(0x3002);
const QChar kFullWidthStop(0xFF0E);
const QChar kFullWidthMinus(0xFF0D);
const QChar kFullWidthZero(0xFF10);
const QChar kFullWidthNine(0xFF19);

QChar ascii(QChar c)
{
    if (c == kChineseStop || c == kFullWidthStop)
        return QLatin1Char('.');
    if (c == kFullWidthMinus)
        return QLatin1Char('-');
    if (c >= kFullWidthZero && c <= kFullWidthNine)
        return QChar(u'0' + (c.unicode() - kFullWidthZero.unicode()));
    return c;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

Rule amount(bool signAllowed)
{
    return { signAllowed, Money::fromUnits(99999999900), QStringLiteral("金额不能超过 9999999.99！") };
}

Rule months()
{
    return { false, Money::fromInt(kMaxMonths), QStringLiteral("交费月数不能超过 600 个月！") };
}

bool withinLimit(const Rule &rule, Money value)
{
    return value <= rule.limit && -value <= rule.limit;
}

Check clean(const Rule &rule, QString &text, int *cursor)
{
    QString out;
    int newCursor = cursor ? *cursor : 0;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = ascii(text.at(i));
        bool keep = false;
        if (isDigit(c)) {
            keep = true;
        } else if (c == QLatin1Char('.') && !point) {
            keep = point = true;
        } else if (c == QLatin1Char('-')) {
            if (!rule.sign)
                return Check::Refused;
            keep = out.isEmpty();
        }
        if (keep)
            out += c;
        else if (cursor && i < *cursor)
            --newCursor;
    }
    // The value's size is judged on its digits, so no text of any length can wrap a number on the way.
    const int start = out.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int pointAt = out.indexOf(QLatin1Char('.'));
    QString whole = out.mid(start, pointAt < 0 ? -1 : pointAt - start);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 12)
        return Check::Beyond;
    bool ok = false;
    const Money value = Money::fromString(out.mid(start), &ok);
    if (ok && !withinLimit(rule, value))
        return Check::Beyond;
    text = out;
    if (cursor)
        *cursor = std::clamp(newCursor, 0, int(out.size()));
    return Check::Clean;
}

Validator::Validator(const Rule &rule, QObject *parent) : QValidator(parent), m_rule(rule) { }

QValidator::State Validator::validate(QString &input, int &pos) const
{
    const Check c = clean(m_rule, input, &pos);
    m_range = c == Check::Beyond;
    // A partly typed number ("", "-", ".") is acceptable too, so an emptied box still finishes its editing.
    return c == Check::Clean ? Acceptable : Invalid;
}

void install(QLineEdit *box, const Rule &rule)
{
    auto *v = new Validator(rule, box);
    box->setValidator(v);
    QObject::connect(box, &QLineEdit::inputRejected, box, [v] {
        if (v->refusedForRange())
            Seams::MsgBox(v->rule().limitMessage, Seams::OkOnly, Seams::Exclamation);
    });
}

} // namespace AmountBox
