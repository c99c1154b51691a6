#pragma once

#include "core/AmountRule.h"

#include <QValidator>

class QFocusEvent;
class QLineEdit;

// One input rule (AmountRule) for every box that takes an amount or a number of months. Whatever reaches the box
// (typed keys, pasted text, the context menu's paste, an input method's commit) is cleaned the same way.
//
// Keys typed one at a time never bring up a message, so nothing typed meanwhile is lost: a key that would move
// or drop a sign or a decimal point, put a minus where none is allowed or give more decimals than the rule takes
// is refused with a beep. A typed value beyond the limit stays in the box and is reported when the amount is
// complete: on leaving the box (the form checks it again when the operator confirms). Text arriving whole (a
// paste, an input method's commit of several characters) is complete at once: refused with the reason.
namespace AmountBox {

class Validator : public QValidator
{
    Q_OBJECT
public:
    Validator(const AmountRule &rule, QObject *parent);
    State validate(QString &input, int &pos) const override;
    const AmountRule &rule() const { return m_rule; }
    // While set, the text comes from a key typed into the box: a value beyond the limit is kept for now.
    void setTyping(bool typing) { m_typing = typing; }
    bool typing() const { return m_typing; }
    // What the last refusal was for.
    AmountRule::Check lastRefusal() const { return m_refusal; }

private:
    AmountRule m_rule;
    bool m_typing = false;
    mutable AmountRule::Check m_refusal = AmountRule::Check::Clean;
};

// The rule installed on box, or none.
const AmountRule *ruleOf(const QLineEdit *box);
// True when box has a rule and holds a value beyond its limit.
bool beyondLimit(const QLineEdit *box);
// True when the operator left the box for another one (Tab, a click, a shortcut): the amount is complete. Not when
// a button took the focus (it confirms or cancels, and the form checks the amounts there) nor when the program
// moved it.
bool leftForAnotherBox(const QFocusEvent *event);

// Puts the rule on box; what is refused is explained (a beep for a single key), and a value beyond the limit is
// reported when the operator leaves the box.
void install(QLineEdit *box, const AmountRule &rule);

} // namespace AmountBox
