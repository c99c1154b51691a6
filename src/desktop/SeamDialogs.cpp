/*
 * Answers the program's requests for messages, typed text, file names, the time and a beep with
 * Qt's own widgets. InstallDialogs hands one static handler to the seams, and a request passed to
 * it is turned into a modal dialog whose outcome goes back as a plain value. The dialogs share one
 * guarded parent pointer, which setParentWidget changes and which reads as null once that window
 * is destroyed; they then open without a parent.
 */
#include "SeamDialogs.h"

#include "core/Seams.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

namespace Seams {

namespace {

QPointer<QWidget> g_parent;

QString defaultTitle()
{
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Ostrivan")
                                                            : QApplication::applicationDisplayName();
}

int showMessage(const MessageRequest &r)
{
    QMessageBox box(g_parent);
    box.setText(r.prompt);
    box.setWindowTitle(r.title.isEmpty() ? defaultTitle() : r.title);
    switch (r.icon) {
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // Ties a Qt button to the program's own answer code, so that one list serves both to build the
    // box and to translate the click.
    struct B
    {
        QMessageBox::StandardButton std;
        int answer;
    };
    QList<B> buttons;
    switch (r.buttons) {
    case OkCancel:
        buttons = { { QMessageBox::Ok, Ok }, { QMessageBox::Cancel, Cancel } };
        break;
    case AbortRetryIgnore:
        buttons = { { QMessageBox::Abort, Abort }, { QMessageBox::Retry, Retry }, { QMessageBox::Ignore, Ignore } };
        break;
    case YesNoCancel:
        buttons = { { QMessageBox::Yes, Yes }, { QMessageBox::No, No }, { QMessageBox::Cancel, Cancel } };
        break;
    case YesNo:
        buttons = { { QMessageBox::Yes, Yes }, { QMessageBox::No, No } };
        break;
    case RetryCancel:
        buttons = { { QMessageBox::Retry, Retry }, { QMessageBox::Cancel, Cancel } };
        break;
    default:
        // A set not listed above gets a single OK button, so the list is never empty and both the
        // default index and first() stay valid.
        buttons = { { QMessageBox::Ok, Ok } };
        break;
    }
    QMessageBox::StandardButtons set;
    for (const B &b : buttons)
        set |= b.std;
    box.setStandardButtons(set);
    // The default button is counted from 1 and clamped to the buttons present: with Yes and No, 3
    // becomes 2 and picks index 1 (No), while 0 becomes 1 and picks index 0 (Yes).
    const int def = qBound(1, r.defaultButton, int(buttons.size())) - 1;
    box.setDefaultButton(buttons[def].std);
    box.exec();
    // With no clicked button this is NoButton, which matches no entry, and the fallbacks below
    // decide.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B &b : buttons)
        if (b.std == clicked)
            return b.answer;
    // Closing the box counts as its cancel button, or the only one.
    for (const B &b : buttons)
        if (b.answer == Cancel || b.answer == No)
            return b.answer;
    // Reached when the set has neither Cancel nor No: a lone OK, or Abort, Retry and Ignore, which
    // gives Abort.
    return buttons.first().answer;
}

// Qt's file list writes sizes and dates in the machine's locale (on a machine set to C: "18 Dec 2026 03:39:22",
// "12 bytes"); the dialogs show them the way the program writes them instead.
class ProgramLocaleFiles : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // Other roles, and a source that is not a QFileSystemModel, pass through unchanged, so
        // only the visible text differs.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            if (files->isDir(source))
                break;
            return QLocale().formattedDataSize(files->size(source));
        case DateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The columns of QFileSystemModel.
    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };
};

// Returns the first chosen path, or an empty string when the dialog is cancelled. selectedFilter
// may be null; it is read and written for Save only, and a cancelled dialog leaves it as it was.
QString runFileDialog(
    FileDialogKind kind, const QString &caption, const QString &dir, const QString &filter, QString *selectedFilter)
{
    // Qt's own dialog, not the platform's: it speaks the program's language whatever the machine's is.
    QFileDialog dialog(g_parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ProgramLocaleFiles(&dialog));
    // Qt sizes the size, type and date columns for English samples ("10/29/81 02:02PM"): a Chinese date or type
    // would show cut ("2026/1..."). They take the width of what they show instead.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        for (int column = 1; column < view->header()->count(); ++column)
            view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        break;
    case FileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter && kind == FileDialogKind::Save)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

// The dialogs a person answers.
class Dialogs : public Handler
{
public:
    int message(const MessageRequest &request) override { return showMessage(request); }
    // *text is overwritten even on cancel, so the return value alone tells a cancelled box from an
    // empty text accepted with OK.
    bool input(const InputRequest &r, QString *text) override
    {
        bool accepted = false;
        *text = QInputDialog::getText(g_parent, r.title.isEmpty() ? defaultTitle() : r.title, r.prompt,
            r.password ? QLineEdit::Password : QLineEdit::Normal, r.defaultText, &accepted);
        return accepted;
    }
    QString file(const FileRequest &r) override
    {
        return runFileDialog(r.kind, r.caption, r.directory, r.filter, r.selectedFilter);
    }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    void beep() override { QApplication::beep(); }
};

} // namespace

void InstallDialogs()
{
    // Static, so that the address handed over stays valid after the return; a second call installs
    // the same object.
    static Dialogs dialogs;
    setProgramHandler(&dialogs);
}

void setParentWidget(QWidget *parent)
{
    g_parent = parent;
}

QWidget *parentWidget()
{
    return g_parent;
}

} // namespace Seams
