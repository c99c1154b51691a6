#include "dupcheck/CheckerStart.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The test program starts as Dorvane does (CheckerStart::Prepare in its main): Chinese (China) whatever the
// machine's locale, Qt's own texts in Chinese, and the programs' picture on every window.
TEST(CheckerStart, DorvaneSpeaksChineseAndShowsItsIcon)
{
    ASSERT_TRUE(CheckerStart::Prepare()) << "Qt's Chinese translation is installed";
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);

    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.filter(QStringLiteral("粘贴(&P)")).size() == 1) << texts.join('|').toStdString();

    const QImage image = QApplication::windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    // The picture's dark blue ground fills its corner area, not Qt's green logo.
    EXPECT_EQ(image.pixelColor(6, 16).name(), QStringLiteral("#1f5f99"));
}

} // namespace
