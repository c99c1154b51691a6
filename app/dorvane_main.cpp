#include "dupcheck/CheckerStart.h"
#include "dupcheck/Form1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    CheckerStart::Prepare();
    Form1 form;
    form.show();
    return app.exec();
}
