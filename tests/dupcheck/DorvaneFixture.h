#pragma once

#include "dupcheck/CheckerSettings.h"
#include "dupcheck/Form1.h"
#include "engine/Database.h"

#include <QComboBox>
#include <QListWidget>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace dorvanetest {

inline QString deliveredPassword()
{
    return QString::fromLatin1(dupcheck::kDefaultPassword);
}

inline QSettings checkerStore()
{
    const QString application = QString::fromUtf16(dupcheck::kSettingsApplication);
    return QSettings(QSettings::IniFormat, QSettings::UserScope, application, application);
}

inline void clearCheckerStore()
{
    QSettings store = checkerStore();
    store.clear();
    store.sync();
}

// A delivered data file with one extra table `create` (a full CREATE TABLE text) filled with rows.
QString dataFileWithTable(const QString &create, const QString &insert, const QList<QVariantList> &rows);

QStringList listed(const QListWidget *list);

// Picks an entry of a choice-only box as the user would and fires the box's Click.
bool choose(QComboBox *box, const QString &text);

// Drives the window through Open, the table and the field, then Check; returns the entries listed.
QStringList runCheck(Form1 &form, const QString &path, const QString &table, const QString &field);

class DorvaneTest : public ::testing::Test
{
protected:
    void SetUp() override { clearCheckerStore(); }
    void TearDown() override { clearCheckerStore(); }
};

} // namespace dorvanetest
