#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The query of the subscriber search window, built from what the operator put into its criteria.
namespace subscribers {

struct SearchCriteria
{
    enum Option { ZiLiao, QianFei, YiShouFei };
    Option option = ZiLiao;

    // 用户身份
    QString name; // txtName, contained
    QString ip; // txtIPDiZhi, contained
    QString area; // cboQiYi, equal
    QString unit; // txtDanWei, contained
    QString address; // txtDiZhi, contained
    QString phone; // txtDianHua, contained
    // 用户费用
    QString idCard; // txtShenFenZheng, contained
    QString billing; // cboCalc: "未报停" = billed, any other text = suspended
    QString balanceFrom; // txtYeE1
    QString balanceTo; // txtYuE2: the range applies only while this holds text
    QDate endFrom, endTo; // dtpEnd1, dtpEnd2 (payment dates of the arrears option)
    QDate paidFrom, paidTo; // dtpYiShou1, dtpYiShou2
    // 用户类型
    QString salesman; // txtAnZhuangRenRuan, equal
    QString type; // cboLX, equal
    QDate installFrom, installTo; // dtpTimeStart, dtpEnd
};

// Every text of the operator is a bound parameter.
struct SearchQuery
{
    QString sql;
    QVariantList params;
};

SearchQuery BuildSearch(const SearchCriteria &c);

// The LIKE pattern that finds a text anywhere in a field. The operator's * and ? keep their meaning of any
// characters and one character; %, _ and \ are matched as they stand.
QString ContainsPattern(const QString &text);
// The number at the start of a text, as the balance boxes are read: "12.5元" is 12.5, "abc" and "" are 0.
Money LeadingNumber(const QString &text);

} // namespace subscribers
