/*
 * Stands in for the list printer and the list exporter in tests and records what they are asked.
 * FakeComponents installs makers that build the two fakes on demand, and all of them write into
 * one shared Calls, which the test reads afterwards and can also use to steer the result of a
 * load. Calls that carry a value put it into the log line; lists and widgets are kept in fields,
 * where the latest call replaces the one before.
 */
#pragma once

#include "report/AbstractListExporter.h"
#include "report/AbstractListPrinter.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

class QTreeWidget;

namespace listtest {

// What the fake report components were asked, shared with the test that installed them.
struct Calls
{
    QStringList log; // one entry per call, e.g. "SetTitle 上机日志"
    QVariantList names; // the last LoadTable's names
    QVariantList values; // the last LoadTable's values
    QVariantList header; // the last SetHeaderFooter's header
    QTreeWidget *list = nullptr; // the last SetListView
    // Set by the test; both LoadList and LoadTable return it.
    bool loadResult = true;
    // Affects LoadTable only; LoadList does not look at it.
    bool throwOnLoad = false;
    // Constructions, not calls: they tell whether a component was reused or made anew.
    int printers = 0;
    int exporters = 0;
    QString exportFolder;
    short exportCode = 0;
};

class FakePrinter : public report::AbstractListPrinter
{
public:
    // The count goes through m_c, because the parameter c has already been moved from.
    explicit FakePrinter(std::shared_ptr<Calls> c) : m_c(std::move(c)) { ++m_c->printers; }
    void SetListView(QTreeWidget *list) override
    {
        m_c->list = list;
        m_c->log << QStringLiteral("SetListView");
    }
    void SetLayoutKind(int kind) override { m_c->log << QStringLiteral("SetLayoutKind %1").arg(kind); }
    void SetPreview(bool preview) override { m_c->log << QStringLiteral("SetPreview %1").arg(preview); }
    void SetTitle(const QString &title) override { m_c->log << QStringLiteral("SetTitle ") + title; }
    void SetExtraText(const QString &text) override { m_c->log << QStringLiteral("SetExtraText ") + text; }
    void SetHeaderFooter(const QVariantList &header, const QVariantList &) override
    {
        m_c->header = header;
        m_c->log << QStringLiteral("SetHeaderFooter");
    }
    void SetOption(bool on) override { m_c->log << QStringLiteral("SetOption %1").arg(on); }
    bool LoadList() override
    {
        m_c->log << QStringLiteral("LoadList");
        return m_c->loadResult;
    }
    bool LoadTable(const QVariantList &names, const QVariantList &values) override;
    void PageSetup(bool use, const std::shared_ptr<engine::Recordset> &, const QString &title) override
    {
        // The flag prints as 0 or 1; the recordset is not recorded.
        m_c->log << QStringLiteral("PageSetup %1 ").arg(use) + title;
    }
    void PrintOut(int copies) override { m_c->log << QStringLiteral("PrintOut %1").arg(copies); }

private:
    std::shared_ptr<Calls> m_c;
};

class FakeExporter : public report::AbstractListExporter
{
public:
    explicit FakeExporter(std::shared_ptr<Calls> c) : m_c(std::move(c)) { ++m_c->exporters; }
    void SetListView(QTreeWidget *list) override
    {
        m_c->list = list;
        m_c->log << QStringLiteral("SetListView");
    }
    void SetErrorText(const QString &text) override { m_c->log << QStringLiteral("SetErrorText ") + text; }
    int Export(short code, const QString &folder, const QString &title, int &result) override
    {
        m_c->exportCode = code;
        m_c->exportFolder = folder;
        m_c->log << QStringLiteral("Export ") + title;
        // Reports success both ways, through the reference and as the return value, without
        // writing a file.
        result = Exported;
        return Exported;
    }

private:
    std::shared_ptr<Calls> m_c;
};

// Installs both fakes for the life of the object (and a fresh run of the list print module).
class FakeComponents
{
public:
    FakeComponents();
    ~FakeComponents();
    // Created by its initializer before the constructor body runs, which already copies it into
    // the makers.
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
};

} // namespace listtest
