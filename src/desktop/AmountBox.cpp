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

struct Cleaned
{
    QString text;
    int cursor = 0;
    Check check = Check::Clean;
    // Beyond the limit, but near enough to stay in the box while it is being typed.
    bool holdable = false;
    bool tooPrecise = false;
};

// The limit a typed value may pass while the amount is incomplete: a digit too many stays visible instead of
// vanishing, and the sums of the window still fit the money type.
constexpr int64_t kHoldFactor = 1000;

Cleaned cleanText(const Rule &rule, const QString &text, int cursor)
{
    Cleaned r;
    QString out;
    int newCursor = cursor;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = ascii(text.at(i));
        bool keep = false;
        if (isDigit(c)) {
            keep = true;
        } else if (c == QLatin1Char('.') && !point) {
            keep = point = true;
        } else if (c == QLatin1Char('-')) {
            if (!rule.sign) {
                r.check = Check::Refused;
                return r;
            }
            keep = out.isEmpty();
        }
        if (keep)
            out += c;
        else if (i < cursor)
            --newCursor;
    }
    const int start = out.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int pointAt = out.indexOf(QLatin1Char('.'));
    r.tooPrecise = rule.decimals >= 0 && pointAt >= 0 && out.size() - pointAt - 1 > rule.decimals;
    // The value's size is judged on its digits, so no text of any length can wrap a number on the way.
    QString whole = out.mid(start, pointAt < 0 ? -1 : pointAt - start);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    r.text = out;
    r.cursor = std::clamp(newCursor, 0, int(out.size()));
    if (whole.size() > 12) {
        r.check = Check::Beyond;
        return r;
    }
    bool ok = false;
    const Money value = Money::fromString(out.mid(start), &ok);
    if (ok && !withinLimit(rule, value)) {
        r.check = Check::Beyond;
        r.holdable = value <= rule.limit * kHoldFactor;
        return r;
    }
    if (r.tooPrecise)
        r.check = Check::TooPrecise;
    return r;
}

QString messageFor(const Rule &rule, Check check)
{
    switch (check) {
    case Check::Beyond:
        return rule.limitMessage;
    case Check::Refused:
        return rule.signMessage;
    case Check::TooPrecise:
        return rule.decimalsMessage;
    case Check::Clean:
        break;
    }
    return QString();
}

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
            c = ascii(c);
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
            Seams::MsgBox(m_validator->rule().limitMessage, Seams::OkOnly, Seams::Exclamation);
    }

    QLineEdit *m_box;
    Validator *m_validator;
};

} // namespace

Rule amount(bool signAllowed)
{
    return amount(signAllowed, QStringLiteral("金额"));
}

Rule amount(bool signAllowed, const QString &name)
{
    return { signAllowed, Money::fromUnits(99999999900), name + QStringLiteral("不能超过 9999999.99！"),
        name + QStringLiteral("不能为负数！"), 2, name + QStringLiteral("最多只能有两位小数！") };
}

Rule months()
{
    Rule r { false, Money::fromInt(kMaxMonths), QStringLiteral("交费月数不能超过 600 个月！"),
        QStringLiteral("交费月数不能为负数！"), -1, QString() };
    return r;
}

bool withinLimit(const Rule &rule, Money value)
{
    return value <= rule.limit && -value <= rule.limit;
}

Check clean(const Rule &rule, QString &text, int *cursor)
{
    const Cleaned r = cleanText(rule, text, cursor ? *cursor : 0);
    if (r.check != Check::Clean)
        return r.check;
    text = r.text;
    if (cursor)
        *cursor = r.cursor;
    return Check::Clean;
}

const Rule *ruleOf(const QLineEdit *box)
{
    const auto *v = qobject_cast<const Validator *>(box->validator());
    return v ? &v->rule() : nullptr;
}

bool beyondLimit(const QLineEdit *box)
{
    const Rule *rule = ruleOf(box);
    return rule && cleanText(*rule, box->text(), 0).check == Check::Beyond;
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

Validator::Validator(const Rule &rule, QObject *parent) : QValidator(parent), m_rule(rule) { }

QValidator::State Validator::validate(QString &input, int &pos) const
{
    const Cleaned c = cleanText(m_rule, input, pos);
    // A partly typed number ("", "-", ".") is acceptable too, so an emptied box still finishes its editing.
    if (c.check == Check::Clean || (m_typing && c.check == Check::Beyond && c.holdable && !c.tooPrecise)) {
        input = c.text;
        pos = c.cursor;
        return c.check == Check::Clean ? Acceptable : Intermediate;
    }
    m_refusal = c.check;
    return Invalid;
}

void install(QLineEdit *box, const Rule &rule)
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
        const QString message = messageFor(v->rule(), v->lastRefusal());
        if (!message.isEmpty())
            Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
    });
}

} // namespace AmountBox
