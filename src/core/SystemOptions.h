#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The program options of settings section "System", as the options dialog shows and stores them. Every value is
// text in the store; each reader converts it with its own default, and the helpers below convert the way the
// dialog does so that the readers elsewhere agree with it.
struct SystemOptions
{
    QString title = QStringLiteral("Ostrivan"); // Title
    bool autoBackUp = false; // AutoBackUp
    QString backUpPath; // BackUpPath; empty means the program folder
    QString beiZhu; // BeiZhu
    QString autoStop = QStringLiteral("1000"); // AutoStop (stored only)
    QString payNumStart = QStringLiteral("0000001"); // PayNumStart
    int calcDate = 15; // CalcDate, 0 to 31
    bool reReadMony = true; // ReReadMony
    bool moneyEdit = true; // MoneyEdit
    bool useDate = true; // UseDate
    QString paiGongDanNum = QStringLiteral("0000001"); // PaiGongDanNum
    bool yiJiaoByDate = true; // YiJiao
    QDate yiJiaoDate; // YiJiaoDate; today when missing
    QString yuEYiJiao = QStringLiteral("0"); // yuEYiJiao
    bool qianFeiByDate = true; // QianFei
    QDate qianFeiDate; // QianFeiDate; today when missing
    QString yuEQianFei = QStringLiteral("0"); // YuEQianFei
    int receiptFormat = 0; // 收费单格式: index into receiptFormats()
    int workOrderFormat = 0; // 施工单格式: index into workOrderFormats()

    // The defaults the dialog shows for a store without the section (dates are today).
    static SystemOptions defaults();
    // Reads every key; a value that cannot be read keeps its default.
    static SystemOptions load();
    // Writes every key in the dialog's order. The log row is the caller's.
    void save() const;

    enum class Problem { None, PaidDateBeforeArrearsDate, ArrearsBalanceAbovePaidBalance };
    // The two cross-checks of the paid-up and arrears limits, in their order; both apply whatever the options.
    Problem validate() const;
    static QString problemText(Problem problem);

    static const QString &section(); // "System"
    static const QStringList &receiptFormats(); // "0-缺省格式", "1-Velsor格式"
    static const QStringList &workOrderFormats();
    static const QStringList &keysInSaveOrder();
};

namespace options {

// The number at the start of a text, as the counter staff type it ("12.5元" -> 12.5); 0 when there is none.
Money leadingNumber(const QString &text);
// The whole number at the start of a text; 0 when there is none (selects an item of a format list).
int leadingInteger(const QString &text);
// The stored form of a date option, the system's short date ("yyyy-MM-dd").
QString dateText(const QDate &date);
// Reads a stored date option; also the long and slashed forms that older stores may hold. Invalid when unreadable.
QDate parseDate(const QString &text);
// A check-box value as the dialog reads it: a whole number (non-zero ticks it) or a Boolean word.
bool parseCheck(const QString &text, bool *ok);

} // namespace options
