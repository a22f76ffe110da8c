/*
 * Adapts a register driver object to the FiscalRegister interface. Each method forwards to the
 * matching driver call and passes the driver's result back unchanged. create turns a numeric
 * register type into an adapter, and the adapter owns its driver for its whole life.
 */
#include "workplace/payment/KKMFiscalRegister.h"
#include "drivers/UKKMDriverFactory.h"

// Takes ownership of the driver. Every later call dereferences it, and create only ever passes a
// non-null one.
KKMFiscalRegister::KKMFiscalRegister(std::unique_ptr<TKPObject> driver) : driver_(std::move(driver)) {}

// Defined out of line rather than in the header, where TKPObject is only forward-declared, because
// destroying the unique_ptr needs the complete type.
KKMFiscalRegister::~KKMFiscalRegister() = default;

std::unique_ptr<FiscalRegister> KKMFiscalRegister::create(int type, const QString &password)
{
    std::unique_ptr<TKPObject> driver = CreateKKMDriver(type, password);
    // A type with no driver yields null instead of an adapter that could not work.
    if (!driver)
        return nullptr;
    return std::make_unique<KKMFiscalRegister>(std::move(driver));
}

void KKMFiscalRegister::setHeader(const QString &orgName, const QString &pointAddress, const QString &inn, const QString &checkNumber)
{
    // Copies the four header strings onto the driver's fields of the same role.
    driver_->OrgName = orgName;
    driver_->PointAddress = pointAddress;
    driver_->INN = inn;
    driver_->CheckNumber = checkNumber;
}

bool KKMFiscalRegister::connect(const QString &port, int baudRate, int timeout) { return driver_->DriverConnect(port, baudRate, timeout); }

void KKMFiscalRegister::disconnect() { driver_->DriverDisconnect(); }
void KKMFiscalRegister::cancelCheck() { driver_->CancelCheck(); }
void KKMFiscalRegister::startWork() { driver_->StartWork(); }

int KKMFiscalRegister::printCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                                  const QList<int> &departments, const QStringList &footer, double sum, double paid, int payType)
{
    // The driver's return value is passed through as is, so its meaning is the driver's.
    return driver_->PrintCheck(password, names, prices, quantities, departments, footer, sum, paid, payType);
}

int KKMFiscalRegister::printReturnCheck(const QString &password, const QStringList &names, const QList<double> &prices, const QList<double> &quantities,
                                        const QList<int> &departments, double sum, int payType)
{
    return driver_->PrintReturnCheck(password, names, prices, quantities, departments, sum, payType);
}

QString KKMFiscalRegister::kkmNumber() { return driver_->GetKKMNumber(); }
void KKMFiscalRegister::endWork() { driver_->EndWork(); }
int KKMFiscalRegister::errorCode() { return driver_->ErrorCode(); }
QString KKMFiscalRegister::errorText() { return driver_->ErrorCodeStr(); }
int KKMFiscalRegister::lastDocument() { return driver_->GetLastDoc(); }
double KKMFiscalRegister::sumRegistration() { return driver_->GetSumRegistration(); }
void KKMFiscalRegister::xReport() { driver_->XOtchet(); }
void KKMFiscalRegister::zReport() { driver_->ZOtchet(); }
void KKMFiscalRegister::sectionReport() { driver_->SectionOtchet(); }
void KKMFiscalRegister::feedLines(int count) { driver_->FeedLines(count); }
int KKMFiscalRegister::printLine(const QString &text, qint16 align, bool wide) { return driver_->PrintLine(text, align, wide); }
