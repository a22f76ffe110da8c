// The register reads of TAtolFR.
#include "drivers/UAtol.h"
#include "drivers/UDeviceWait.h"

int TAtolFR::ReadRegister(int number, std::optional<int> checkType)
{
    Set(QStringLiteral("RegisterNumber"), number);
    if (checkType)
        Set(QStringLiteral("CheckType"), *checkType);
    return Call(QStringLiteral("GetRegister"));
}

double TAtolFR::RegisterSum(int number, std::optional<int> checkType)
{
    if (!HasServer())
        return 0.0;
    if (ReadRegister(number, checkType) != 0)
        return -1;
    return Get(QStringLiteral("Summ")).toDouble();
}

QVariant TAtolFR::StatusValue(const QString &name)
{
    SetPassword();
    if (Call(QStringLiteral("GetStatus")) != 0)
        return {};
    kkm::devicePause(100);
    return Get(name);
}

QString TAtolFR::GetKKMNumber()
{
    if (!HasServer() || ReadRegister(22) != 0)
        return {};
    kkm::devicePause(700);
    return Get(QStringLiteral("SerialNumber")).toString();
}

double TAtolFR::GetSumRegistration() { return RegisterSum(1, 1); }

double TAtolFR::GetSumVozvrat() { return RegisterSum(1, 2); }

double TAtolFR::GetCachIncomeSum() { return RegisterSum(4); }

double TAtolFR::GetCachOutcomeSum() { return RegisterSum(5); }

double TAtolFR::GetNalInKKM()
{
    if (!HasServer())
        return 0.0;
    SetPassword();
    if (Call(QStringLiteral("GetSumm")) != 0)
        return -1;
    return Get(QStringLiteral("Summ")).toDouble();
}

QDateTime TAtolFR::GetDateKKM()
{
    if (!HasServer() || ReadRegister(17, 1) != 0)
        return {};
    const int day = Get(QStringLiteral("Day")).toInt();
    const int month = Get(QStringLiteral("Month")).toInt();
    const int year = Get(QStringLiteral("Year")).toInt();
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QDateTime TAtolFR::GetTimeKKM()
{
    if (!HasServer() || ReadRegister(17, 1) != 0)
        return {};
    const int second = Get(QStringLiteral("Second")).toInt();
    const int minute = Get(QStringLiteral("Minute")).toInt();
    const int hour = Get(QStringLiteral("Hour")).toInt();
    return QDateTime(QDate(1899, 12, 30), QTime(hour, minute, second)); // a time of day alone
}

int TAtolFR::GetLastCheck()
{
    if (!HasServer())
        return 0;
    if (ReadRegister(19, 1) != 0)
        return -1;
    return Get(QStringLiteral("CheckNumber")).toInt();
}

int TAtolFR::GetLastDoc()
{
    if (!HasServer())
        return 0;
    if (ReadRegister(19, 1) != 0)
        return -1;
    return Get(QStringLiteral("DocNumber")).toInt() - 1;
}

bool TAtolFR::SessionIsOpened()
{
    return HasServer() && ReadRegister(18) == 0 && Get(QStringLiteral("SessionOpened")).toBool();
}

QString TAtolFR::GetEKLZNumber()
{
    if (!HasServer() || ReadRegister(28) != 0)
        return {};
    kkm::devicePause(500);
    return Get(QStringLiteral("SerialNumber")).toString();
}

QString TAtolFR::GetINNKKM() { return HasServer() ? StatusValue(QStringLiteral("INN")).toString() : QString(); }

bool TAtolFR::CheckPaperIsPresent() { return HasServer() && StatusValue(QStringLiteral("CheckPaperPresent")).toBool(); }

bool TAtolFR::ControlPaperIsPresent()
{
    return HasServer() && StatusValue(QStringLiteral("ControlPaperIsPresent")).toBool();
}

int TAtolFR::GetStatus()
{
    if (!HasServer())
        return 0;
    if (Call(QStringLiteral("GetStatus")) != 0)
        return -1;
    return Get(QStringLiteral("Mode")).toInt() * 100 + Get(QStringLiteral("AdvancedMode")).toInt();
}

bool TAtolFR::CheckIsOpen()
{
    return HasServer() && Call(QStringLiteral("GetStatus")) == 0 && Get(QStringLiteral("CheckState")).toInt() != 0;
}

bool TAtolFR::Check24()
{
    if (!HasServer())
        return false;
    const int code = SetMode(1);
    Call(QStringLiteral("ResetMode"));
    return code == ShiftExpiredCode;
}

QString TAtolFR::GetNameKKM() { return QStringLiteral("ККМ Атол"); }

QString TAtolFR::ReadCaption(int purpose)
{
    Set(QStringLiteral("CaptionPurpose"), purpose);
    Call(QStringLiteral("GetCaption"));
    return Get(QStringLiteral("Caption")).toString();
}

QString TAtolFR::GetNameOp()
{
    if (!HasServer())
        return {};
    SetMode(4);
    for (int c = 35; c >= 6; --c) {
        if (ReadCaption(c) == QString::number(FPassword)) {
            SetMode(4);
            return ReadCaption(c + 83);
        }
    }
    return {};
}

QString TAtolFR::GetListDepartments()
{
    if (!HasServer())
        return {};
    SetMode(4);
    QString list;
    const auto append = [&](int first, int last, int offset) {
        for (int c = first; c <= last; ++c)
            list += QStringLiteral("%1=%2\r\n").arg(c - offset).arg(ReadCaption(c));
    };
    append(36, 65, 35);
    if (ReadCaption(122) != ReadCaption(123))
        append(122, 190, 91);
    return list;
}
