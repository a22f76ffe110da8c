// The register reads of TAtolFR.
#include "drivers/UAtol.h"
#include "drivers/UDeviceWait.h"

int TAtolFR::readRegister(int number, std::optional<int> checkType)
{
    set(QStringLiteral("RegisterNumber"), number);
    // CheckType is set only when given; otherwise whatever value the server last held stays in
    // effect for this read.
    if (checkType)
        set(QStringLiteral("CheckType"), *checkType);
    return call(QStringLiteral("GetRegister"));
}

double TAtolFR::registerSum(int number, std::optional<int> checkType)
{
    // No server gives 0 and a failed read gives -1, so a caller can tell the two apart.
    if (!hasServer())
        return 0.0;
    if (readRegister(number, checkType) != 0)
        return -1;
    return get(QStringLiteral("Summ")).toDouble();
}

QVariant TAtolFR::statusValue(const QString &name)
{
    setPassword();
    if (call(QStringLiteral("GetStatus")) != 0)
        return {};
    // The value is taken 100 ms after a successful GetStatus; a failed status gives an empty
    // QVariant, which reads as empty text or false.
    kkm::devicePause(100);
    return get(name);
}

QString TAtolFR::GetKKMNumber()
{
    if (!hasServer() || readRegister(22) != 0)
        return {};
    // A 700 ms pause follows the read of register 22 before the serial number is taken.
    kkm::devicePause(700);
    return get(QStringLiteral("SerialNumber")).toString();
}

// Both totals read register 1: check type 1 for sales, 2 for returns.
double TAtolFR::GetSumRegistration() { return registerSum(1, 1); }

double TAtolFR::GetSumVozvrat() { return registerSum(1, 2); }

double TAtolFR::GetCachIncomeSum() { return registerSum(4); }

double TAtolFR::GetCachOutcomeSum() { return registerSum(5); }

double TAtolFR::GetNalInKKM()
{
    if (!hasServer())
        return 0.0;
    setPassword();
    // Cash on hand comes from GetSumm rather than a register read; a failure gives -1.
    if (call(QStringLiteral("GetSumm")) != 0)
        return -1;
    return get(QStringLiteral("Summ")).toDouble();
}

QDateTime TAtolFR::GetDateKKM()
{
    // Date and time both read register 17 with check type 1, each call reading it afresh.
    if (!hasServer() || readRegister(17, 1) != 0)
        return {};
    const int day = get(QStringLiteral("Day")).toInt();
    const int month = get(QStringLiteral("Month")).toInt();
    const int year = get(QStringLiteral("Year")).toInt();
    // The date is answered at midnight.
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QDateTime TAtolFR::GetTimeKKM()
{
    if (!hasServer() || readRegister(17, 1) != 0)
        return {};
    const int second = get(QStringLiteral("Second")).toInt();
    const int minute = get(QStringLiteral("Minute")).toInt();
    const int hour = get(QStringLiteral("Hour")).toInt();
    return QDateTime(QDate(1899, 12, 30), QTime(hour, minute, second)); // a time of day alone
}

int TAtolFR::GetLastCheck()
{
    if (!hasServer())
        return 0;
    if (readRegister(19, 1) != 0)
        return -1;
    return get(QStringLiteral("CheckNumber")).toInt();
}

int TAtolFR::GetLastDoc()
{
    if (!hasServer())
        return 0;
    if (readRegister(19, 1) != 0)
        return -1;
    // The answer is DocNumber minus 1, e.g. 120 gives 119; a failed read gives -1 and no server 0.
    return get(QStringLiteral("DocNumber")).toInt() - 1;
}

// False both without a server and when register 18 can't be read.
bool TAtolFR::SessionIsOpened() { return hasServer() && readRegister(18) == 0 && get(QStringLiteral("SessionOpened")).toBool(); }

QString TAtolFR::GetEKLZNumber()
{
    if (!hasServer() || readRegister(28) != 0)
        return {};
    kkm::devicePause(500);
    return get(QStringLiteral("SerialNumber")).toString();
}

QString TAtolFR::GetINNKKM() { return hasServer() ? statusValue(QStringLiteral("INN")).toString() : QString(); }

bool TAtolFR::CheckPaperIsPresent() { return hasServer() && statusValue(QStringLiteral("CheckPaperPresent")).toBool(); }

bool TAtolFR::ControlPaperIsPresent() { return hasServer() && statusValue(QStringLiteral("ControlPaperIsPresent")).toBool(); }

int TAtolFR::GetStatus()
{
    if (!hasServer())
        return 0;
    if (call(QStringLiteral("GetStatus")) != 0)
        return -1;
    // Mode and sub-mode are packed as Mode*100 + AdvancedMode, so mode 2 with sub-mode 3 gives
    // 203; a failed GetStatus gives -1, no server 0.
    return get(QStringLiteral("Mode")).toInt() * 100 + get(QStringLiteral("AdvancedMode")).toInt();
}

bool TAtolFR::CheckIsOpen() { return hasServer() && call(QStringLiteral("GetStatus")) == 0 && get(QStringLiteral("CheckState")).toInt() != 0; }

bool TAtolFR::Check24()
{
    if (!hasServer())
        return false;
    // True only when switching to mode 1 answers ShiftExpiredCode; ResetMode is called whatever
    // the answer.
    const int code = SetMode(1);
    call(QStringLiteral("ResetMode"));
    return code == ShiftExpiredCode;
}

QString TAtolFR::GetNameKKM() { return QStringLiteral("ККМ Атол"); }

QString TAtolFR::readCaption(int purpose)
{
    set(QStringLiteral("CaptionPurpose"), purpose);
    call(QStringLiteral("GetCaption"));
    return get(QStringLiteral("Caption")).toString();
}

QString TAtolFR::GetNameOp()
{
    if (!hasServer())
        return {};
    SetMode(4);
    // Captions 35 down to 6 are compared with the password's decimal text; on a match the name is
    // the caption 83 higher, e.g. a match at 10 reads caption 93, after mode 4 is set again.
    for (int c = 35; c >= 6; --c) {
        if (readCaption(c) == QString::number(FPassword)) {
            SetMode(4);
            return readCaption(c + 83);
        }
    }
    return {};
}

QString TAtolFR::GetListDepartments()
{
    if (!hasServer())
        return {};
    SetMode(4);
    QString list;
    // Each caption c in a range is listed as "(c - offset)=caption" with CR LF, so captions 36 to
    // 65 become entries 1 to 30 and captions 122 to 190 become 31 to 99.
    const auto append = [&](int first, int last, int offset) {
        for (int c = first; c <= last; ++c)
            list += QStringLiteral("%1=%2\r\n").arg(c - offset).arg(readCaption(c));
    };
    append(36, 65, 35);
    // The second range is read only when captions 122 and 123 differ.
    if (readCaption(122) != readCaption(123))
        append(122, 190, 91);
    return list;
}
