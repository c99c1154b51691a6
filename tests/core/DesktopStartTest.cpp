/*
 * Checks that DesktopStart puts Qt's own texts and the default locale into Chinese, and that it
 * supplies the program's icon. Dialogs are opened for real through Seams, and whileOpen inspects
 * and closes them from inside their modal event loop. Each text test installs the Chinese texts
 * itself, so it doesn't depend on another having run first.
 */
#include "core/DesktopStart.h"
#include "core/Seams.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs look on the modal dialog the call opens, then closes that dialog with close.
template<typename Dialog>
void whileOpen(const std::function<void()> &call, const std::function<void(Dialog *)> &look,
    const std::function<void(Dialog *)> &close)
{
    bool seen = false;
    // Must be queued before call, which blocks until the dialog closes. The zero timer then fires
    // in the dialog's own event loop, while its widgets exist.
    QTimer::singleShot(0, [&] {
        // The cast gives null if no modal widget is active or if it is of another type; seen then
        // stays false and the expectation below fails.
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
        // Clicking whichever button comes last closes every kind of box, including the one with a
        // single button.
        whileOpen<QMessageBox>([&] { Seams::MsgBox(QStringLiteral("继续吗？"), c.buttons); },
            [&](QMessageBox *box) { shown = buttonTexts(box); },
            [](QMessageBox *box) { box->buttons().last()->click(); });
        // Button order depends on the platform's style, so both lists are sorted and only the set
        // of texts is compared.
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
    whileOpen<QFileDialog>(
        [] {
            Seams::GetOpenFileName(
                QStringLiteral("打开数据文件"), QDir::tempPath(), QStringLiteral("数据文件 (*.dat)"));
        },
        [&](QFileDialog *dialog) {
            for (QLabel *l : dialog->findChildren<QLabel *>())
                labels << l->text();
            // If the dialog has no button box, accept stays empty and the comparison below fails
            // instead of a null pointer being followed.
            if (auto *box = dialog->findChild<QDialogButtonBox *>())
                accept = box->button(QDialogButtonBox::Open)->text();
            // The type name comes from the icon provider, not from a label, so a folder is passed
            // to it directly.
            folderType = dialog->iconProvider()->type(QFileInfo(QDir::tempPath()));
        },
        [](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(labels, (QStringList { "查找范围：", "文件名称(&N)：", "文件类型：" }));
    EXPECT_EQ(accept, "打开(&O)");
    EXPECT_EQ(folderType, "文件夹");

    // A text box's own context menu.
    QLineEdit edit;
    // The caller owns the menu that Qt creates here. Declared after edit, it is destroyed before
    // it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    // Separators have no text to compare. An action's text may carry its shortcut after a tab, so
    // "撤消(&U)\tCtrl+Z" is cut to "撤消(&U)".
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section('\t', 0, 0);
    EXPECT_EQ(items, (QStringList { "撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选" }));
}

TEST(ChineseTexts, TheLocaleIsChineseWhateverTheMachines)
{
    ASSERT_TRUE(DesktopStart::InstallChineseTexts());
    // A default-constructed QLocale takes the application's default, which is what the
    // installation has to change.
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
}

TEST(ProgramIcon, IsDrawnFromTheProgramsOwnPicture)
{
    const QIcon icon = DesktopStart::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    // An icon can be non-null and still render nothing, so the image is checked as well before a
    // pixel is read.
    const QImage image = icon.pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    // The picture's dark blue ground fills its corner area, not Qt's green logo.
    EXPECT_EQ(image.pixelColor(6, 16).name(), QStringLiteral("#1f5f99"));
}
