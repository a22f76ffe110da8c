/*
 * Emulates the Shtrih-M driver object. Properties are declared with default values, and each
 * method name maps to a handler. Handlers check link, password, mode and paper in layers, then
 * change the shared ShtrihDevice: receipt, registers, tape and document number. Each handler
 * answers a device code, 0 on success, and ResultCodeDescription describes the latest one. Until
 * Connect succeeds, every handler that checks readiness answers NoLink; only Disconnect and
 * ShowProperties skip that check.
 */
#include "platform/automation/emulators/DrvFrEmulator.h"

namespace automation::emulators {

using D = ShtrihDevice;

// d refers to the device's state, which outlives this object, so a new emulator object sees
// earlier receipts and registers.
DrvFrEmulator::DrvFrEmulator(ShtrihDevice &device) : EmulatedObject(device), d(device) { declareMembers(); }

void DrvFrEmulator::declareMembers()
{
    // Integer settings start at 0; Department starts at 1 below, so a Sale without a department
    // set passes the range check.
    for (const char *name : {"Password", "ComNumber", "BaudRate", "Timeout", "RegisterNumber", "StringQuantity", "InfoType"})
        declare(QString::fromLatin1(name), 0);
    declare(QStringLiteral("Department"), 1);
    for (const char *name :
         {"Quantity", "Price", "Tax1", "Tax2", "Tax3", "Tax4", "Summ1", "Summ2", "Summ3", "Summ4", "DiscountOnCheck", "ContentsOfCashRegister"})
        declare(QString::fromLatin1(name), 0.0);
    for (const char *name : {"StringForPrinting", "DocumentName", "DocumentNumber", "SerialNumber", "ECRModeDescription"})
        declare(QString::fromLatin1(name), QString());
    for (const char *name : {"UseReceiptRibbon", "UseJournalRibbon", "IsClearUnfiscalInfo"})
        declare(QString::fromLatin1(name), false);
    for (const char *name : {"ECRMode", "ECRAdvancedMode", "OPenDocumentNumber"})
        declare(QString::fromLatin1(name), 0);
    // The text is worked out on each read from lastCode(), so it follows the latest method's
    // result.
    declareReader(QStringLiteral("ResultCodeDescription"), [this] { return describe(lastCode()); });

    // ShowProperties does nothing and answers 0.
    const auto ok = [] { return 0; };
    declareMethod(QStringLiteral("Connect"), [this] { return connect(); });
    declareMethod(QStringLiteral("Disconnect"), [this] {
        m_connected = false;
        return 0;
    });
    declareMethod(QStringLiteral("GetECRStatus"), [this] { return status(); });
    declareMethod(QStringLiteral("GetShortECRStatus"), [this] { return status(); });
    declareMethod(QStringLiteral("OpenCheck"), [this] { return openCheck(); });
    // Sale and ReturnSale share addLine; only the receipt kind they pass differs.
    declareMethod(QStringLiteral("Sale"), [this] { return addLine(D::SaleReceipt); });
    declareMethod(QStringLiteral("ReturnSale"), [this] { return addLine(D::ReturnReceipt); });
    declareMethod(QStringLiteral("CloseCheck"), [this] { return closeCheck(); });
    declareMethod(QStringLiteral("CancelCheck"), [this] { return cancelCheck(); });
    declareMethod(QStringLiteral("CashIncome"), [this] { return cash(+1); });
    declareMethod(QStringLiteral("CashOutcome"), [this] { return cash(-1); });
    declareMethod(QStringLiteral("GetCashReg"), [this] { return getCashReg(); });
    declareMethod(QStringLiteral("PrintString"), [this] { return print(false); });
    declareMethod(QStringLiteral("PrintWideString"), [this] { return print(true); });
    declareMethod(QStringLiteral("FeedDocument"), [this] { return feed(); });
    declareMethod(QStringLiteral("PrintDocumentTitle"), [this] { return title(); });
    declareMethod(QStringLiteral("PrintReportWithoutCleaning"), [this] { return xReport(); });
    declareMethod(QStringLiteral("PrintReportWithCleaning"), [this] { return zReport(); });
    declareMethod(QStringLiteral("PrintDepartmentReport"), [this] { return departmentReport(); });
    declareMethod(QStringLiteral("ContinuePrint"), [this] { return continuePrint(); });
    declareMethod(QStringLiteral("PrintSlipDocument"), [this] { return slip(); });
    // Beep only checks the link and the password.
    declareMethod(QStringLiteral("Beep"), [this] { return ready(); });
    declareMethod(QStringLiteral("ShowProperties"), ok);
}

QString DrvFrEmulator::describe(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("Ошибок нет");
    case D::NoLink: return QStringLiteral("Нет связи");
    case D::BadParameter: return QStringLiteral("Некорректные параметры в команде");
    case D::PaymentTooSmall: return QStringLiteral("Сумма всех типов оплаты меньше итога чека");
    case D::NotEnoughCash: return QStringLiteral("Не хватает наличности в кассе");
    case D::DocumentOpen: return QStringLiteral("Открыт чек - операция невозможна");
    case D::NoDocument: return QStringLiteral("Чек не открыт");
    case D::ShiftExpired: return QStringLiteral("Смена превысила 24 часа");
    case D::BadPassword: return QStringLiteral("Неверный пароль");
    case D::NoPaper: return QStringLiteral("Нет чековой ленты");
    case D::BadMode: return QStringLiteral("Команда не поддерживается в данном режиме");
    }
    // A code without a text of its own is shown as "Ошибка <code>".
    return QStringLiteral("Ошибка %1").arg(code);
}

int DrvFrEmulator::ready() const
{
    if (!m_connected)
        return D::NoLink;
    // A device password of 0 accepts any Password property.
    if (d.password != 0 && integer(QStringLiteral("Password")) != d.password)
        return D::BadPassword;
    return 0;
}

int DrvFrEmulator::readyToPrint() const
{
    if (const int code = ready())
        return code;
    return d.paperPresent ? 0 : D::NoPaper;
}

int DrvFrEmulator::readyForFiscal() const
{
    if (const int code = ready())
        return code;
    // The checks run in order: link and password, then forced mode, then an expired shift, then
    // paper. A register that is out of paper and past its shift answers ShiftExpired.
    if (d.forcedMode)
        return D::BadMode;
    if (d.shiftExpired())
        return D::ShiftExpired;
    return readyToPrint();
}

int DrvFrEmulator::connect()
{
    // A device comNumber of 0, or a negative baudRateCode, accepts any setting; otherwise both
    // must match. A failed Connect also drops an earlier link.
    const bool portOk = d.comNumber == 0 || integer(QStringLiteral("ComNumber")) == d.comNumber;
    const bool speedOk = d.baudRateCode < 0 || integer(QStringLiteral("BaudRate")) == d.baudRateCode;
    m_connected = portOk && speedOk;
    return m_connected ? 0 : D::NoLink;
}

int DrvFrEmulator::status()
{
    if (!m_connected)
        return D::NoLink;
    // The status is written into properties that the driver reads after this call returns.
    const int mode = d.mode();
    assign(QStringLiteral("ECRMode"), mode);
    assign(QStringLiteral("ECRAdvancedMode"), d.readAdvancedMode());
    assign(QStringLiteral("ECRModeDescription"), QStringLiteral("Режим %1").arg(mode));
    assign(QStringLiteral("OPenDocumentNumber"), d.documentNumber);
    assign(QStringLiteral("SerialNumber"), d.serialNumber);
    return 0;
}

int DrvFrEmulator::openCheck()
{
    if (const int code = readyForFiscal())
        return code;
    // A second OpenCheck while a receipt is open fails; the first starts a sale receipt with an
    // amount of 0.
    if (d.receipt != D::NoReceipt)
        return D::DocumentOpen;
    d.addToReceipt(D::SaleReceipt, 0);
    return 0;
}

int DrvFrEmulator::addLine(ShtrihDevice::Receipt kind)
{
    if (const int code = readyForFiscal())
        return code;
    const double quantity = number(QStringLiteral("Quantity"));
    const double price = number(QStringLiteral("Price"));
    const int department = integer(QStringLiteral("Department"));
    // The quantity must be positive, the price may be 0, and the department must lie within
    // 1..departments.
    if (quantity <= 0 || price < 0 || department < 1 || department > d.departments)
        return D::BadParameter;
    if (!d.addToReceipt(kind, lineAmount(price, quantity)))
        return D::DocumentOpen;
    const QString text = value(QStringLiteral("StringForPrinting")).toString();
    // An empty StringForPrinting adds no tape line.
    if (!text.isEmpty())
        d.tape << text;
    return 0;
}

int DrvFrEmulator::closeCheck()
{
    if (const int code = readyForFiscal())
        return code;
    if (d.receipt == D::NoReceipt)
        return D::NoDocument;
    // Summ1 is cash; Summ2 to Summ4 are the non-cash payment types.
    qint64 paid[4];
    qint64 nonCash = 0;
    for (int i = 0; i < 4; ++i) {
        paid[i] = toKopecks(number(QStringLiteral("Summ%1").arg(i + 1)));
        if (i > 0)
            nonCash += paid[i];
    }
    const qint64 total = d.receiptTotal;
    // Example: a total of 100.00 with Summ1 150 and Summ2 20 passes, since 170 ≥ 100 and 20 ≤ 100.
    // Non-cash payments above the total fail.
    if (paid[0] + nonCash < total || nonCash > total)
        return D::PaymentTooSmall;
    // The cash part is what the non-cash payments leave of the total, 80.00 in the example; the
    // surplus cash is change and is not registered.
    const qint64 cashPart = total - nonCash;
    const bool isReturn = d.receipt == D::ReturnReceipt;
    if (isReturn && cashPart > d.reg(D::CashRegister))
        return D::NotEnoughCash;
    const int operation = isReturn ? 2 : 0;
    for (int i = 0; i < 4; ++i) {
        // There are four registers per payment type from FirstShiftRegister, with the operation
        // offset 0 for a sale and 2 for a return: a return's Summ2 goes to FirstShiftRegister + 6.
        const qint64 amount = i == 0 ? cashPart : paid[i];
        d.registers[D::FirstShiftRegister + 4 * i + operation] += amount;
    }
    // Only the cash part moves the cash register.
    d.registers[D::CashRegister] += isReturn ? -cashPart : cashPart;
    ++d.documentNumber;
    d.endReceipt(isReturn ? QStringLiteral("ВОЗВРАТ ПРОДАЖИ") : QStringLiteral("ПРОДАЖА"));
    return 0;
}

int DrvFrEmulator::cancelCheck()
{
    // Cancelling needs only the link and the password, not paper or a fiscal mode.
    if (const int code = ready())
        return code;
    if (d.receipt == D::NoReceipt)
        return D::NoDocument;
    ++d.documentNumber;
    // A cancelled receipt uses up a document number, just as a closed one does.
    d.endReceipt(QStringLiteral("ЧЕК АННУЛИРОВАН"));
    return 0;
}

int DrvFrEmulator::cash(int sign)
{
    if (const int code = readyForFiscal())
        return code;
    if (d.receipt != D::NoReceipt)
        return D::DocumentOpen;
    // Summ1 carries the amount for both income and outcome, and it must be positive.
    const qint64 sum = toKopecks(number(QStringLiteral("Summ1")));
    if (sum <= 0)
        return D::BadParameter;
    // An outcome may not take more than the cash register holds.
    if (sign < 0 && sum > d.reg(D::CashRegister))
        return D::NotEnoughCash;
    d.openShiftIfClosed();
    d.registers[D::CashRegister] += sign * sum;
    ++d.documentNumber;
    d.printed();
    return 0;
}

int DrvFrEmulator::getCashReg()
{
    if (const int code = ready())
        return code;
    const int number = integer(QStringLiteral("RegisterNumber"));
    // Any register number from 0 to 255 is accepted.
    if (number < 0 || number > 255)
        return D::BadParameter;
    // Registers hold kopecks and the property shows roubles: 12345 reads as 123.45.
    assign(QStringLiteral("ContentsOfCashRegister"), toRoubles(d.reg(number)));
    return 0;
}

int DrvFrEmulator::print(bool wide)
{
    if (const int code = readyToPrint())
        return code;
    const QString text = value(QStringLiteral("StringForPrinting")).toString();
    // A wide string is marked on the tape by a leading "@".
    d.tape << (wide ? QStringLiteral("@") + text : text);
    d.printed();
    return 0;
}

int DrvFrEmulator::feed()
{
    // Feeding needs only the link and the password; a StringQuantity of 0 or less feeds nothing.
    if (const int code = ready())
        return code;
    for (int i = 0; i < integer(QStringLiteral("StringQuantity")); ++i)
        d.tape << QString();
    return 0;
}

int DrvFrEmulator::title()
{
    if (const int code = readyToPrint())
        return code;
    d.tape << value(QStringLiteral("DocumentName")).toString() + QLatin1Char(' ') + value(QStringLiteral("DocumentNumber")).toString();
    d.printed();
    return 0;
}

int DrvFrEmulator::xReport()
{
    if (const int code = readyToPrint())
        return code;
    // An X report is refused in a forced mode or while a receipt is open.
    if (d.forcedMode || d.receipt != D::NoReceipt)
        return D::BadMode;
    ++d.documentNumber;
    d.tape << QStringLiteral("СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ");
    d.printed();
    return 0;
}

int DrvFrEmulator::zReport()
{
    if (const int code = readyToPrint())
        return code;
    // A Z report also needs an open shift. It removes the shift registers from FirstShiftRegister
    // to LastShiftRegister and closes the shift.
    if (d.forcedMode || d.receipt != D::NoReceipt || !d.shiftOpened)
        return D::BadMode;
    for (int r = D::FirstShiftRegister; r <= D::LastShiftRegister; ++r)
        d.registers.remove(r);
    d.shiftOpened = false;
    ++d.documentNumber;
    d.tape << QStringLiteral("СУТОЧНЫЙ ОТЧЕТ С ГАШЕНИЕМ");
    d.printed();
    return 0;
}

int DrvFrEmulator::departmentReport()
{
    if (const int code = readyToPrint())
        return code;
    if (d.forcedMode || d.receipt != D::NoReceipt)
        return D::BadMode;
    ++d.documentNumber;
    d.tape << QStringLiteral("ОТЧЕТ ПО СЕКЦИЯМ");
    d.printed();
    return 0;
}

int DrvFrEmulator::continuePrint()
{
    if (const int code = ready())
        return code;
    // ContinuePrint works only in advanced mode 3, which it clears to 0.
    if (d.advancedMode != 3)
        return D::BadMode;
    d.advancedMode = 0;
    return 0;
}

int DrvFrEmulator::slip()
{
    if (const int code = ready())
        return code;
    // A slip prints only when forcedMode is 15; printing it clears the forced mode.
    if (d.forcedMode != 15)
        return D::BadMode;
    d.forcedMode.reset();
    d.tape << QStringLiteral("ПОДКЛАДНОЙ ДОКУМЕНТ");
    return 0;
}

}
