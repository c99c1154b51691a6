#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace engine {
class Database;
}

namespace report {

// The query builder: a window in which the operator picks a source of the open database and builds conditions.
// It is a QObject so that its caller receives FindUnload; a test of a caller emits FindUnload from a fake.
class AbstractQueryBuilder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractQueryBuilder() override = default;

    // Opens the builder's window on the database and returns at once (the window is not modal).
    virtual void OpenBuilder(const std::shared_ptr<engine::Database> &db, QWidget *parent = nullptr) = 0;
    // The builder's window while it is open (its caption may be set by the caller), else nullptr.
    virtual QWidget *BuilderWindow() const = 0;
    // The table or stored query chosen in the window; readable while FindUnload is being handled.
    virtual QString CboView() const = 0;

Q_SIGNALS:
    // Raised when the window closes. sQureySql is the empty text when nothing was built (cancelled), otherwise
    // the rest of the query after the source name, beginning with a blank: " WHERE ..." or a lone blank when the
    // operator accepted the source without conditions. sAllSQL is the whole "SELECT * FROM <source>..." text.
    // A handler may set *cancel to keep the window open.
    void FindUnload(const QString &sAllSQL, const QString &sQureySql, bool *cancel);
};

} // namespace report
