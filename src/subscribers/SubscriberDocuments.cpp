#include "SubscriberDocuments.h"

#include "DateBox.h"
#include "fNewUser.h"

#include "core/Seams.h"
#include "printing/LiveText.h"
#include "printing/TblPrint.h"
#include "printing/modPrintOut.h"

#include <QComboBox>
#include <QLineEdit>
#include <exception>

namespace SubscriberDocuments {

namespace {

// A failed document request: the cause, and where the operator should look first.
void ReportPrintFailure(const std::exception &e)
{
    Seams::MsgBox(QString::fromStdString(e.what()) + QStringLiteral(" 检查打印机是否安装或文件是否完整！"),
        Seams::OkOnly, Seams::Critical);
}

} // namespace

RegCardValues RegCardValuesOf(const fNewUser &form)
{
    RegCardValues v;
    v.name = form.txtName->text();
    v.number = form.txtYongHuBanhao->text();
    v.phone = form.txtDH->text();
    v.idCard = form.txtShengFeiZheng->text();
    v.type = form.cboLX->currentText();
    v.start = form.dtpAZ->value();
    v.address = form.txtAddress->text();
    v.fee = form.txtCZF->text();
    v.end = form.dtpEnd->value();
    return v;
}

QVariantList RegCardContent(const RegCardValues &v, const QDate &today)
{
    return { v.name, v.number, v.phone, v.idCard, v.type, v.start, v.address, v.fee, v.end, today };
}

QVariantList RelocationContent(int slot, const QDate &today, const QVariant &address)
{
    const int pair = slot == 1 || slot == 2 ? slot : 3;
    QVariantList items;
    for (int i = 1; i <= 3; ++i) {
        if (i == pair)
            items << QVariant(today) << address;
        else
            items << QVariant(QString()) << QVariant(QString());
    }
    return items;
}

void PrintRegCard(fNewUser &form, bool bSetup)
{
    try {
        TblPrint job;
        job.cContent = RegCardContent(RegCardValuesOf(form), Seams::today());
        job.iPrintTvMode = 1;
        job.SetInfo();
        if (bSetup) {
            job.doSetup();
        } else {
            job.bWithPrinter = true;
            job.doPrint(0);
        }
    } catch (const std::exception &e) {
        ReportPrintFailure(e);
    }
}

void YJprint(fNewUser &form, int iNum)
{
    try {
        TblPrint job;
        job.cContent = RelocationContent(iNum, Seams::today(), basPrintTv::LiveText(form.txtAddress));
        job.iPrintTvMode = 20;
        job.SetInfo();
        job.doSetup();
    } catch (const std::exception &e) {
        ReportPrintFailure(e);
    }
}

void PrintAll(fNewUser &form)
{
    modPrintOut::PrintRecord(true, form.recordset().get(), RecordTitle);
}

} // namespace SubscriberDocuments
