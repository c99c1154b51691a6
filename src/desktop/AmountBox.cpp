#include "AmountBox.h"

#include "core/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace AmountBox {

namespace {

// Watches what the operator does to one box: which text comes from single keys, which keys would move a sign or a
// point, and the leaving of the box.
class InputWatch : public QObject
{
public:
    InputWatch(QLineEdit *box, Validator *validator) : QObject(box), m_box(box), m_validator(validator) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste)) {
                m_validator->setTyping(false);
                return false;
            }
            m_validator->setTyping(true);
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (plain && key->text().size() == 1 && key->text().at(0).isPrint() && refusesKey(key->text().at(0))) {
                Seams::beep();
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease:
            m_validator->setTyping(false);
            return false;
        case QEvent::InputMethod: {
            auto *im = static_cast<QInputMethodEvent *>(event);
            // Several characters at once arrive whole, like a paste.
            if (im->commitString().size() != 1) {
                m_validator->setTyping(false);
                return false;
            }
            if (refusesKey(im->commitString().at(0))) {
                Seams::beep();
                return true;
            }
            m_validator->setTyping(true);
            static_cast<QObject *>(m_box)->event(event);
            m_validator->setTyping(false);
            return true;
        }
        case QEvent::FocusOut:
            // A key whose release went elsewhere (a message came up meanwhile) must not count as typing later.
            m_validator->setTyping(false);
            leaving(static_cast<QFocusEvent *>(event));
            return false;
        case QEvent::FocusIn:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            m_validator->setTyping(false);
            return false;
        default:
            return false;
        }
    }

private:
    // A single key that would drop or move the minus sign, or a decimal point, of what the box holds.
    bool refusesKey(QChar typed) const
    {
        if (m_box->isReadOnly() || !m_box->isEnabled())
            return false;
        QString raw = m_box->text();
        const int from = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
        const int length = m_box->hasSelectedText() ? int(m_box->selectedText().size()) : 0;
        raw.replace(from, length, typed);
        for (QChar &c : raw)
            c = AmountRule::readChar(c);
        const auto minus = raw.count(QLatin1Char('-'));
        if (minus > 1 || (minus == 1 && !raw.startsWith(QLatin1Char('-'))))
            return true;
        return raw.count(QLatin1Char('.')) > 1;
    }

    void leaving(const QFocusEvent *event) const
    {
        if (!leftForAnotherBox(event) || m_box->isReadOnly() || !m_box->isEnabled())
            return;
        if (beyondLimit(m_box))
            Seams::MsgBox(m_validator->rule().limitMessage(), Seams::OkOnly, Seams::Exclamation);
    }

    QLineEdit *m_box;
    Validator *m_validator;
};

} // namespace

const AmountRule *ruleOf(const QLineEdit *box)
{
    const auto *v = qobject_cast<const Validator *>(box->validator());
    return v ? &v->rule() : nullptr;
}

bool beyondLimit(const QLineEdit *box)
{
    const AmountRule *rule = ruleOf(box);
    return rule && rule->read(box->text()).check == AmountRule::Check::Beyond;
}

bool leftForAnotherBox(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason
        && reason != Qt::ShortcutFocusReason)
        return false;
    // A button confirms or cancels: the form checks what it needs there.
    return !qobject_cast<QAbstractButton *>(QApplication::focusWidget());
}

Validator::Validator(const AmountRule &rule, QObject *parent) : QValidator(parent), m_rule(rule) { }

QValidator::State Validator::validate(QString &input, int &pos) const
{
    const AmountRule::Reading c = m_rule.read(input, pos);
    // A partly typed number ("", "-", ".") is acceptable too, so an emptied box still finishes its editing.
    const bool clean = c.check == AmountRule::Check::Clean;
    if (clean || (m_typing && c.check == AmountRule::Check::Beyond && c.holdable && !c.tooPrecise)) {
        input = c.text;
        pos = c.cursor;
        return clean ? Acceptable : Intermediate;
    }
    m_refusal = c.check;
    return Invalid;
}

void install(QLineEdit *box, const AmountRule &rule)
{
    auto *v = new Validator(rule, box);
    box->setValidator(v);
    box->installEventFilter(new InputWatch(box, v));
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, v] {
        // A text the program itself put there (nothing to undo): not the operator's doing.
        if (!box->isUndoAvailable())
            return;
        if (v->typing()) {
            Seams::beep();
            return;
        }
        const QString message = v->rule().messageFor(v->lastRefusal());
        if (!message.isEmpty())
            Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
    });
}

} // namespace AmountBox
