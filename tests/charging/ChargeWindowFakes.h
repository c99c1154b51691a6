#pragma once

#include "desktop/ListWindow.h"
#include "report/AbstractListPrinter.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

// Stands in for the general list window: remembers the titles and the recordset it was handed.
class FakeListWindow : public AbstractListWindow
{
public:
    QStringList titles;
    RecordsetPtr shown;
    QString countTitle; // the title at the time of doFill
    QWidget host;

    void setStitle(const QString &NewTitle) override { titles << NewTitle; }
    void doFill(bool, const RecordsetPtr &R) override
    {
        shown = R;
        countTitle = titles.value(titles.size() - 1);
    }
    void doListFill() override { }
    void TongJi() override { }
    RecordsetPtr recordset() const override { return shown; }
    QTreeWidget *listView() const override { return nullptr; }
    QString title() const override { return titles.value(titles.size() - 1); }
    void showAndFocus() override { }
    QWidget *widget() override { return &host; }

    // Installs this window behind the query viewer for the lifetime of the object.
    void install()
    {
        ListWindow::setProvider([this](bool) -> AbstractListWindow * { return this; });
    }
    ~FakeListWindow() override { ListWindow::setProvider({}); }
};

// Records the table a list preview was given.
struct PrintedTable
{
    bool preview = false;
    QString title;
    int kind = 0;
    QVariantList headers;
    QVariantList cells;
    int calls = 0;
};

inline void installTableRecorder(PrintedTable *out)
{
    ListOutput::Hooks hooks;
    hooks.printCollections
        = [out](bool preview, const QVariantList &headers, const QVariantList &cells, const QString &title, int kind) {
              out->preview = preview;
              out->headers = headers;
              out->cells = cells;
              out->title = title;
              out->kind = kind;
              ++out->calls;
          };
    ListOutput::setHooks(hooks);
}
