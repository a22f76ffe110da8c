/*
 * Emulates the S500 printer's automation object. The constructor registers its properties and
 * methods, and these read and change one S500Device through the reference d. Printing, feeding and
 * beeping each call ready() first, which yields NoLink until Connect has matched the device's
 * configured port and speed, so Connect must come first. Printed output is kept as lines in the
 * device's tape.
 */
#include "platform/automation/emulators/S500Emulator.h"

namespace automation::emulators {

S500Device &s500Device()
{
    // This is a function-local static, so every emulator built with the default argument shares
    // this one device for the life of the process.
    static S500Device device;
    return device;
}

S500Emulator::S500Emulator(S500Device &device) : EmulatedObject(device), d(device)
{
    for (const char *name : {"ComNumber", "BaudRate", "Timeout", "StringQuantity"})
        declare(QString::fromLatin1(name), 0);
    declare(QStringLiteral("StringForPrinting"), QString());
    declareReader(QStringLiteral("ResultCodeDescription"), [this] { return describe(lastCode()); });

    declareMethod(QStringLiteral("Connect"), [this] {
        // A device comNumber of 0 accepts any port. For example, a device set to 3 and a ComNumber
        // of 5 fail the check and leave the emulator disconnected.
        const bool portOk = d.comNumber == 0 || integer(QStringLiteral("ComNumber")) == d.comNumber;
        const bool speedOk = d.baudRateCode < 0 || integer(QStringLiteral("BaudRate")) == d.baudRateCode;
        m_connected = portOk && speedOk;
        return ready();
    });
    declareMethod(QStringLiteral("Disconnect"), [this] {
        m_connected = false;
        return 0;
    });
    declareMethod(QStringLiteral("PrintString"), [this] { return print(false); });
    declareMethod(QStringLiteral("PrintWideString"), [this] { return print(true); });
    declareMethod(QStringLiteral("FeedDocument"), [this] {
        if (const int code = ready())
            return code;
        // StringQuantity is read again on each pass, and a value of 0 or less adds no lines.
        for (int i = 0; i < integer(QStringLiteral("StringQuantity")); ++i)
            d.tape << QString();
        return 0;
    });
    declareMethod(QStringLiteral("Beep"), [this] {
        if (const int code = ready())
            return code;
        ++d.beeps;
        return 0;
    });
    declareMethod(QStringLiteral("ShowProperties"), [] { return 0; });
}

QString S500Emulator::describe(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("Ошибок нет");
    case S500Device::NoLink: return QStringLiteral("Нет связи");
    case S500Device::NoPaper: return QStringLiteral("Нет бумаги");
    }
    return QStringLiteral("Ошибка %1").arg(code);
}

int S500Emulator::print(bool wide)
{
    if (const int code = ready())
        return code;
    if (!d.paperPresent)
        return S500Device::NoPaper;
    const QString text = value(QStringLiteral("StringForPrinting")).toString();
    d.tape << (wide ? QStringLiteral("@") + text : text);
    return 0;
}

}
