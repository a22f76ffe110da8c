/*
 * Wraps a vendor automation server so that an error it raises becomes a kept message and a failed
 * result, not an exception. After the first kept error, set, get and call no longer reach the
 * server, while cleanupCall and cleanupSet still do. A receipt step that fails stores its code and
 * the server's description in m_failure. ErrorCode and ErrorCodeStr report that stored failure
 * ahead of the server's live result until beginReceipt clears it.
 */
#include "drivers/UVendorDriver.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/automation/Object.h"
#include "platform/automation/Registry.h"
#include "platform/ui/MessageService.h"

TVendorDriver::TVendorDriver(int Password, const QString &Name, int Reserved, bool TestMode, const QString &descriptionProperty)
    : TKPObject(Password, Name, Reserved, TestMode), m_descriptionProperty(descriptionProperty)
{
    FName = Name;
    FTestMode = TestMode;
    FReserved = Reserved;
}

void TVendorDriver::createServer(const QString &progId, const QString &failureText)
{
    // Creation can throw or return null when no server is registered; both leave FDriver empty, so
    // hasServer stays false.
    try {
        FDriver = automation::createObject(progId);
    } catch (const std::exception &) {
        FDriver.reset();
    }
    if (!FDriver)
        ui::showUnderTitle(failureText, ui::Icon::Error);
}

bool TVendorDriver::connectShtrihPort()
{
    set(QStringLiteral("ComNumber"), kkm::portNumber(FPort));
    const int speed = kkm::shtrihBaudRateCode(FBaudRate);
    // A speed such as 14400 stops here, before BaudRate, Timeout or Connect, although ComNumber
    // has already been written.
    if (speed < 0)
        return false;
    set(QStringLiteral("BaudRate"), speed);
    set(QStringLiteral("Timeout"), FTimeout);
    call(QStringLiteral("Connect"));
    return true;
}

void TVendorDriver::keep(const std::exception &error)
{
    // Only the first error's text is kept, so later failures of a broken server do not hide the
    // cause.
    if (!m_serverError)
        m_serverError = QString::fromStdString(error.what());
}

void TVendorDriver::set(const QString &name, const QVariant &value)
{
    if (!m_serverError)
        cleanupSet(name, value);
}

QVariant TVendorDriver::get(const QString &name)
{
    if (m_serverError)
        return {};
    try {
        return FDriver->property(name);
    } catch (const std::exception &error) {
        keep(error);
        return {};
    }
}

int TVendorDriver::call(const QString &method) { return m_serverError ? ServerErrorResult : cleanupCall(method); }

int TVendorDriver::ResultCode()
{
    const int code = get(QStringLiteral("ResultCode")).toInt();
    // The read comes first, so an error raised by this read is kept before the check and also ends
    // as ServerErrorResult.
    return m_serverError ? ServerErrorResult : code;
}

int TVendorDriver::cleanupCall(const QString &method)
{
    try {
        return FDriver->call(method);
    } catch (const std::exception &error) {
        keep(error);
        return ServerErrorResult;
    }
}

void TVendorDriver::cleanupSet(const QString &name, const QVariant &value)
{
    try {
        FDriver->setProperty(name, value);
    } catch (const std::exception &error) {
        keep(error);
    }
}

int TVendorDriver::receiptFailed(int code)
{
    // The description is read before anything else is sent, including the cancel, so it describes
    // the failed step. Once a server error is kept, that error's text is used instead.
    const QString text = get(m_descriptionProperty).toString();
    m_failure = Failure{code, m_serverError ? *m_serverError : text};
    return code;
}

int TVendorDriver::cancelAfter(int code)
{
    receiptFailed(code);
    // The result of the cancel is ignored, so the caller still sees the failing step's code.
    cleanupCall(QStringLiteral("CancelCheck"));
    return code;
}

void TVendorDriver::reportWaitLimit()
{
    // Only the first wait over the limit shows a message; later ones on the same driver stay
    // quiet.
    if (m_waitLimitReported)
        return;
    m_waitLimitReported = true;
    ui::showMessage(QStringLiteral("Ошибка"),
                    QStringLiteral("ККМ не закончила печать за %1 с. Проверьте бумагу и состояние ККМ.").arg(DeviceWaitLimitMs / 1000), ui::Icon::Warning);
}

int TVendorDriver::ErrorCode()
{
    // Without a server there is nothing to report: the code is 0 and the text is empty.
    if (!hasServer())
        return 0;
    return m_failure ? m_failure->code : ResultCode();
}

QString TVendorDriver::ErrorCodeStr()
{
    if (!hasServer())
        return {};
    if (m_failure)
        return m_failure->text;
    const QString text = get(m_descriptionProperty).toString();
    return m_serverError ? *m_serverError : text;
}
