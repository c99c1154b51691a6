#pragma once

#include <QDialog>
#include <functional>

class QLabel;

// The About box: the product name, the program's version, a notice against unlicensed copying and, where the
// provider has one, a link to the product's information page. Plays the platform's start-up sound when it opens;
// any click on it closes it.
class fAbout : public QDialog
{
    Q_OBJECT

public:
    explicit fAbout(QWidget *parent = nullptr);

    // Starts the start-up sound without waiting for it; a missing file or player is ignored.
    void PlaySound();
    // "Ver:" with major.minor.revision of the program's version.
    static QString versionText();
    // The Windows start-up sound file, from the Windows folder the environment names; empty when there is none.
    static QString soundFile();
    // The informational web address and the contact mail address the link label shows; empty: no link is shown.
    static QString infoAddress();
    static QString contactAddress();
    static QString warningText();

    // Replaceable for tests: what plays a sound file and what opens a web address. Each returns false on failure.
    static void setSoundPlayer(std::function<bool(const QString &)> player);
    static void setUrlOpener(std::function<bool(const QString &)> opener);

    QLabel *lblTitle = nullptr;
    QLabel *lblVer = nullptr;
    QLabel *lblWarning = nullptr;
    QLabel *lblLink = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
