#pragma once

#include "core/Globals.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finding the subscriber a cashier means: an exact number first, then a keyword in the fields of the search order.
namespace PayLookup {

// The chooser lists at most this many candidates.
constexpr int MaxCandidates = 100;

struct Candidate
{
    QString number; // 编号
    QString name; // 名称
    QString address; // 地址
};

struct KeywordResult
{
    QString field; // the field that matched, empty when none did
    QList<Candidate> candidates; // in the order of the query, at most `limit`
    bool capped = false; // the limit was reached: the chooser warns that only a part is listed
};

// The search order of a freshly loaded payment window.
QStringList DefaultOrder();

// Positions rUser (a table recordset on 用户资料 of db) on the row whose 编号 equals text, or else on the one whose
// 编号 reads as text (blanks around it, full-width forms and letter case aside); false when there is none.
bool FindExact(engine::Database &db, engine::Recordset &rUser, const QString &text);

// For each field of order in turn, the rows whose field contains keyword anywhere (the keyword taken literally,
// wildcard characters included); the first field with a match wins.
KeywordResult SearchKeyword(
    engine::Database &db, const QString &keyword, const QStringList &order, int limit = MaxCandidates);

// A LIKE pattern that finds text anywhere, with ESCAPE '\'.
QString ContainsPattern(const QString &text);

} // namespace PayLookup
