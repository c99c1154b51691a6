#pragma once

#include "core/Money.h"

#include <QValidator>

class QFocusEvent;
class QLineEdit;

// One input rule for every box that takes an amount or a number of months. Whatever reaches the box (typed keys,
// pasted text, the context menu's paste, an input method's commit) is cleaned the same way: full-width digits,
// points and minus signs become their ASCII forms, the Chinese full stop "。" becomes ".", every other character
// the rule does not allow is dropped, one decimal point at most, and a minus sign only in front and only where the
// rule allows one.
//
// Keys typed one at a time never bring up a message, so nothing typed meanwhile is lost: a key that would move
// or drop a sign or a decimal point, put a minus where none is allowed or give more decimals than the rule takes
// is refused with a beep. A typed value beyond the limit stays in the box and is reported when the amount is
// complete: on leaving the box (the form checks it again when the operator confirms). Text arriving whole (a
// paste, an input method's commit of several characters) is complete at once: refused with the reason.
namespace AmountBox {

struct Rule
{
    bool sign = false;
    Money limit;
    QString limitMessage;
    // Why a minus is refused where the rule takes none.
    QString signMessage;
    // Digits after the point at most; below 0 as many as the money type keeps.
    int decimals = -1;
    QString decimalsMessage;
};

// Amounts: at most 9,999,999.99 in magnitude, two decimals.
Rule amount(bool signAllowed = false);
// The same with messages that name the amount ("滞纳金不能超过 9999999.99！").
Rule amount(bool signAllowed, const QString &name);
// Numbers of months (fractions allowed): at most 600, fifty years.
Rule months();

inline constexpr int kMaxMonths = 600;

// Clean, Refused: a sign stands where the rule allows none; Beyond: the value exceeds the limit; TooPrecise: more
// decimals than the rule takes.
enum class Check { Clean, Refused, Beyond, TooPrecise };

class Validator : public QValidator
{
    Q_OBJECT
public:
    Validator(const Rule &rule, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const Rule &rule() const { return m_rule; }
    // While set, the text comes from a key typed into the box: a value beyond the limit is kept for now.
    void setTyping(bool typing) { m_typing = typing; }
    bool typing() const { return m_typing; }
    // What the last refusal was for.
    Check lastRefusal() const { return m_refusal; }

private:
    Rule m_rule;
    bool m_typing = false;
    mutable Check m_refusal = Check::Clean;
};

// The cleaned text (cursor moved along with the characters dropped before it). On any result but Clean the text is
// left as it was.
Check clean(const Rule &rule, QString &text, int *cursor = nullptr);

// True when value lies within the rule's limit.
bool withinLimit(const Rule &rule, Money value);

// The rule installed on box, or none.
const Rule *ruleOf(const QLineEdit *box);
// True when box has a rule and holds a value beyond its limit.
bool beyondLimit(const QLineEdit *box);
// True when the operator left the box for another one (Tab, a click, a shortcut): the amount is complete. Not when
// a button took the focus (it confirms or cancels, and the form checks the amounts there) nor when the program
// moved it.
bool leftForAnotherBox(const QFocusEvent *event);

// Puts the rule on box; what is refused is explained (a beep for a single key), and a value beyond the limit is
// reported when the operator leaves the box.
void install(QLineEdit *box, const Rule &rule);

} // namespace AmountBox
