#pragma once

#include "Money.h"

#include <QString>

// The rule of an amount, or of a number of months, wherever one is typed or computed: its limit, its decimals,
// whether it takes a sign, and how a text is read. Full-width digits, points and minus signs count as their ASCII
// forms and the Chinese full stop "。" as "."; every other character the rule does not allow is dropped, one
// decimal point at most, and a minus sign only in front and only where the rule allows one. The amount boxes apply
// it to what is typed; the fee status, the payment window and the fee-type form check their figures against it.
class AmountRule
{
public:
    // Clean, Refused: a sign stands where the rule allows none; Beyond: the value exceeds the limit; TooPrecise:
    // more decimals than the rule takes.
    enum class Check { Clean, Refused, Beyond, TooPrecise };

    // A text as the rule reads it.
    struct Reading
    {
        QString text; // cleaned
        int cursor = 0; // moved along with the characters dropped before it
        Check check = Check::Clean;
        // Beyond the limit, but near enough to stay in a box while it is being typed: a digit too many stays
        // visible instead of vanishing, and the sums of a window still fit the money type.
        bool holdable = false;
        bool tooPrecise = false;
    };

    // Amounts: at most 9,999,999.99 in magnitude, two decimals. The messages name the amount
    // ("滞纳金不能超过 9999999.99！").
    static AmountRule amount(bool signAllowed = false, const QString &name = QStringLiteral("金额"));
    // Numbers of months (fractions allowed): at most MaxMonths, fifty years.
    static AmountRule months();
    static constexpr int MaxMonths = 600;

    bool signAllowed() const { return m_sign; }
    Money limit() const { return m_limit; }
    // Digits after the point at most; below 0 as many as the money type keeps.
    int decimals() const { return m_decimals; }
    QString limitMessage() const { return m_limitMessage; }
    // Why a minus is refused where the rule takes none.
    QString signMessage() const { return m_signMessage; }
    QString decimalsMessage() const { return m_decimalsMessage; }
    // What the operator is told of a refusal; empty for Clean.
    QString messageFor(Check check) const;

    // True when value lies within the limit.
    bool withinLimit(Money value) const;
    // A character as the rule reads it: a full-width digit, point or minus sign as its ASCII form, "。" as ".".
    static QChar readChar(QChar c);
    // Reads text, with the cursor at cursor.
    Reading read(const QString &text, int cursor = 0) const;
    // Cleans text (and moves the cursor along); on any result but Clean the text is left as it was.
    Check clean(QString &text, int *cursor = nullptr) const;

private:
    AmountRule(bool sign, Money limit, const QString &limitMessage, const QString &signMessage, int decimals,
        const QString &decimalsMessage);

    bool m_sign;
    Money m_limit;
    QString m_limitMessage;
    QString m_signMessage;
    int m_decimals;
    QString m_decimalsMessage;
};
