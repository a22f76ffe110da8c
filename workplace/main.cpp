#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Квирон-Учет"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Кассовый регистратор"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
