#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

class fNewUser;

// The documents the subscriber form prints of its current subscriber: the registration card (mode 1), the record
// of all fields (through the list printer), and the relocation record (mode 20).
namespace SubscriberDocuments {

// What the card prints, as the form's inputs hold it now (typed values of a row being added included).
struct RegCardValues
{
    QString name; // txtName
    QString number; // txtYongHuBanhao
    QString phone; // txtDH
    QString idCard; // txtShengFeiZheng
    QString type; // cboLX
    QVariant start; // dtpAZ: a date, Null when the box holds none
    QString address; // txtAddress
    QString fee; // txtCZF
    QVariant end; // dtpEnd
};

RegCardValues RegCardValuesOf(const fNewUser &form);
// Items 1 to 9 in the card's order, then today's date as item 10.
QVariantList RegCardContent(const RegCardValues &values, const QDate &today);
// Six items, three (date, address) pairs; slot 1 or 2 fills its own pair and any other slot the third.
QVariantList RelocationContent(int slot, const QDate &today, const QVariant &address);

// "打印单据 &U" (bSetup false: printed at once) and "设置单据 &S" (bSetup true: the preview and layout window).
void PrintRegCard(fNewUser &form, bool bSetup);
// One of the three relocation slots, always in the preview and layout window; the address is read from the form's
// address box each time the record is drawn.
void YJprint(fNewUser &form, int iNum);
// "打印全部 &P": every field of the current row as a record form, in the list printer's preview.
void PrintAll(fNewUser &form);
// The title of that record form.
inline const QString RecordTitle = QStringLiteral("用 户 登 记 表");

} // namespace SubscriberDocuments
