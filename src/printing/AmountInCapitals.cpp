/*
 * Turns an amount into capital numerals by working from the highest digit to the lowest. The
 * amount is rounded to the fen, its sign is set aside, and the rest is split into yuan, jiao and
 * fen. The yuan are cut into groups of four digits, each spelled by one helper and followed by its
 * group unit. Both levels hold a zero back until a later digit proves it lies inside the number.
 */
#include "AmountInCapitals.h"

#include <cstdint>

namespace {

const QChar Digits[] = { u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖' };
const QChar PlaceUnits[] = { QChar(), u'拾', u'佰', u'仟' };
const char16_t *const GroupUnits[] = { u"", u"万", u"亿", u"万亿" };

// One group of four digits (0 < group < 10000): zeros inside collapse to one "零", trailing zeros are dropped.
QString groupText(int group)
{
    QString out;
    bool pendingZero = false;
    bool started = false;
    for (int place = 3; place >= 0; --place) {
        int divisor = 1;
        for (int i = 0; i < place; ++i)
            divisor *= 10;
        const int d = (group / divisor) % 10;
        if (d == 0) {
            // Only noted here: 1005 writes one "零" when the 5 arrives, while in 1500 no digit
            // follows and none is written.
            pendingZero = started;
            continue;
        }
        if (pendingZero)
            out += Digits[0];
        pendingZero = false;
        started = true;
        out += Digits[d];
        if (place > 0)
            out += PlaceUnits[place];
    }
    return out;
}

// Empty for zero yuan, which the caller relies on to leave out "元".
QString wholeText(uint64_t yuan)
{
    if (yuan == 0)
        return QString();
    int groups[4] = { 0, 0, 0, 0 };
    int count = 0;
    // Lowest group first: 100050000 gives 0, 5, 1 and reads "壹亿零伍万".
    while (yuan > 0 && count < 4) {
        groups[count++] = static_cast<int>(yuan % 10000);
        yuan /= 10000;
    }
    QString out;
    bool pendingZero = false;
    for (int g = count - 1; g >= 0; --g) {
        const int value = groups[g];
        if (value == 0) {
            pendingZero = !out.isEmpty();
            continue;
        }
        // A gap before this group (a whole empty group, or fewer than four digits after a higher group) reads "零".
        if (!out.isEmpty() && (pendingZero || value < 1000))
            out += Digits[0];
        pendingZero = false;
        out += groupText(value) + QString::fromUtf16(GroupUnits[g]);
    }
    return out;
}

} // namespace

QString AmountInCapitals(Money amount)
{
    const Money fen = amount.rounded(2);
    const bool negative = fen.isNegative();
    // The sign comes off before the divisions, so no digit index below can be negative.
    const int64_t units = negative ? -fen.units() : fen.units();
    const uint64_t cents = static_cast<uint64_t>(units / (Money::Scale / 100));
    const uint64_t yuan = cents / 100;
    const int jiao = static_cast<int>(cents / 10 % 10);
    const int fenDigit = static_cast<int>(cents % 10);

    QString out = wholeText(yuan);
    if (!out.isEmpty())
        out += u'元';
    if (jiao == 0 && fenDigit == 0) {
        out += out.isEmpty() ? QStringLiteral("零元整") : QStringLiteral("整");
    } else {
        if (jiao > 0) {
            out += Digits[jiao];
            out += u'角';
        } else if (!out.isEmpty()) {
            // 5.07 needs this "零" between "元" and "柒分"; 0.07 has nothing before it and reads "柒分".
            out += Digits[0];
        }
        if (fenDigit > 0) {
            out += Digits[fenDigit];
            out += u'分';
        }
    }
    if (negative && cents != 0)
        out.prepend(u'负');
    return out;
}
