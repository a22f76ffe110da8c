/*
 * Emulates the ATOL fiscal register driver as an automation object over the referenced AtolDevice.
 * The driver sets input properties, calls a method, then reads the answers that the method placed
 * with assign; each method body returns a result code, 0 for success. The checks stack up: ready
 * needs the device enabled, inMode adds the device mode, and printingInMode adds receipt paper.
 * Mode 1 registers and closes receipts and moves cash, mode 2 prints X and department reports,
 * mode 3 the Z report and mode 4 reads captions; SetMode switches between them.
 */
#include "platform/automation/emulators/FprnM45Emulator.h"

namespace automation::emulators {

using D = AtolDevice;

FprnM45Emulator::FprnM45Emulator(AtolDevice &device) : EmulatedObject(device), d(device) { declareMembers(); }

void FprnM45Emulator::declareMembers()
{
    for (const char *name :
         {"ApplicationHandle", "CurrentDeviceIndex", "Password",  "Mode", "ReportType", "TypeClose", "TextWrap", "RegisterNumber", "CheckType",
          "CaptionPurpose",    "Frequency",          "Duration",  "Day",  "Month",      "Year",      "Second",   "Minute",         "Hour",
          "CheckNumber",       "DocNumber",          "CheckState"})
        declare(QString::fromLatin1(name), 0);
    // Starts at 1, the lowest department that registration accepts.
    declare(QStringLiteral("Department"), 1);
    // Money and quantities are doubles, so the journal shows them with two decimals.
    for (const char *name : {"Summ", "Quantity", "Price"})
        declare(QString::fromLatin1(name), 0.0);
    for (const char *name : {"AdvancedRegistration", "BufferingMode", "SessionOpened", "CheckPaperPresent", "ControlPaperIsPresent"})
        declare(QString::fromLatin1(name), false);
    declare(QStringLiteral("AdvancedMode"), 0);
    // Writes go through enable, which stores false for an unknown device index.
    declareWriter(QStringLiteral("DeviceEnabled"), false, [this](const QVariant &v) { enable(v.toBool()); });
    for (const char *name : {"Caption", "Name", "SerialNumber", "INN"})
        declare(QString::fromLatin1(name), QString());
    // Computed from the last result code on each read.
    declareReader(QStringLiteral("ResultDescription"), [this] { return describe(lastCode()); });
    declareReader(QStringLiteral("DevicesSettings"), [this] { return d.devicesSettings; });

    // Methods bound to ok only need the device enabled.
    const auto ok = [this] { return ready(); };
    declareMethod(QStringLiteral("SetMode"), [this] { return setMode(); });
    declareMethod(QStringLiteral("ResetMode"), [this] {
        d.mode = 0;
        return ready();
    });
    declareMethod(QStringLiteral("Registration"), [this] { return registration(D::SaleReceipt); });
    declareMethod(QStringLiteral("Return"), [this] { return registration(D::ReturnReceipt); });
    declareMethod(QStringLiteral("CloseCheck"), [this] { return close(false); });
    declareMethod(QStringLiteral("Delivery"), [this] { return close(true); });
    declareMethod(QStringLiteral("CancelCheck"), [this] { return cancelCheck(); });
    declareMethod(QStringLiteral("Report"), [this] { return report(); });
    declareMethod(QStringLiteral("CashIncome"), [this] { return cashMove(+1); });
    declareMethod(QStringLiteral("CashOutcome"), [this] { return cashMove(-1); });
    declareMethod(QStringLiteral("GetRegister"), [this] { return getRegister(); });
    declareMethod(QStringLiteral("GetSumm"), [this] {
        if (const int code = ready())
            return code;
        // The drawer total is kept in kopecks on the device and handed back in roubles through
        // Summ.
        assign(QStringLiteral("Summ"), toRoubles(d.cash));
        return 0;
    });
    declareMethod(QStringLiteral("GetStatus"), [this] { return getStatus(); });
    declareMethod(QStringLiteral("PrintString"), [this] { return printString(); });
    declareMethod(QStringLiteral("PrintHeader"), [this] {
        if (const int code = ready())
            return code;
        // Three blank lines on the tape; unlike PrintString this needs no paper.
        d.tape << QString() << QString() << QString();
        return 0;
    });
    declareMethod(QStringLiteral("GetCaption"), [this] { return getCaption(); });
    declareMethod(QStringLiteral("Sound"), ok);
    declareMethod(QStringLiteral("OPenDrawer"), ok);
    // Answers 0 even while the device is disabled.
    declareMethod(QStringLiteral("ShowProperties"), [] { return 0; });
}

QString FprnM45Emulator::describe(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("Ошибок нет");
    case D::NoLink: return QStringLiteral("Нет связи");
    case D::BadMode: return QStringLiteral("Неверный режим");
    case D::CheckOpen: return QStringLiteral("Открыт чек");
    case D::CheckClosed: return QStringLiteral("Чек закрыт - операция невозможна");
    case D::BadParameter: return QStringLiteral("Неверный параметр");
    case D::NoPaper: return QStringLiteral("Нет бумаги");
    case D::ShiftExpired: return QStringLiteral("Смена превысила 24 часа");
    case D::ShiftClosed: return QStringLiteral("Смена закрыта");
    case D::PaymentTooSmall: return QStringLiteral("Вносимая сумма меньше суммы чека");
    case D::NotEnoughCash: return QStringLiteral("Не хватает наличности в кассе");
    case D::BadPassword: return QStringLiteral("Неверный пароль");
    }
    // Codes without a text of their own get a generic text carrying the number.
    return QStringLiteral("Ошибка %1").arg(code);
}

// Reads the stored DeviceEnabled that enable sets, not the last value written.
int FprnM45Emulator::ready() const { return value(QStringLiteral("DeviceEnabled")).toBool() ? 0 : D::NoLink; }

int FprnM45Emulator::inMode(int mode) const
{
    if (const int code = ready())
        return code;
    return d.mode == mode ? 0 : D::BadMode;
}

int FprnM45Emulator::printingInMode(int mode) const
{
    if (const int code = inMode(mode))
        return code;
    return d.checkPaper ? 0 : D::NoPaper;
}

// The device answers only at an index of its settings; elsewhere it stays disabled.
void FprnM45Emulator::enable(bool on)
{
    const int index = integer(QStringLiteral("CurrentDeviceIndex"));
    // With deviceCount 2, indexes 0 and 1 enable the device, while index 2 leaves DeviceEnabled
    // false and ResultCode NoLink. Turning the device off is always accepted with code 0.
    const bool known = index >= 0 && index < d.deviceCount();
    assign(QStringLiteral("DeviceEnabled"), on && known);
    setLastCode(on && !known ? D::NoLink : 0);
}

int FprnM45Emulator::setMode()
{
    if (const int code = ready())
        return code;
    // A device password of 0 turns the password check off.
    if (d.password != 0 && integer(QStringLiteral("Password")) != d.password)
        return D::BadPassword;
    // Mode changes are refused while a receipt is open, so a receipt is closed or cancelled in the
    // mode it was opened in.
    if (d.receipt != D::NoReceipt)
        return D::CheckOpen;
    const int mode = integer(QStringLiteral("Mode"));
    if (mode < 0 || mode > 4)
        return D::BadParameter;
    // Only entry into mode 1 is refused for an old shift; other modes, including mode 3 whose Z
    // report closes the shift, stay reachable.
    if (mode == 1 && d.shiftExpired())
        return D::ShiftExpired;
    d.mode = mode;
    return 0;
}

int FprnM45Emulator::registration(AtolDevice::Receipt kind)
{
    if (const int code = inMode(1))
        return code;
    if (d.shiftExpired())
        return D::ShiftExpired;
    if (!d.checkPaper)
        return D::NoPaper;
    const double quantity = number(QStringLiteral("Quantity"));
    const double price = number(QStringLiteral("Price"));
    const int department = integer(QStringLiteral("Department"));
    // Zero quantity, negative price and a department outside 1..departments are refused before the
    // receipt is touched.
    if (quantity <= 0 || price < 0 || department < 1 || department > d.departments)
        return D::BadParameter;
    // A Return while a sale is open, or the reverse, fails here with CheckOpen and adds nothing.
    if (!d.addToReceipt(kind, lineAmount(price, quantity)))
        return D::CheckOpen;
    const QString name = value(QStringLiteral("Name")).toString();
    // The name is printed after the amount is added; an empty name prints nothing.
    if (!name.isEmpty())
        d.tape << name;
    return 0;
}

int FprnM45Emulator::close(bool withChange)
{
    if (const int code = printingInMode(1))
        return code;
    if (d.receipt == D::NoReceipt)
        return D::CheckClosed;
    const qint64 total = d.receiptTotal;
    // CloseCheck takes exact payment; Delivery takes Summ as tendered. A total of 15000 kopecks
    // with Summ 200.00 gives paid 20000, enough in cash, and the drawer gains the 15000 total, not
    // the 20000.
    const qint64 paid = withChange ? toKopecks(number(QStringLiteral("Summ"))) : total;
    const bool cashPaid = integer(QStringLiteral("TypeClose")) == 0;
    // Non-cash payment must equal the total exactly: Summ 200.00 with TypeClose 1 on a 150.00
    // receipt is refused.
    if (paid < total || (!cashPaid && paid != total))
        return D::PaymentTooSmall;
    const bool isReturn = d.receipt == D::ReturnReceipt;
    // A cash return cannot pay out more than the drawer holds.
    if (isReturn && cashPaid && total > d.cash)
        return D::NotEnoughCash;
    if (cashPaid)
        d.cash += isReturn ? -total : total;
    (isReturn ? d.shiftReturns : d.shiftSales) += total;
    // Closing advances both counters; cancelling, reports and cash moves advance only docNumber.
    ++d.checkNumber;
    ++d.docNumber;
    d.endReceipt(isReturn ? QStringLiteral("ВОЗВРАТ") : QStringLiteral("ПРОДАЖА"));
    return 0;
}

int FprnM45Emulator::cancelCheck()
{
    // Cancelling needs only the enabled device, not mode 1 or paper.
    if (const int code = ready())
        return code;
    if (d.receipt == D::NoReceipt)
        return D::CheckClosed;
    ++d.docNumber;
    d.endReceipt(QStringLiteral("ЧЕК АННУЛИРОВАН"));
    return 0;
}

int FprnM45Emulator::report()
{
    if (const int code = ready())
        return code;
    // Paper is checked before the report type, so an unknown type without paper answers NoPaper.
    if (!d.checkPaper)
        return D::NoPaper;
    const int type = integer(QStringLiteral("ReportType"));
    if (type == 1) {
        // Type 1 needs mode 3 and an open shift; it closes the shift and zeroes the shift totals,
        // leaving the drawer cash as it is.
        if (d.mode != 3)
            return D::BadMode;
        if (!d.shiftOpened)
            return D::ShiftClosed;
        d.shiftOpened = false;
        d.shiftSales = d.shiftReturns = d.cashIncome = d.cashOutcome = 0;
        d.tape << QStringLiteral("Z-ОТЧЕТ");
    } else if (type == 2 || type == 7) {
        // Types 2 and 7 need mode 2 and leave the shift and its totals unchanged.
        if (d.mode != 2)
            return D::BadMode;
        d.tape << (type == 2 ? QStringLiteral("X-ОТЧЕТ") : QStringLiteral("ОТЧЕТ ПО СЕКЦИЯМ"));
    } else {
        return D::BadParameter;
    }
    ++d.docNumber;
    d.printed();
    return 0;
}

int FprnM45Emulator::cashMove(int sign)
{
    if (const int code = printingInMode(1))
        return code;
    const qint64 sum = toKopecks(number(QStringLiteral("Summ")));
    // Zero or negative sums are refused.
    if (sum <= 0)
        return D::BadParameter;
    // Cash of 10000 kopecks and Summ 150.00 give 15000 > 10000, so CashOutcome answers
    // NotEnoughCash.
    if (sign < 0 && sum > d.cash)
        return D::NotEnoughCash;
    // A cash move opens the shift as a first receipt line does.
    d.openShiftIfClosed();
    d.cash += sign * sum;
    (sign > 0 ? d.cashIncome : d.cashOutcome) += sum;
    ++d.docNumber;
    d.printed();
    return 0;
}

int FprnM45Emulator::getRegister()
{
    if (const int code = ready())
        return code;
    const int checkType = integer(QStringLiteral("CheckType"));
    const QDateTime now = d.now();
    // Results go to output properties: 1 gives sales or, with CheckType 2, returns; 4 and 5 cash
    // in and out; 17 the device date and time; 18 the shift state; 19 the counters; 22 the serial
    // number; 28 the eklzNumber, also through SerialNumber; 24 succeeds without output; any other
    // number answers BadParameter.
    switch (integer(QStringLiteral("RegisterNumber"))) {
    case 1: assign(QStringLiteral("Summ"), toRoubles(checkType == 2 ? d.shiftReturns : d.shiftSales)); return 0;
    case 4: assign(QStringLiteral("Summ"), toRoubles(d.cashIncome)); return 0;
    case 5: assign(QStringLiteral("Summ"), toRoubles(d.cashOutcome)); return 0;
    case 17:
        assign(QStringLiteral("Day"), now.date().day());
        assign(QStringLiteral("Month"), now.date().month());
        assign(QStringLiteral("Year"), now.date().year());
        assign(QStringLiteral("Hour"), now.time().hour());
        assign(QStringLiteral("Minute"), now.time().minute());
        assign(QStringLiteral("Second"), now.time().second());
        return 0;
    case 18: assign(QStringLiteral("SessionOpened"), d.shiftOpened); return 0;
    case 19:
        assign(QStringLiteral("CheckNumber"), d.checkNumber);
        assign(QStringLiteral("DocNumber"), d.docNumber);
        return 0;
    case 22: assign(QStringLiteral("SerialNumber"), d.serialNumber); return 0;
    case 24: return 0;
    case 28: assign(QStringLiteral("SerialNumber"), d.eklzNumber); return 0;
    }
    return D::BadParameter;
}

int FprnM45Emulator::getStatus()
{
    if (const int code = ready())
        return code;
    assign(QStringLiteral("Mode"), d.mode);
    // Each GetStatus counts one busy read down, so polling GetStatus after a print sees the
    // printing sub-mode until the countdown ends.
    assign(QStringLiteral("AdvancedMode"), d.readAdvancedMode());
    assign(QStringLiteral("CheckState"), int(d.receipt));
    assign(QStringLiteral("SessionOpened"), d.shiftOpened);
    assign(QStringLiteral("INN"), d.inn);
    assign(QStringLiteral("CheckPaperPresent"), d.checkPaper);
    assign(QStringLiteral("ControlPaperIsPresent"), d.controlPaper);
    return 0;
}

int FprnM45Emulator::printString()
{
    if (const int code = ready())
        return code;
    // Only the enabled device and paper are checked; any mode prints.
    if (!d.checkPaper)
        return D::NoPaper;
    d.tape << value(QStringLiteral("Caption")).toString();
    d.printed();
    return 0;
}

int FprnM45Emulator::getCaption()
{
    if (const int code = inMode(4))
        return code;
    const int purpose = integer(QStringLiteral("CaptionPurpose"));
    // Purposes outside 1..190 are refused before the captions are read.
    if (purpose < 1 || purpose > 190)
        return D::BadParameter;
    assign(QStringLiteral("Caption"), d.captions.value(purpose));
    return 0;
}

}
