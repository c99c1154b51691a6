#include "DataControl.h"

#include "DateBox.h"
#include "InputCheck.h"
#include "core/Money.h"
#include "core/ReadRun.h"
#include "core/modGlobe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
QToolButton *arrow(QWidget *parent, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_first = arrow(this, QStringLiteral("|◀"));
    m_prev = arrow(this, QStringLiteral("◀"));
    m_caption = new QLabel(this);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setMinimumWidth(180);
    m_next = arrow(this, QStringLiteral("▶"));
    m_last = arrow(this, QStringLiteral("▶|"));
    layout->addWidget(m_first);
    layout->addWidget(m_prev);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);
    // A move the file does not allow (replaced, unreadable) is told; it must not leave the click's handler.
    const auto guarded = [this](void (DataControl::*move)()) {
        return [this, move] {
            try {
                (this->*move)();
            } catch (...) {
                modGlobe::ReportError();
            }
        };
    };
    connect(m_first, &QToolButton::clicked, this, guarded(&DataControl::moveFirst));
    connect(m_prev, &QToolButton::clicked, this, guarded(&DataControl::movePrevious));
    connect(m_next, &QToolButton::clicked, this, guarded(&DataControl::moveNext));
    connect(m_last, &QToolButton::clicked, this, guarded(&DataControl::moveLast));
}

void DataControl::setRecordset(std::shared_ptr<engine::Recordset> rs)
{
    m_rs = std::move(rs);
    moved();
}

int DataControl::fieldSize(const QString &field) const
{
    return InputCheck::textSize(m_rs.get(), field);
}

QString DataControl::caption() const
{
    return m_caption->text();
}
void DataControl::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void DataControl::bind(QWidget *input, const QString &field)
{
    m_bound.append({ input, field });
}

void DataControl::showCurrent()
{
    const bool pendingAdd = m_rs && m_rs->editMode() == engine::dbEditAdd;
    const bool hasRow = m_rs && !m_rs->bof() && !m_rs->eof();
    // Boxes left empty because the row could not be read are not the subscriber's data: the operator is told why,
    // once for the row. A row another workstation deleted meanwhile shows empty, as before.
    modGlobe::ReadRun reads;
    reads.skipQuietly(engine::ErrRecordDeleted);
    for (const auto &[input, field] : m_bound) {
        if (!input)
            continue;
        QVariant v; // a new row starts empty
        if (!pendingAdd && hasRow)
            reads.step([&] { v = m_rs->value(field); });
        showValue(input, field, v);
    }
    reads.report();
}

void DataControl::showValue(QWidget *input, const QString &field, const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    if (auto *e = qobject_cast<QLineEdit *>(input)) {
        bool number = false;
        if (m_rs) {
            const int i = m_rs->fieldIndex(field);
            if (i >= 0)
                number = engine::isNumericType(m_rs->fieldType(i));
        }
        e->setText(value.isNull() ? QString() : number ? Money::fromVariant(value).toPlainString() : text);
        e->setCursorPosition(0);
    } else if (auto *d = qobject_cast<DateBox *>(input)) {
        d->setValue(value);
    } else if (auto *c = qobject_cast<QComboBox *>(input)) {
        c->setCurrentIndex(c->findText(text));
        c->setCurrentText(text);
    } else if (auto *k = qobject_cast<QCheckBox *>(input)) {
        k->setChecked(value.toBool());
    }
}

QVariant DataControl::valueOf(QWidget *input, const QString &field) const
{
    if (auto *e = qobject_cast<QLineEdit *>(input)) {
        const QString text = e->text();
        if (text.isEmpty())
            return QVariant();
        const int i = m_rs ? m_rs->fieldIndex(field) : -1;
        if (i >= 0 && engine::isNumericType(m_rs->fieldType(i))) {
            bool ok = false;
            const Money m = Money::fromString(text, &ok);
            if (!ok)
                engine::raise(engine::ErrTypeConversion, field + QStringLiteral(": ") + text);
            return m.toVariant();
        }
        return text;
    }
    if (auto *d = qobject_cast<DateBox *>(input))
        return d->value();
    if (auto *c = qobject_cast<QComboBox *>(input))
        return c->currentText().isEmpty() ? QVariant() : QVariant(c->currentText());
    if (auto *k = qobject_cast<QCheckBox *>(input))
        return k->isChecked();
    return QVariant();
}

subscribers::FieldValues DataControl::boundValues() const
{
    subscribers::FieldValues out;
    for (const auto &[input, field] : m_bound)
        if (input)
            out.append({ field, valueOf(input, field) });
    return out;
}

void DataControl::notifyMoved()
{
    moved();
}

void DataControl::moved()
{
    showCurrent();
    emit reposition();
}

void DataControl::moveFirst()
{
    if (!m_rs || (m_rs->bof() && m_rs->eof()))
        return;
    m_rs->moveFirst();
    moved();
}

void DataControl::movePrevious()
{
    if (!m_rs || (m_rs->bof() && m_rs->eof()))
        return;
    m_rs->movePrevious();
    if (m_rs->bof())
        m_rs->moveFirst();
    moved();
}

void DataControl::moveNext()
{
    if (!m_rs || (m_rs->bof() && m_rs->eof()))
        return;
    m_rs->moveNext();
    if (m_rs->eof())
        m_rs->moveLast();
    moved();
}

void DataControl::moveLast()
{
    if (!m_rs || (m_rs->bof() && m_rs->eof()))
        return;
    m_rs->moveLast();
    moved();
}

void DataControl::refresh()
{
    if (m_rs)
        m_rs->requery();
    moved();
}
