/*
 * Checks what DesktopStart sets up for the user: Chinese texts in message boxes, file dialogs and
 * text box menus, a Chinese default locale, and the program icon. A modal dialog blocks its
 * caller, so whileOpen inspects and closes it from a timer that fires inside the dialog's own
 * event loop. The check on a C locale needs a second process: the parent test prepares a dated
 * file and starts ChildProcess.FileDialogColumns, which prints "name=value" lines for the parent
 * to parse.
 */
#include "desktop/DesktopStart.h"
#include "TestSupport.h"
#include "core/Seams.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs look on the modal dialog the call opens, then closes that dialog with close.
template<typename Dialog>
void whileOpen(const std::function<void()> &call, const std::function<void(Dialog *)> &look,
    const std::function<void(Dialog *)> &close)
{
    bool seen = false;
    // A zero timer fires only when events are processed, which here happens in the loop of the
    // dialog that call opens. By then that dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        // With no modal widget, or one of another type, the cast gives null, seen stays false and
        // the check at the end reports it.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog) {
            seen = true;
            look(dialog);
            close(dialog);
        }
    });
    call();
    EXPECT_TRUE(seen) << "no dialog opened";
}

QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    return texts;
}

} // namespace

TEST(ChineseTexts, MessageBoxesSayTheirStandardButtonsInChinese)
{
    ASSERT_TRUE(DesktopStart::InstallChineseTexts());
    struct Case
    {
        int buttons;
        QStringList texts;
    };
    const Case cases[] = {
        { Seams::YesNo, { "是(&Y)", "否(&N)" } },
        { Seams::OkCancel, { "确定", "取消" } },
        { Seams::YesNoCancel, { "是(&Y)", "否(&N)", "取消" } },
        { Seams::OkOnly, { "确定" } },
    };
    for (const Case &c : cases) {
        QStringList shown;
        // Any button ends the box; the last one is clicked because it exists in every case, even
        // for OkOnly with its single button.
        whileOpen<QMessageBox>([&] { Seams::MsgBox(QStringLiteral("继续吗？"), c.buttons); },
            [&](QMessageBox *box) { shown = buttonTexts(box); },
            [](QMessageBox *box) { box->buttons().last()->click(); });
        // The order of the buttons depends on the platform's style, so both lists are sorted and
        // only the texts are compared.
        shown.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown, expected) << c.buttons;
    }
}

TEST(ChineseTexts, FileDialogsAndTextBoxMenusAreChinese)
{
    ASSERT_TRUE(DesktopStart::InstallChineseTexts());
    QStringList labels;
    QString accept;
    QString folderType;
    // Finding labels and buttons as children relies on a dialog built from Qt widgets; a native
    // one would have none to find.
    whileOpen<QFileDialog>(
        [] {
            Seams::GetOpenFileName(
                QStringLiteral("打开数据文件"), QDir::tempPath(), QStringLiteral("数据文件 (*.dat)"));
        },
        [&](QFileDialog *dialog) {
            for (QLabel *l : dialog->findChildren<QLabel *>())
                labels << l->text();
            if (auto *box = dialog->findChild<QDialogButtonBox *>())
                accept = box->button(QDialogButtonBox::Open)->text();
            // The temp path is a directory, so the icon provider must answer with its word for a
            // folder.
            folderType = dialog->iconProvider()->type(QFileInfo(QDir::tempPath()));
        },
        [](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(labels, (QStringList { "查找范围：", "文件名称(&N)：", "文件类型：" }));
    EXPECT_EQ(accept, "打开(&O)");
    EXPECT_EQ(folderType, "文件夹");

    // A text box's own context menu.
    QLineEdit edit;
    // The caller owns this menu, so the pointer deletes it, and does so before edit, which was
    // declared earlier.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    // An action's text may carry its shortcut after a tab; section keeps the part before it, so
    // "全选\tCtrl+A" would count as "全选".
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section('\t', 0, 0);
    EXPECT_EQ(items, (QStringList { "撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选" }));
}

TEST(ChineseTexts, TheLocaleIsChineseWhateverTheMachines)
{
    ASSERT_TRUE(DesktopStart::InstallChineseTexts());
    // QLocale() is the program's default locale, which can be replaced, unlike QLocale::system(),
    // which follows the machine.
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
}

// The file dialog's columns read the way the program writes dates and sizes, whatever the machine's locale says.
// The dialog runs in a process of its own whose locale is C, as on a machine set up that way.
TEST(ChineseTexts, FileDialogDatesAndSizesAreChineseOnAMachineWhoseLocaleIsC)
{
    const QString folder = testsupport::newTempDir();
    QFile file(folder + QStringLiteral("/收费.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text is 12 bytes long, which the size column must later show as "12 字节".
    file.write("twelve bytes");
    file.close();
    // The time is set in a second opening, after the content is written and closed, because a
    // later write would move the modification time on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(3, 39, 22)), QFileDevice::FileModificationTime));
    file.close();

    // The system locale comes from the process environment, hence the child. LC_ALL overrides LANG
    // and the single LC_ categories, and the folder variable is what makes the child test run
    // instead of skipping itself.
    testsupport::SecondProcess child(QStringLiteral("FileDialogColumns"),
        { { QStringLiteral("LANG"), QStringLiteral("C.UTF-8") },
            { QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8") }, { QStringLiteral("LANGUAGE"), QString() },
            { QStringLiteral("OSTRIVAN_DIALOG_FOLDER"), folder } });
    const int exitCode = child.finish();
    const QString out = child.output();
    // A skipped child exits with 0 as well, but prints no columns; shown then returns "<not
    // shown>" and the comparisons below fail.
    ASSERT_EQ(exitCode, 0) << out.toStdString();
    // The "=" belongs to the match, so asking for 体积 does not pick up the line "体积放得下=是". For
    // "体积=12 字节" the name has 2 characters, and mid(3) gives "12 字节".
    const auto shown = [&out](const QString &column) {
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(column + QLatin1Char('=')))
                return line.mid(column.size() + 1).trimmed();
        return QStringLiteral("<not shown>");
    };
    // Guards the test's premise: on a Chinese system locale the columns could read right without
    // the program's help.
    EXPECT_EQ(shown(QStringLiteral("locale")).toStdString(), "C") << "the child must run on a C locale";
    // The file was stamped 03:39:22; the column drops the seconds and keeps the leading zero.
    EXPECT_EQ(shown(QStringLiteral("修改日期")).toStdString(), "2026/12/18 03:39");
    EXPECT_EQ(shown(QStringLiteral("体积")).toStdString(), "12 字节");
    for (const QString &column : { QStringLiteral("体积"), QStringLiteral("类型"), QStringLiteral("修改日期") })
        EXPECT_EQ(shown(column + QStringLiteral("放得下")).toStdString(), "是") << column.toStdString() << " is cut";
}

// Opens the real open-file dialog on the folder the test names, in detail view, and prints the header and text of
// each column of the file's row as "header=text", then cancels.
TEST(ChildProcess, FileDialogColumns)
{
    const QString folder = qEnvironmentVariable("OSTRIVAN_DIALOG_FOLDER");
    // In an ordinary run of all tests the variable is not set, so this one steps aside.
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the file dialog test";
    std::printf("locale=%s\n", qPrintable(QLocale::system().name()));
    whileOpen<QFileDialog>(
        [&] { Seams::GetOpenFileName(QStringLiteral("打开数据文件"), folder, QStringLiteral("数据文件 (*.dat)")); },
        [](QFileDialog *dialog) {
            dialog->setViewMode(QFileDialog::Detail);
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            // A failed ASSERT leaves only this lambda; whileOpen still calls close, so the dialog
            // is rejected and the child does not hang.
            ASSERT_NE(view, nullptr);
            QAbstractItemModel *model = view->model();
            QModelIndex row;
            // The file model fills in the background, so the row may be missing at first. Events
            // are processed in slices of up to 20 ms until the row appears or 30 seconds have
            // passed.
            QDeadlineTimer deadline(30000);
            while (!row.isValid() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                    const QModelIndex at = model->index(r, 0, view->rootIndex());
                    if (at.data().toString() == QStringLiteral("收费.dat"))
                        row = at;
                }
            }
            ASSERT_TRUE(row.isValid()) << "the file never showed";
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                std::printf("%s=%s\n", qPrintable(model->headerData(c, Qt::Horizontal).toString()),
                    qPrintable(row.siblingAtColumn(c).data().toString()));
            // The list is laid out once the dialog's events have run; a column narrower than its text shows it cut.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QStyleOptionViewItem option;
            option.initFrom(view);
            // Starts at 1, leaving out the name column. A column passes when it is at least as
            // wide as its delegate's size hint for this row.
            for (int c = 1; c < model->columnCount(view->rootIndex()); ++c) {
                const int needed = view->itemDelegateForIndex(row.siblingAtColumn(c))
                                       ->sizeHint(option, row.siblingAtColumn(c))
                                       .width();
                std::printf("%s放得下=%s\n", qPrintable(model->headerData(c, Qt::Horizontal).toString()),
                    view->columnWidth(c) >= needed ? "是" : "否");
            }
            // Output to a pipe is buffered, so it is pushed out before the dialog closes.
            std::fflush(stdout);
        },
        [](QFileDialog *dialog) { dialog->reject(); });
}

TEST(ProgramIcon, IsDrawnFromTheProgramsOwnPicture)
{
    const QIcon icon = DesktopStart::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    // The picture's dark blue ground fills its corner area, not Qt's green logo.
    EXPECT_EQ(image.pixelColor(6, 16).name(), QStringLiteral("#1f5f99"));
}
