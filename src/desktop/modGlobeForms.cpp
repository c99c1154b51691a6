#include "modGlobeForms.h"

#include "DesktopGlobals.h"
#include "ListLook.h"
#include "core/Globals.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace modGlobe {

namespace {

const char *const kTagProperty = "Tag";
const QChar kBackspace(8);
const QChar kFullWidthStop(0x3002);

// Applies FilterKey to the characters typed into one line edit.
class KeyFilter : public QObject
{
public:
    KeyFilter(QLineEdit *edit, const QString &allowed, bool allowBackspace)
        : QObject(edit), m_allowed(allowed), m_backspace(allowBackspace)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace) {
            QChar c = kBackspace;
            return FilterKey(c, m_allowed, m_backspace).isNull();
        }
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false; // Enter, Tab, cursor keys and shortcuts are no characters
        QChar c = text.at(0);
        const QChar kept = FilterKey(c, m_allowed, m_backspace);
        if (kept.isNull())
            return true;
        if (c != text.at(0)) {
            // The key was changed (the full-width stop): type the changed character instead.
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                edit->insert(QString(c));
            return true;
        }
        return false;
    }

private:
    QString m_allowed;
    bool m_backspace;
};

void setControlText(QWidget *control, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(control)) {
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentText(text);
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(control)) {
        if (QLineEdit *le = s->findChild<QLineEdit *>())
            le->setText(text);
        s->interpretText();
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(control))
        t->setPlainText(text);
}

void selectAll(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setSelection(0, int(e->text().size()));
    else if (auto *c = qobject_cast<QComboBox *>(control)) {
        if (c->lineEdit())
            c->lineEdit()->selectAll();
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        s->selectAll();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->selectAll();
    else if (auto *t = qobject_cast<QTextEdit *>(control))
        t->selectAll();
}

// Fills the default when one is given, selects the whole text and gives the input the focus; a window smaller than
// its content scrolls to it.
void stopAt(QWidget *control, const QString &defaultText)
{
    if (!defaultText.isEmpty())
        setControlText(control, defaultText);
    selectAll(control);
    control->setFocus(Qt::OtherFocusReason);
    ScrollIntoView(control);
}

QSize &screenSizeForTests()
{
    static QSize size;
    return size;
}

// The control a focused part belongs to: the line edit of a combo or spin box stands for the whole box.
QWidget *controlOf(QWidget *w)
{
    QWidget *control = w;
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            control = p;
    return control;
}

// Keeps the box with the focus in view when the scrolling body's view changes its size.
class KeepFocusInView : public QObject
{
public:
    explicit KeepFocusInView(QScrollArea *scroll) : QObject(scroll), m_scroll(scroll) { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            QWidget *focus = m_scroll->widget() ? m_scroll->widget()->focusWidget() : nullptr;
            if (!focus)
                focus = m_scroll->window()->focusWidget();
            if (focus && m_scroll->widget() && m_scroll->widget()->isAncestorOf(focus))
                ScrollIntoView(focus);
        }
        return false;
    }

private:
    QScrollArea *m_scroll;
};

// A plain holder of controls (form area, frame, group box, tab page, scrolling body), as opposed to a control with
// parts.
bool isContainer(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w)
        || qobject_cast<const QStackedWidget *>(w) || qobject_cast<const QScrollArea *>(w))
        return true;
    const char *cls = w->metaObject()->className();
    return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

} // namespace

void FillComboFromRs(engine::Recordset *rs, QComboBox *box, const QString &field)
{
    // The error of a failing read goes to the caller; the box must still answer its operator afterwards.
    const QSignalBlocker blocker(box);
    box->clear();
    QStringList items;
    const auto show = [&] {
        box->addItems(items);
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
    };
    try {
        if (!(rs->bof() && rs->eof())) {
            rs->moveFirst();
            while (!rs->eof()) {
                const QVariant v = rs->value(field);
                if (!v.isNull())
                    items << v.toString();
                rs->moveNext();
            }
        }
    } catch (...) {
        show(); // every name read before the failure is still offered
        throw;
    }
    show();
}

void FillListFromRs(engine::Recordset *rs, QListWidget *box, const QString &field)
{
    box->clear();
    if (rs->bof() && rs->eof())
        return;
    rs->moveFirst();
    while (!rs->eof()) {
        const QVariant v = rs->value(field);
        if (!v.isNull())
            box->addItem(v.toString());
        rs->moveNext();
    }
}

QChar FilterKey(QChar &key, const QString &allowed, bool allowBackspace)
{
    if (key == kFullWidthStop)
        key = QLatin1Char('.');
    QString accepted = allowed.toUpper();
    if (allowBackspace)
        accepted += kBackspace;
    const QString upper = QString(key).toUpper();
    if (!upper.isEmpty() && accepted.contains(upper, Qt::CaseInsensitive))
        return key;
    return QChar();
}

void InstallKeyFilter(QLineEdit *edit, const QString &allowed, bool allowBackspace)
{
    edit->installEventFilter(new KeyFilter(edit, allowed, allowBackspace));
}

QString Tag(const QWidget *control)
{
    return control ? control->property(kTagProperty).toString() : QString();
}

void SetTag(QWidget *control, const QString &tag)
{
    if (control)
        control->setProperty(kTagProperty, tag);
}

void ClearVisitMarks(const QList<QWidget *> &controls)
{
    for (QWidget *c : controls)
        SetTag(c, QString());
}

QString ControlText(const QWidget *control)
{
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(control))
        return c->currentText();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(control))
        return s->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(control))
        return p->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(control))
        return t->toPlainText();
    return QString();
}

bool FocusIfUnvisited(QWidget *control, const QString &defaultText)
{
    if (!control || !Tag(control).isEmpty())
        return false;
    try {
        stopAt(control, defaultText);
    } catch (...) {
    }
    SetTag(control, QStringLiteral("T"));
    return true;
}

bool FocusIfEmpty(QWidget *control, const QString &defaultText)
{
    if (!control || !ControlText(control).isEmpty())
        return false;
    try {
        stopAt(control, defaultText);
    } catch (...) {
    }
    return true;
}

bool RouteEnterEscape(
    QObject *watched, const QKeyEvent *key, QAbstractButton *defaultButton, QAbstractButton *cancelButton)
{
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A focused button takes the Enter itself, as it does in a dialog.
        if (auto *b = qobject_cast<QPushButton *>(watched); b && b->isEnabled()) {
            b->click();
            return true;
        }
        if (defaultButton && defaultButton->isEnabled())
            defaultButton->click();
        return true;
    }
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        if (cancelButton && cancelButton->isEnabled())
            cancelButton->click();
        return true;
    }
    return false;
}

void ConnectComboClick(QComboBox *box, std::function<void()> click)
{
    // A new choice raises both signals; the flag lets the pick that caused it through only once. A pick raises
    // the second signal as soon as the first one's handler returns, so the flag is dropped only after that, and
    // only by the choice that raised it: a message box inside the handler runs the event loop, where the timer of
    // an earlier choice must not drop it early.
    struct Pick
    {
        bool changedJustNow = false;
        quint64 choice = 0;
    };
    auto pick = std::make_shared<Pick>();
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, click, pick](int) {
        pick->changedJustNow = true;
        const quint64 choice = ++pick->choice;
        click();
        QTimer::singleShot(0, box, [pick, choice] {
            if (pick->choice == choice)
                pick->changedJustNow = false;
        });
    });
    QObject::connect(box, &QComboBox::activated, box, [click, pick](int) {
        if (!pick->changedJustNow)
            click();
        pick->changedJustNow = false;
    });
}

void CentreOverOwner(QWidget *dialog)
{
    if (QWidget *owner = dialog->parentWidget())
        dialog->move(owner->mapToGlobal(owner->rect().center()) - dialog->rect().center());
}

void CentreOnScreen(QWidget *dialog)
{
    if (QScreen *screen = dialog->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

ScaleFactors ScaleFactorsFor(const QSize &screenPixels)
{
    ScaleFactors f;
    if (screenPixels.width() == 800 && screenPixels.height() == 600)
        return f;
    f.identity = false;
    f.rx = float(screenPixels.width()) / 800.0f;
    f.ry = float(screenPixels.height()) / 600.0f;
    return f;
}

void SetScreenSizeForTests(const QSize &screenPixels)
{
    screenSizeForTests() = screenPixels;
}

void ScaleFormToScreen(QWidget *form)
{
    if (!screenSizeForTests().isEmpty()) {
        ScaleFormToScreen(form, screenSizeForTests());
        return;
    }
    QScreen *screen = form && form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    ScaleFormToScreen(form, screen->size());
}

void ScaleFormToScreen(QWidget *form, const QSize &screenPixels)
{
    if (!form)
        return;
    const ScaleFactors f = ScaleFactorsFor(screenPixels);
    if (f.identity)
        return;
    try {
        form->resize(qRound(form->width() * f.rx), qRound(form->height() * f.ry));
        // The controls are the widgets placed on the form or in its plain containers; the inner parts of a
        // combo box, a spin box or a list belong to their control and follow it. Every control is scaled from
        // its own font, read before any is changed, so that a font it inherits is not scaled twice.
        QList<QWidget *> controls;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (w->isWindow())
                continue;
            bool placed = true;
            for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
                placed = placed && isContainer(p);
            if (placed)
                controls << w;
        }
        QList<double> sizes;
        for (QWidget *w : controls)
            sizes << w->font().pointSizeF();
        for (int i = 0; i < controls.size(); ++i) {
            QWidget *w = controls[i];
            const QWidget *parent = w->parentWidget();
            if (!(parent && parent->layout())) {
                const QRect g = w->geometry();
                w->setGeometry(qRound(g.left() * f.rx), qRound(g.top() * f.ry), qRound(g.width() * f.rx),
                    qRound(g.height() * f.ry));
            }
            if (sizes[i] > 0) {
                QFont font = w->font();
                font.setPointSizeF(sizes[i] * f.rx);
                w->setFont(font);
            }
        }
    } catch (...) {
    }
}

QWidget *ScrollingBody(QWidget *form)
{
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(form);
    scroll->setObjectName(QStringLiteral("scrollBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes from box to box; the scrolling area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [body](QWidget *, QWidget *now) {
        if (now && body->isAncestorOf(now))
            ScrollIntoView(now);
    });
    // A window made smaller (tiled, restored) keeps the box with the focus in view.
    scroll->viewport()->installEventFilter(new KeepFocusInView(scroll));
    return body;
}

void ScrollIntoView(QWidget *control)
{
    QWidget *shown = controlOf(control);
    for (QWidget *p = shown ? shown->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(p);
        if (!scroll || scroll->objectName() != QLatin1String("scrollBody") || !scroll->widget()
            || !scroll->widget()->isAncestorOf(shown))
            continue;
        // The whole box with a margin of a few pixels, so that its frame shows; a box wider or higher than the view
        // shows its start. (Asked to show a focused line edit, the scroll area would show only its cursor.)
        const QRect box(shown->mapTo(scroll->widget(), QPoint(0, 0)), shown->size());
        const QSize view = scroll->viewport()->size();
        constexpr int margin = 8;
        const auto centre = [margin](int start, int length, int room) {
            return length + 2 * margin <= room ? std::pair { start + length / 2, length / 2 + margin }
                                               : std::pair { start - margin + room / 2, room / 2 };
        };
        const auto [x, xMargin] = centre(box.left(), box.width(), view.width());
        const auto [y, yMargin] = centre(box.top(), box.height(), view.height());
        scroll->ensureVisible(x, y, xMargin, yMargin);
        return;
    }
}

void WarnPendingEdit()
{
    Seams::MsgBox(
        QStringLiteral("您刚才按了修改或增加记录按扭，为了确定您是否真的要退出或切换操作，请您必须先按‘取消’或‘确定’按扭！"),
        Seams::OkOnly, Seams::Critical);
}

} // namespace modGlobe

namespace ModSql {

namespace {

QString cellText(const QString &field, int type, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (field == QStringLiteral("性别"))
        return v.toBool() ? QStringLiteral("女") : QStringLiteral("男");
    if (field == QStringLiteral("计费状态"))
        return v.toBool() ? QStringLiteral("计费中") : QStringLiteral("已报停");
    if (type == engine::dbBoolean)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

using modGlobe::SkipOnError;

} // namespace

bool FillListView(engine::Recordset *rs, QTreeWidget *lvw, const QList<bool> &hiddenFields)
{
    SkipOnError([&] {
        lvw->clear();
        lvw->setHeaderLabels({});
        lvw->setColumnCount(0);
    });
    bool empty = true;
    SkipOnError([&] { empty = rs->bof() && rs->eof(); });
    if (empty)
        return false;

    int count = 0;
    SkipOnError([&] {
        rs->moveLast();
        rs->moveFirst();
        count = rs->recordCount();
    });
    QProgressBar *bar = pProgressBar;
    SkipOnError([&] {
        if (bar && count > 0)
            sngStep = float(bar->maximum()) / float(count);
    });

    QList<int> shown;
    QStringList headers;
    QList<int> types;
    int fieldCount = 0;
    SkipOnError([&] { fieldCount = rs->fieldCount(); });
    for (int i = 0; i < fieldCount; ++i) {
        SkipOnError([&] {
            if (i == 0 || i >= hiddenFields.size() || !hiddenFields[i]) {
                headers << rs->fieldName(i);
                types << rs->fieldType(i);
                shown << i;
            }
        });
    }
    SkipOnError([&] {
        lvw->setColumnCount(int(headers.size()));
        lvw->setHeaderLabels(headers);
        for (int c = 0; c < types.size(); ++c)
            lvw->headerItem()->setData(c, engine::FieldTypeRole, types[c]);
    });

    QList<QTreeWidgetItem *> items;
    int done = 0;
    bool atEnd = false;
    SkipOnError([&] { atEnd = rs->eof(); });
    while (!atEnd) {
        auto *item = new QTreeWidgetItem;
        for (int col = 0; col < shown.size(); ++col) {
            const int f = shown[col];
            SkipOnError([&] { item->setText(col, cellText(rs->fieldName(f), rs->fieldType(f), rs->value(f))); });
        }
        items << item;
        ++done;
        SkipOnError([&] {
            if (bar)
                bar->setValue(qMin(bar->maximum(), int(sngStep * float(done))));
        });
        bool moved = false;
        SkipOnError([&] {
            rs->moveNext();
            moved = true;
            atEnd = rs->eof();
        });
        if (!moved)
            break;
    }
    SkipOnError([&] { lvw->addTopLevelItems(items); });
    SkipOnError([&] { ListLook::fitColumns(lvw); });
    SkipOnError([&] {
        if (bar)
            bar->hide();
    });
    SetStatusText(QStringLiteral("就绪"));
    return true;
}

} // namespace ModSql
