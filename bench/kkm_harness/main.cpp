// Tries a register driver by hand: one sale receipt, one return and an X report
// through the register type given, with every message printed to the console.
//
//   kkm_harness TYPE [--port COM1] [--baud 115200] [--timeout 50] [--password 30] [--prn DIR]

#include "drivers/UFilePrint.h"
#include "drivers/UKKMDriverFactory.h"
#include "platform/ui/MessageService.h"
#include "platform/sys/ServiceSlot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTextStream>

#include <functional>

namespace {

// A single stream over stdout, shared by the message service and every operation's lambda.
QTextStream out(stdout);

// Message boxes as console lines, answered with their default button.
class ConsoleMessages final : public ui::MessageService
{
public:
    // Answers without waiting. It returns the default button if the message has one, otherwise the
    // first of its buttons, and Ok when it lists none.
    std::optional<ui::Button> ask(const ui::Message &message) override
    {
        out << "[" << message.caption << "] " << message.text << Qt::endl;
        if (message.defaultButton != ui::Button::NoButton)
            return message.defaultButton;
        const QList<ui::Button> buttons = ui::buttonList(message.buttons);
        return buttons.isEmpty() ? ui::Button::Ok : buttons.first();
    }
    // Every text prompt is answered as if nothing were entered.
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return std::nullopt; }
};

// Defaults equal the parser's option defaults. type comes from the positional argument.
struct Connection
{
    int type = 0;
    QString password, port;
    int baud = 115200, timeout = 50;
};

// The callers' set-up around one operation: create, set the organisation, connect, run, disconnect.
void runOperation(const Connection &c, const char *title, const std::function<void(TKPObject &)> &steps)
{
    out << "== " << title << Qt::endl;
    // One driver per operation, so each of the three runs connects anew. Without a driver the
    // operation prints a message and is skipped.
    const auto driver = CreateKKMDriver(c.type, c.password);
    if (!driver) {
        out << "Не могу подключитья к ККМ (нет драйвера)" << Qt::endl;
        return;
    }
    // The organisation fields are set before connecting, in the order the comment above names.
    driver->OrgName = QStringLiteral("ООО \"Аптека\"");
    driver->PointAddress = QStringLiteral("ул. Ленина, 1");
    driver->INN = QStringLiteral("7700000000");
    driver->CheckNumber = QStringLiteral("1");
    // On a failed connect the steps are skipped, and so is DriverDisconnect.
    if (!driver->DriverConnect(c.port, c.baud, c.timeout)) {
        out << "Не могу подключитья к ККМ" << Qt::endl;
        return;
    }
    steps(*driver);
    driver->DriverDisconnect();
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument("type", "register type 0..8");
    // Options with defaults always have a value. "prn" has none, so the file printer folder is set
    // only when it is given.
    parser.addOptions({{"port", "port text", "port", "COM1"},
                       {"baud", "line speed", "baud", "115200"},
                       {"timeout", "time-out in ms", "ms", "50"},
                       {"password", "operator password", "password", "30"},
                       {"prn", "file printer output folder", "folder"}});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    ConsoleMessages console;
    // Installed before any driver is created so their messages reach the console. It is reset to
    // nullptr before `console` goes out of scope at the end of main.
    ui::MessageServiceSlot::replace(&console);
    if (parser.isSet("prn"))
        TFilePrint::setOutputFolder(parser.value("prn"));

    // toInt on text that is not a number gives 0, so a bad type or speed is passed on as 0.
    const Connection c{parser.positionalArguments()[0].toInt(), parser.value("password"), parser.value("port"), parser.value("baud").toInt(),
                       parser.value("timeout").toInt()};
    // Parallel lists: names, prices and quantities line up by index. The sale's 80.00 equals 2 ×
    // 24.50 + 1 × 31.00.
    const QStringList names{QStringLiteral("Анальгин таб. 500 мг №10"), QStringLiteral("Бинт 5 м x 10 см")};
    const QList<double> prices{24.50, 31.00};
    const QList<double> quantities{2, 1};

    runOperation(c, "sale", [&](TKPObject &kkm) {
        // Any open receipt is cancelled before work starts.
        kkm.CancelCheck();
        kkm.StartWork();
        const int result = kkm.PrintCheck(c.password, names, prices, quantities, {1, 1}, {QStringLiteral("Спасибо за покупку!")}, 80.00, 100.00, 1);
        out << "PrintCheck: " << result << Qt::endl;
        if (result != 0)
            out << "ErrorCode: " << kkm.ErrorCode() << " " << kkm.ErrorCodeStr() << Qt::endl;
        // EndWork runs only after a successful receipt, and so does reading the register number.
        if (result == 0) {
            out << "GetKKMNumber: " << kkm.GetKKMNumber() << Qt::endl;
            kkm.EndWork();
        }
    });
    runOperation(c, "return", [&](TKPObject &kkm) {
        kkm.StartWork();
        // Returns only the first item. 49.00 equals its 2 × 24.50.
        const int result = kkm.PrintReturnCheck(c.password, names.mid(0, 1), prices.mid(0, 1), quantities.mid(0, 1), {1}, 49.00, 1);
        out << "PrintReturnCheck: " << result << Qt::endl;
        if (result != 0)
            out << "ErrorCode: " << kkm.ErrorCode() << " " << kkm.ErrorCodeStr() << Qt::endl;
        if (result == 0)
            kkm.EndWork();
    });
    // The report's result is not checked. The registration sum is printed after EndWork.
    runOperation(c, "X report", [](TKPObject &kkm) {
        kkm.StartWork();
        kkm.XOtchet();
        kkm.EndWork();
        out << "GetSumRegistration: " << kkm.GetSumRegistration() << Qt::endl;
    });
    ui::MessageServiceSlot::replace(nullptr);
    return 0;
}
