// The floor of bench_startup's wall clock: a bare process that attaches the database
// named by its argument and paints a window with a password edit, then says "painted".
// With --maximized the window fills the screen, as the program's prompt window does.
// Usage: bench_bare_prompt DATABASE [--maximized]
#include "platform/db/Attachment.h"
#include "platform/db/Client.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// Says "painted" at the first paint of the edit and leaves the loop.
class PaintSaid final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !said_) {
            said_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    bool said_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    fb::Attachment db(fb::Client::load(QStringLiteral("libfbclient.so.2")));
    fb::ConnectOptions options;
    options.database = QString::fromLocal8Bit(argv[1]);
    db.connect(options);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    PaintSaid said;
    password->installEventFilter(&said);
    if (argc > 2 && QByteArray(argv[2]) == "--maximized")
        window.showMaximized();
    else
        window.show();
    return app.exec();
}
