#pragma once

#include <QWidget>

class QAction;
class QMenu;

// The hidden window "常用" that owns the subscriber form's pop-up menus; it is never shown itself.
class fMenu : public QWidget
{
    Q_OBJECT
public:
    // The window, loaded on first use (owned by the main window when there is one).
    static fMenu *instance();
    ~fMenu() override;

    // "移机打印 &R": which of the three relocation slots the relocation record fills.
    QMenu *mnuYj = nullptr;
    QAction *mnuOne = nullptr;
    QAction *mnuTwo = nullptr;
    QAction *mnuThree = nullptr;

private:
    explicit fMenu(QWidget *owner);
};
