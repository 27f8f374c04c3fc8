#include "frmprinc.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FrmPRinc window;
    window.show();
    return app.exec();
}
