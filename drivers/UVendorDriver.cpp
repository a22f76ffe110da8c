#include "drivers/UVendorDriver.h"
#include "drivers/UDeviceWait.h"
#include "drivers/UVendorLines.h"
#include "platform/automation/Object.h"
#include "platform/automation/Registry.h"
#include "platform/ui/MessageService.h"

TVendorDriver::TVendorDriver(int Password, const QString &Name, int Reserved, bool TestMode,
                             const QString &descriptionProperty)
    : TKPObject(Password, Name, Reserved, TestMode), m_descriptionProperty(descriptionProperty)
{
    FName = Name;
    FTestMode = TestMode;
    FReserved = Reserved;
}

void TVendorDriver::CreateServer(const QString &progId, const QString &failureText)
{
    try {
        FDriver = automation::createObject(progId);
    } catch (const std::exception &) {
        FDriver.reset();
    }
    if (!FDriver)
        ui::showUnderTitle(failureText, ui::Icon::Error);
}

bool TVendorDriver::ConnectShtrihPort()
{
    Set(QStringLiteral("ComNumber"), kkm::portNumber(FPort));
    const int speed = kkm::shtrihBaudRateCode(FBaudRate);
    if (speed < 0)
        return false;
    Set(QStringLiteral("BaudRate"), speed);
    Set(QStringLiteral("Timeout"), FTimeout);
    Call(QStringLiteral("Connect"));
    return true;
}

void TVendorDriver::Keep(const std::exception &error)
{
    if (!m_serverError)
        m_serverError = QString::fromStdString(error.what());
}

void TVendorDriver::Set(const QString &name, const QVariant &value)
{
    if (!m_serverError)
        CleanupSet(name, value);
}

QVariant TVendorDriver::Get(const QString &name)
{
    if (m_serverError)
        return {};
    try {
        return FDriver->property(name);
    } catch (const std::exception &error) {
        Keep(error);
        return {};
    }
}

int TVendorDriver::Call(const QString &method)
{
    return m_serverError ? ServerErrorResult : CleanupCall(method);
}

int TVendorDriver::ResultCode()
{
    const int code = Get(QStringLiteral("ResultCode")).toInt();
    return m_serverError ? ServerErrorResult : code;
}

int TVendorDriver::CleanupCall(const QString &method)
{
    try {
        return FDriver->call(method);
    } catch (const std::exception &error) {
        Keep(error);
        return ServerErrorResult;
    }
}

void TVendorDriver::CleanupSet(const QString &name, const QVariant &value)
{
    try {
        FDriver->setProperty(name, value);
    } catch (const std::exception &error) {
        Keep(error);
    }
}

int TVendorDriver::ReceiptFailed(int code)
{
    const QString text = Get(m_descriptionProperty).toString();
    m_failure = Failure{code, m_serverError ? *m_serverError : text};
    return code;
}

int TVendorDriver::CancelAfter(int code)
{
    ReceiptFailed(code);
    CleanupCall(QStringLiteral("CancelCheck"));
    return code;
}

void TVendorDriver::ReportWaitLimit()
{
    if (m_waitLimitReported)
        return;
    m_waitLimitReported = true;
    ui::showMessage(QStringLiteral("Ошибка"),
                    QStringLiteral("ККМ не закончила печать за %1 с. Проверьте бумагу и состояние ККМ.")
                        .arg(DeviceWaitLimitMs / 1000),
                    ui::Icon::Warning);
}

int TVendorDriver::ErrorCode()
{
    if (!HasServer())
        return 0;
    return m_failure ? m_failure->code : ResultCode();
}

QString TVendorDriver::ErrorCodeStr()
{
    if (!HasServer())
        return {};
    if (m_failure)
        return m_failure->text;
    const QString text = Get(m_descriptionProperty).toString();
    return m_serverError ? *m_serverError : text;
}
