/*
 * Keeps a value readable when it is wider than the widget showing it. The watchers are event
 * filters owned by their box: on a resize, a font change or a new value they compare the text's
 * pixel width with the room in the box and switch its tool tip. ValueLabel shortens and draws its
 * text itself and works out its tip when asked. Cells of an item view are measured by a delegate
 * at the moment of hovering.
 */
#include "LongValues.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace LongValues {

namespace {

// A value is shown on one line: the line breaks a stored text may hold read as blanks.
QString oneLine(const QString &text)
{
    // The pair goes first so that it becomes one blank; replaced singly, its two characters would
    // leave two.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

const char *const kOwnToolTip = "longValuesOwnToolTip";

int screenWidth(const QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

// Keeps a box's tool tip on its whole value while the value is cut in the box; the box's own tool tip returns
// once the value fits again.
class ToolTipWatch : public QObject
{
public:
    // The box's own tool tip is saved here once, so it has to be set before the watch starts; one
    // set later is overwritten at the next fit. The box is the parent and deletes the watcher with
    // itself.
    explicit ToolTipWatch(QWidget *box) : QObject(box), m_watched(box)
    {
        box->setProperty(kOwnToolTip, box->toolTip());
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            fitToolTip();
        // The event is only observed; returning true would keep the box from handling its own
        // resize or font change.
        return false;
    }

    void showWhole(const QString &text, bool cut)
    {
        m_watched->setToolTip(cut ? text : m_watched->property(kOwnToolTip).toString());
    }

    // Derived constructors make the first call themselves, since a call from the base constructor
    // could not reach their override.
    virtual void fitToolTip() = 0;

private:
    QWidget *m_watched;
};

// Keeps the combo box's list as wide as its longest entry and its tool tip on the chosen entry while that entry is
// shortened in the box.
class ComboWatch : public ToolTipWatch
{
public:
    explicit ComboWatch(QComboBox *box) : ToolTipWatch(box), m_box(box)
    {
        // Entries are followed through the model the box has now, so a model of its own must be
        // set beforehand.
        QAbstractItemModel *model = m_box->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ComboWatch::fitList);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ComboWatch::fitList);
        connect(model, &QAbstractItemModel::modelReset, this, &ComboWatch::fitList);
        connect(model, &QAbstractItemModel::dataChanged, this, &ComboWatch::fitList);
        connect(m_box, &QComboBox::currentTextChanged, this, &ComboWatch::fitToolTip);
        fitList();
    }

private:
    void fitList()
    {
        QAbstractItemView *view = m_box->view();
        const QFontMetrics fm(view->font());
        int widest = 0;
        for (int i = 0; i < m_box->count(); ++i)
            widest = qMax(widest, fm.horizontalAdvance(m_box->itemText(i)));
        // Room beside the text: both frame edges, a scroll bar and four x widths. With a frame of
        // 1, a scroll bar of 16 and an x of 6 pixels that is 2 + 16 + 24 = 42, so a longest entry
        // of 300 asks for 342.
        const int chrome = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
            + 4 * fm.horizontalAdvance(QLatin1Char('x'));
        view->setMinimumWidth(qMin(widest + chrome, screenWidth(m_box)));
        fitToolTip();
    }

    void fitToolTip() override
    {
        const QString text = m_box->currentText();
        // An estimate of the text's room. A box of 120 pixels with a scroll bar extent of 16 and
        // an x of 6 leaves 120 - 16 - 12 = 92, so a text of 95 gets the tool tip.
        const int room = m_box->width() - m_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
            - 2 * m_box->fontMetrics().horizontalAdvance(QLatin1Char('x'));
        showWhole(text, !text.isEmpty() && m_box->fontMetrics().horizontalAdvance(text) > room);
    }

    QComboBox *m_box;
};

// Keeps a line edit's tool tip on its whole value while the value is longer than the box.
class LineWatch : public ToolTipWatch
{
public:
    explicit LineWatch(QLineEdit *box) : ToolTipWatch(box), m_box(box)
    {
        connect(m_box, &QLineEdit::textChanged, this, &LineWatch::fitToolTip);
        fitToolTip();
    }

private:
    void fitToolTip() override
    {
        const QString text = m_box->text();
        const int room = m_box->width() - 2 * m_box->fontMetrics().horizontalAdvance(QLatin1Char('x'));
        // The echo mode is checked so that a masked entry, such as a password, never appears in
        // the tool tip.
        showWhole(text, m_box->echoMode() == QLineEdit::Normal && !text.isEmpty()
            && m_box->fontMetrics().horizontalAdvance(text) > room);
    }

    QLineEdit *m_box;
};

class WholeCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event && event->type() == QEvent::ToolTip && index.isValid()) {
            QStyleOptionViewItem opt(option);
            initStyleOption(&opt, index);
            const QStyle *style = view->style();
            // Qt's styles inset item text by this margin on both sides, hence twice in the
            // subtraction below.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, view) + 1;
            const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view).width() - 2 * margin;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > room) {
                // Passing the cell's rectangle makes the tip vanish once the pointer leaves the
                // cell.
                QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

} // namespace

ValueLabel::ValueLabel(QWidget *parent, int characters) : QLabel(parent), m_characters(qMax(1, characters))
{
    // A stored value is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
}

// Measured in widths of the digit 0, so the value has no influence. Ten characters at 7 pixels, a
// frame of 1, no margin and an x of 6 give 70 + 2 + 6 = 78.
QSize ValueLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const int chrome = 2 * (frameWidth() + margin()) + fm.horizontalAdvance(QLatin1Char('x'));
    return { fm.horizontalAdvance(QLatin1Char('0')) * m_characters + chrome,
        fm.height() + 2 * (frameWidth() + margin()) + 2 };
}

QSize ValueLabel::minimumSizeHint() const
{
    // The label keeps the room it was laid out with: a window smaller than its layout scrolls instead of cutting
    // an ordinary date or phone number to a few characters.
    return sizeHint();
}

namespace {

// The area for the text, used for both shortening and drawing so that the two agree. A negative
// indent is QLabel's automatic one: half an x when there is a frame. Centred text gets no indent.
QRect textRect(const QLabel *label)
{
    QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        if (label->alignment() & Qt::AlignRight)
            r.setRight(r.right() - indent);
        else if (!(label->alignment() & Qt::AlignHCenter))
            r.setLeft(r.left() + indent);
    }
    return r;
}

} // namespace

QString ValueLabel::shownText() const
{
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, textRect(this).width());
}

// Compared with the one-line form, so line breaks alone do not count as shortening.
bool ValueLabel::isElided() const
{
    return shownText() != oneLine(text());
}

QString ValueLabel::toolTipText() const
{
    return isElided() ? text() : toolTip();
}

void ValueLabel::paintEvent(QPaintEvent *event)
{
    // Draws the frame only; QLabel's own paintEvent would also draw the full text beneath the
    // shortened one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, textRect(this), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
        isEnabled(), shownText(), foregroundRole());
}

bool ValueLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = toolTipText();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An ignored tool tip event is offered to the parent widget, which may have a tip of
            // its own.
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        }
        return true;
    }
    return QLabel::event(event);
}

void keepInPlace(QComboBox *box, int characters)
{
    // With this policy the width comes from the minimum contents length instead of the entries.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
    new ComboWatch(box);
}

void showWholeValue(QLineEdit *box)
{
    new LineWatch(box);
}

void showWholeCells(QAbstractItemView *view)
{
    // A view does not own its delegate; the view is passed as parent so that both are deleted
    // together.
    view->setItemDelegate(new WholeCellDelegate(view));
}

} // namespace LongValues
