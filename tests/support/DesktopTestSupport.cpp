/*
 * Gives window tests a private help collection, an MDI area of known size, a check that a control
 * can be scrolled into sight, and simulated typing. The scroll checks move the area named
 * scrollBody, then measure in the form's coordinates. Events are sent directly, so their effect is
 * there when a helper returns.
 */
#include "DesktopTestSupport.h"

#include "desktop/Commands.h"
#include "desktop/Help.h"
#include "desktop/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

namespace testsupport {

// Both files keep their names and lie side by side in a new folder, so a test works on its own
// copy. The path returned is that of the .qhc file.
QString copyHelpCollection()
{
    const QString folder = newTempDir();
    const QFileInfo built(QStringLiteral(OSTRIVAN_HELP_COLLECTION));
    for (const QString &name : { QStringLiteral("Qarn.qhc"), QStringLiteral("Qarn.qch") })
        QFile::copy(built.dir().filePath(name), folder + "/" + name);
    return folder + QStringLiteral("/Qarn.qhc");
}

QString helpProjectFile()
{
    return QStringLiteral(OSTRIVAN_HELP_PROJECT);
}

void resetHelp()
{
    delete Help::window();
    Help::setFile(QString());
}

// Only the address is passed on, so the caller must reset it before the area is destroyed.
void useMdiArea(QMdiArea &area, const QSize &size)
{
    area.resize(size);
    area.show();
    Commands::setMdiArea(&area);
}

void showFrameNormalAt(QWidget *form, const QSize &size)
{
    if (QMdiSubWindow *frame = Commands::frameOf(form)) {
        // Back to normal first, since a maximised frame does not keep a size of its own.
        frame->showNormal();
        frame->setGeometry(QRect(QPoint(0, 0), size));
    }
}

namespace {

// After the scrolling: control shows whole inside the scrolling body's viewport (the form itself without one), at
// no less than its minimum height.
bool showsWhole(QWidget *form, QWidget *control, QScrollArea *scroll)
{
    // Lets pending layout and scrolling finish, or the positions below would be old ones.
    QApplication::processEvents();
    const QRect visible
        = scroll ? QRect(scroll->viewport()->mapTo(form, QPoint(0, 0)), scroll->viewport()->size()) : form->rect();
    const QRect shown(control->mapTo(form, QPoint(0, 0)), control->size());
    return visible.contains(shown) && control->height() >= control->minimumSizeHint().height();
}

} // namespace

bool scrollsIntoView(QWidget *form, QWidget *control)
{
    // What is still pending (the window's activation, which shows the box with the focus) happens first.
    QApplication::processEvents();
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("scrollBody"));
    // Margins of 0 scroll just as far as needed. Without a scroll area the control is measured
    // against the form.
    if (scroll)
        scroll->ensureWidgetVisible(control, 0, 0);
    return showsWhole(form, control, scroll);
}

bool scrollsWholeIntoView(QWidget *form, QWidget *control)
{
    QApplication::processEvents();
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("scrollBody"));
    if (!scroll)
        return false;
    // Taken relative to the scrolled content, so the current scroll position doesn't matter. The
    // scroll bars limit the value to their range.
    const QPoint at = control->mapTo(scroll->widget(), QPoint(0, 0));
    scroll->verticalScrollBar()->setValue(at.y());
    scroll->horizontalScrollBar()->setValue(at.x());
    return showsWhole(form, control, scroll);
}

void typeKeys(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        // Qt's codes for letters are those of the capitals: 'a' is sent as 65, Qt::Key_A.
        // Characters beyond ASCII get code 0 and travel in the text alone.
        const int code = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Delivers the whole text at once as an input method does, without key events, so key handlers do
// not see it.
void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

} // namespace testsupport
