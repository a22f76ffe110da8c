#include "platform/sys/TerminationSignals.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    sys::TerminationSignals::install();
    QApplication::setQuitOnLastWindowClosed(false);
    return 0;
}
