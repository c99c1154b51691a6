#pragma once

#include "Money.h"

#include <QValidator>

class QLineEdit;

// One input rule for every box that takes an amount or a number of months. Whatever reaches the box (typed keys,
// pasted text, the context menu's paste, an input method's commit) is cleaned the same way: full-width digits,
// points and minus signs become their ASCII forms, the Chinese full stop "。" becomes ".", every other character
// the rule does not allow is dropped, one decimal point at most, and a minus sign only in front and only where the
// rule allows one. A value whose magnitude goes beyond the rule's limit is refused as a whole.
namespace AmountBox {

struct Rule
{
    bool sign = false;
    Money limit;
    QString limitMessage;
};

// Amounts: at most 9,999,999.99 in magnitude.
Rule amount(bool signAllowed = false);
// Numbers of months (fractions allowed): at most 600, fifty years.
Rule months();

inline constexpr int kMaxMonths = 600;

class Validator : public QValidator
{
    Q_OBJECT
public:
    Validator(const Rule &rule, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const Rule &rule() const { return m_rule; }
    // True when the last refusal was for a value beyond the limit (not for a sign the rule does not allow).
    bool refusedForRange() const { return m_range; }

private:
    Rule m_rule;
    mutable bool m_range = false;
};

enum class Check { Clean, Refused, Beyond };
// The cleaned text (cursor moved along with the characters dropped before it); Beyond when the value exceeds the
// limit, Refused when a sign stands where the rule allows none (the text is left as it was).
Check clean(const Rule &rule, QString &text, int *cursor = nullptr);

// True when value lies within the rule's limit.
bool withinLimit(const Rule &rule, Money value);

// Puts the rule on box; an input refused for its size tells the operator the limit.
void install(QLineEdit *box, const Rule &rule);

} // namespace AmountBox
