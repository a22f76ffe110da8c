/*
 * Wraps one register driver for the length of one session. The constructor makes the driver
 * through the factory, open() sends the header and connects, and the destructor disconnects. Free
 * helpers read the baud rate and word the driver's errors.
 */
#include "data/receipt/RegisterSession.h"

int receipt::baudRateOf(const QString &text)
{
    bool ok = false;
    const int baud = text.trimmed().toInt(&ok);
    // Empty or non-numeric text, such as "" or "abc", gives 115200. " 9600 " gives 9600 because
    // the text is trimmed before it is parsed.
    return ok ? baud : 115200;
}

QString receipt::driverErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {}
    // Reached only for exceptions that do not derive from std::exception.
    return QStringLiteral("Неизвестная ошибка драйвера ККМ");
}

receipt::RegisterSession::RegisterSession(const RegisterSettings &settings, const FiscalRegisterFactory &registers) : settings_(settings)
{
    try {
        if (registers)
            device_ = registers(settings.typeKKM, settings.kkmPassword);
    } catch (...) {
        device_.reset();
    }
}

receipt::RegisterSession::~RegisterSession()
{
    if (!device_)
        return;
    try {
        device_->disconnect();
    } catch (...) {}
}

bool receipt::RegisterSession::open(const QString &checkNumber)
{
    if (!device_)
        return false;
    device_->setHeader(settings_.nameOrg, settings_.pointAddress, settings_.inn, checkNumber);
    return device_->connect(settings_.portKKM, baudRateOf(settings_.baudRate), settings_.timeoutKKM);
}
