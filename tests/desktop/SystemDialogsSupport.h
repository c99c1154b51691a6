#pragma once

#include "LoggedInFixture.h"
#include "core/Password.h"
#include "core/Settings.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

// A data file with three more operators and a logged-in main window, without the start-up.
//   张三: password "zs" as typed (an older file), every right but 系统设置.
//   李四: password hashed by the program, no rights.
//   赵六: no password at all.
class SystemDialogFixture : public LoggedInFixture
{
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        bStar = true;
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral(
            "INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置, 收费管理, 打印权限, 账务辅助, 修改数据, 月扣余额, "
            "资料录入) VALUES ('张三', 'zs', 1, 0, 1, 1, 1, 1, 1, 1)"));
        db->execute(
            QStringLiteral("INSERT INTO SysUser (Name, PWD) VALUES ('李四', ?)"), { hashed(QStringLiteral("ls")) });
        db->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD) VALUES ('赵六', NULL)"));
        db->execute(QStringLiteral("UPDATE System SET Star = 1, liushuihao = 42"));
        db->close();
    }

    static QString hashed(const QString &password) { return hashPassword(password); }

    // Logged in, with the operator's name in panel 3 as the start-up leaves it.
    void loggedIn(const QString &name)
    {
        LoggedInFixture::loggedIn(name);
        if (!HasFatalFailure())
            main->panel(3)->setText(name);
    }

    QString currentOperatorRow() const
    {
        if (!rSysUser || rSysUser->eof() || rSysUser->bof())
            return QStringLiteral("<none>");
        return rSysUser->value(QStringLiteral("Name")).toString();
    }

    // Runs work on the modal dialog of type T as soon as it is shown (exec() returns when work closes it).
    template<typename T, typename F> static void whenShown(F work)
    {
        QTimer::singleShot(0, [work] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                    work(d);
                    return;
                }
        });
    }

};
