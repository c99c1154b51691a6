#include "DorvaneFixture.h"

#include <QLineEdit>
#include <QSettings>

using namespace dorvanetest;

TEST_F(DorvaneTest, StartsWithTheStoredPathAndPassword)
{
    {
        QSettings store = checkerStore();
        store.setValue("App/DataPath", QString("/srv/数据/kardu.dat"));
        store.setValue("App/DbPassword", QString("other-secret"));
        store.sync();
    }
    Form1 form;
    EXPECT_EQ(form.txtpath->text(), QString("/srv/数据/kardu.dat"));
    EXPECT_EQ(form.txtCanShu->text(), QString("other-secret"));
    EXPECT_EQ(form.cboTable->count(), 0);
    EXPECT_EQ(form.cboField->count(), 0);
    EXPECT_EQ(form.List1->count(), 0);
    EXPECT_FALSE(form.dbSource) << "nothing is open before Open runs";
}

TEST_F(DorvaneTest, WithoutSettingsThePathIsEmptyAndThePasswordIsTheDeliveredOne)
{
    // The main program's own store is not the checker's.
    QSettings mainStore(QSettings::IniFormat, QSettings::UserScope, "Ostrivan", "Ostrivan");
    mainStore.setValue("App/DataPath", QString("/elsewhere/kardu.dat"));
    mainStore.sync();

    Form1 form;
    EXPECT_EQ(form.txtpath->text(), QString());
    EXPECT_EQ(form.txtCanShu->text(), QString("86204718620471"));

    mainStore.remove("App/DataPath");
    mainStore.sync();
}

TEST_F(DorvaneTest, NeverWritesItsSettings)
{
    {
        Form1 form;
        form.txtpath->setText("/tmp/typed.dat");
        form.txtCanShu->setText("typed");
        form.cmdOpen_Click();
        form.close();
    }
    QSettings store = checkerStore();
    EXPECT_TRUE(store.allKeys().isEmpty());
}
