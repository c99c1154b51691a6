#pragma once

#include "AbstractQueryBuilder.h"
#include "QueryCondition.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

namespace report {

class QueryBuilder;

// The builder's window: the source, one row per condition (join, field, comparison, value), and the buttons.
class QueryBuilderWindow : public QWidget
{
    Q_OBJECT
public:
    QueryBuilderWindow(QueryBuilder *builder, const std::shared_ptr<engine::Database> &db, QWidget *parent);

    QComboBox *CboView = nullptr; // the source
    QTableWidget *conditionTable = nullptr;
    QLabel *statusLabel = nullptr;

    // The sources offered: user tables and stored queries, never the operators' table or the engine's own.
    static QStringList sources(engine::Database &db);

    void addCondition();
    void removeCondition();
    // The conditions as the rows stand now.
    QList<QueryCondition> conditions() const;
    // Builds the condition tail; false (with the reason shown in the window) when a value does not fit.
    bool accept();
    void cancel();
    // Closes without raising FindUnload.
    void closeQuietly();

    // Row widgets, for the window's own use and for tests.
    QComboBox *joinBox(int row) const;
    QComboBox *fieldBox(int row) const;
    QComboBox *comparisonBox(int row) const;
    QWidget *valueEdit(int row) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void sourceChanged();
    void updatePreview();

    QPointer<QueryBuilder> m_builder;
    std::shared_ptr<engine::Database> m_db;
    QList<std::pair<QString, int>> m_fields; // name, engine field type
    QString m_tail; // what FindUnload hands over
    bool m_closing = false;
};

class QueryBuilder : public AbstractQueryBuilder
{
    Q_OBJECT
public:
    using AbstractQueryBuilder::AbstractQueryBuilder;
    ~QueryBuilder() override;

    void OpenBuilder(const std::shared_ptr<engine::Database> &db, QWidget *parent = nullptr) override;
    QWidget *BuilderWindow() const override;
    QString CboView() const override;

    QueryBuilderWindow *window() const { return m_window; }

private:
    friend class QueryBuilderWindow;
    QPointer<QueryBuilderWindow> m_window;
};

} // namespace report
