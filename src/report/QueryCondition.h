#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// One condition of the query builder: field, comparison and value, joined to the conditions before it.
struct QueryCondition
{
    enum Join : int { And, Or };
    enum Comparison : int {
        Equal,
        NotEqual,
        Greater,
        GreaterOrEqual,
        Less,
        LessOrEqual,
        Contains, // the value anywhere in the field's text
        BeginsWith,
        EndsWith,
        Matches, // the value is a pattern: * any text, ? one character; everything else stands for itself
        IsEmpty, // Null or the empty text
        IsNotEmpty,
    };

    Join join = And; // ignored for the first condition
    QString field;
    int fieldType = 10; // engine::FieldType of the field
    Comparison comparison = Equal;
    QString value;
};

// The names the builder window shows, in Comparison and Join order.
QStringList comparisonLabels();
QStringList joinLabels();

// The rest of a query after its source name: " WHERE " and the conditions in SQLite syntax, or the empty text for
// no conditions. Field names are quoted identifiers; every value enters as a literal - a number, 0/1, or a text in
// single quotes with quotes doubled, LIKE patterns escaped with '\' - so no typed text changes the statement.
// Dates compare by day (yyyy-MM-dd). A value that does not fit its field (a word for a number, no date for a
// date, neither 是 nor 否 for a Boolean) throws report::ComponentError naming the field.
QString buildConditionTail(const QList<QueryCondition> &conditions);

// A single-quoted SQL literal of text, quotes doubled.
QString sqlTextLiteral(const QString &text);

} // namespace report
