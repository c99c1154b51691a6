#include "DorvaneFixture.h"

#include "support/TestSupport.h"

#include <QLineEdit>

namespace dorvanetest {

QString dataFileWithTable(const QString &create, const QString &insert, const QList<QVariantList> &rows)
{
    const QString path = testsupport::makeTestDataFile();
    auto db = engine::Database::open(path, deliveredPassword());
    db->execute(create);
    for (const QVariantList &row : rows)
        db->execute(insert, row);
    db->close();
    return path;
}

QStringList listed(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

bool choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

QStringList runCheck(Form1 &form, const QString &path, const QString &table, const QString &field)
{
    form.txtpath->setText(path);
    form.cmdOpen_Click();
    EXPECT_TRUE(choose(form.cboTable, table)) << table.toStdString();
    EXPECT_TRUE(choose(form.cboField, field)) << field.toStdString();
    form.cmdFind_Click();
    return listed(form.List1);
}

} // namespace dorvanetest
