/*
 * Checks what the about box shows, when it plays its sound, how clicks close it and how its
 * command opens it. The box reads the version and looks for the sound file while it is being
 * constructed, so each test sets the application version or the WINDIR variable first and then
 * creates a new box. The fixture replaces the sound player with one that records file names in
 * played, and puts the shared state it saved back afterwards.
 */
#include "TestSupport.h"
#include "desktop/Commands.h"
#include "desktop/SystemDialogCommands.h"
#include "desktop/fAbout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testsupport::ScriptedSeams;

class AboutFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        version = QCoreApplication::applicationVersion();
        windir = qgetenv("WINDIR");
        // With both variables gone, the Windows folder of the machine running the tests cannot
        // supply a sound file.
        qunsetenv("WINDIR");
        qunsetenv("SystemRoot");
        fAbout::setSoundPlayer([this](const QString &file) {
            played << file;
            return true;
        });
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationVersion(version);
        if (!windir.isEmpty())
            qputenv("WINDIR", windir);
        // The player set above captures this fixture, so it must not stay registered once the test
        // object is destroyed.
        fAbout::setSoundPlayer(nullptr);
        Commands::clear();
    }

    static void click(QWidget *w)
    {
        // The event carries both the position inside the widget and the matching screen position,
        // and goes to w without any search for the widget under the mouse.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    QString version;
    QByteArray windir;
    QStringList played;
};

TEST_F(AboutFixture, ShowsTheProductAndTheVersionOfEachOpening)
{
    ScriptedSeams seams;
    QCoreApplication::setApplicationVersion(QStringLiteral("2.66.1"));
    {
        fAbout box;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Ostrivan"));
        EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Ostrivan"));
        EXPECT_TRUE(box.lblTitle->font().bold());
        EXPECT_DOUBLE_EQ(box.lblTitle->font().pointSizeF(), 15.75);
        EXPECT_EQ(box.lblVer->text(), QStringLiteral("Ver:2.66.1"));
        EXPECT_FALSE(box.lblWarning->text().isEmpty());
        // No made-up web or mail address: the box shows none and offers no link.
        for (QLabel *label : box.findChildren<QLabel *>()) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("example"))) << label->text().toStdString();
            EXPECT_FALSE(label->text().contains(QLatin1Char('@'))) << label->text().toStdString();
            EXPECT_FALSE(label->text().contains(QStringLiteral("http"))) << label->text().toStdString();
            EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor) << label->objectName().toStdString();
        }
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    fAbout again;
    // A version with only two parts gets a zero as its third, so "2.3" is shown as 2.3.0.
    EXPECT_EQ(again.lblVer->text(), QStringLiteral("Ver:2.3.0"));
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(AboutFixture, StartUpSoundIsPlayedOnlyWhenItsFileExists)
{
    ScriptedSeams seams;
    {
        // Constructing the box is enough to trigger the sound; it is never shown in this test.
        fAbout box; // no Windows folder at all
    }
    const QString windows = testsupport::newTempDir();
    qputenv("WINDIR", QFile::encodeName(windows));
    {
        fAbout box; // a Windows folder without the file
    }
    EXPECT_TRUE(played.isEmpty());
    EXPECT_TRUE(seams.messages.isEmpty());

    // A long folder path is read whole.
    const QString media = windows + QStringLiteral("/Media");
    QDir().mkpath(media);
    QFile wav(media + QStringLiteral("/The Microsoft Sound.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write("RIFF");
    wav.close();
    {
        fAbout box;
    }
    // Exactly one entry shows that the two boxes created before the file existed added nothing.
    ASSERT_EQ(played.size(), 1);
    // Canonical paths are compared because the same file may be reached through a link or a
    // differently written path.
    EXPECT_EQ(QFileInfo(played[0]).canonicalFilePath(), QFileInfo(wav.fileName()).canonicalFilePath());
    fAbout::setSoundPlayer([](const QString &) -> bool { throw std::runtime_error("no sound device"); });
    // The exception must not leave the constructor, and no message may tell the operator about it.
    fAbout quiet; // a failing player is ignored
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(AboutFixture, ClicksCloseTheBox)
{
    ScriptedSeams seams;
    fAbout box;
    box.show();
    EXPECT_TRUE(box.isVisible());
    // The labels cover part of the box, so a press on them has to close it just as a press on the
    // box itself does.
    click(box.lblWarning);
    EXPECT_FALSE(box.isVisible());

    fAbout other;
    other.show();
    click(other.lblVer);
    EXPECT_FALSE(other.isVisible());
    fAbout third;
    third.show();
    click(&third);
    EXPECT_FALSE(third.isVisible());
}

TEST_F(AboutFixture, CommandShowsTheBoxModal)
{
    ScriptedSeams seams;
    installSystemDialogCommands();
    bool shown = false;
    // Queued before the command runs, because a modal box holds up the caller; the timer then
    // fires inside the box's event loop.
    QTimer::singleShot(0, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<fAbout *>(w); box && box->isVisible()) {
                // The modal state is read before accept, which closes the box and lets
                // Commands::run return.
                shown = box->isModal();
                box->accept();
            }
    });
    EXPECT_TRUE(Commands::run(QStringLiteral("fAbout")));
    EXPECT_TRUE(shown);
}

} // namespace
