#pragma once

#include "ListFixture.h"
#include "desktop/ListWindow.h"

#include <QTreeWidget>
#include <QWidget>

// A general list window that records what it was handed, in order.
class FakeListWindow : public AbstractListWindow
{
public:
    QStringList calls;
    QString sTitle;
    RecordsetPtr rFill;
    QTreeWidget list;
    QWidget host;

    void setStitle(const QString &t) override
    {
        calls << QStringLiteral("setStitle:") + t;
        sTitle = t;
    }
    void doFill(bool, const RecordsetPtr &r) override
    {
        calls << QStringLiteral("doFill:") + sTitle;
        rFill = r;
    }
    void doListFill() override { calls << QStringLiteral("doListFill"); }
    void TongJi() override { calls << QStringLiteral("TongJi"); }
    RecordsetPtr recordset() const override { return rFill; }
    QTreeWidget *listView() const override { return const_cast<QTreeWidget *>(&list); }
    QString title() const override { return sTitle; }
    void showAndFocus() override { calls << QStringLiteral("show"); }
    QWidget *widget() override { return &host; }
};

// The data fixture with the general list window replaced by a recorder.
class ListWindowFixture : public ListFixture
{
protected:
    // The texts of column c of a list, row by row.
    static QStringList column(QTreeWidget *list, int c = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(c);
        return out;
    }

    void SetUp() override
    {
        ListFixture::SetUp();
        ListWindow::setProvider([this](bool load) -> AbstractListWindow * {
            if (load)
                loaded = true;
            return loaded ? &window : nullptr;
        });
    }
    void TearDown() override
    {
        ListWindow::setProvider({});
        ListFixture::TearDown();
    }

    FakeListWindow window;
    bool loaded = false;
};
