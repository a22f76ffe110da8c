#include "drivers/UKKMDriverFactory.h"

#include <array>

// Driver headers, one slot per module; a slot's line is its owner's to fill.
// [slot: test register, ESC printer, file printer]
#include "drivers/UFilePrint.h"
#include "drivers/UNoneKKM.h"
#include "drivers/UStarESC.h"

// [slot: Shtrih-M, ATOL, Shtrih-500 drivers]
#include "drivers/UAtol.h"
#include "drivers/UAtolNoEKLZ.h"
#include "drivers/UShtrih500.h"
#include "drivers/UShtrihFR.h"
#include "drivers/UShtrihFRNoEKLZ.h"

// [slot: Windows printer]
#include "drivers/UWindowsPrinter.h"

namespace {

// Indexed by register type. A null entry yields no driver. Each entry sits on
// its own line between comments so that slots are filled independently.
const std::array<TKPObjectClass, 9> KKMDriverClasses = {
    // 0 "Тестовая ККМ": TNoneKKM
    &kkm::createDriverOf<TNoneKKM>,
    // 1 Shtrih-M: TShtrihFR
    &kkm::createDriverOf<TShtrihFR>,
    // 2 ATOL: TAtolFR
    &kkm::createDriverOf<TAtolFR>,
    // 3 "Принтер Windows": TWindowsPrinter
    &kkm::createDriverOf<TWindowsPrinter>,
    // 4 "Принтер ESC": TStarESC
    &kkm::createDriverOf<TStarESC>,
    // 5 "Принтер Штрих-500": TShtrih500
    &kkm::createDriverOf<TShtrih500>,
    // 6 "Файловая печать": TFilePrint
    &kkm::createDriverOf<TFilePrint>,
    // 7 ATOL without EKLZ: TAtolFRNoEKLZ
    &kkm::createDriverOf<TAtolFRNoEKLZ>,
    // 8 Shtrih without EKLZ: TShtrihFRNoEKLZ
    &kkm::createDriverOf<TShtrihFRNoEKLZ>,
    // end of table
};

} // namespace

int kkm::operatorPassword(const QString &Password)
{
    bool ok = false;
    const int value = Password.trimmed().toInt(&ok);
    return ok ? value : DefaultOperatorPassword;
}

TKPObjectClass kkm::driverClass(int KKMType)
{
    if (KKMType < 0 || KKMType >= int(KKMDriverClasses.size()))
        return nullptr;
    return KKMDriverClasses[size_t(KKMType)];
}

std::unique_ptr<TKPObject> CreateKKMDriver(int KKMType, const QString &Password)
{
    const TKPObjectClass driverClass = kkm::driverClass(KKMType);
    if (!driverClass)
        return nullptr;
    return driverClass(kkm::operatorPassword(Password), KKMDeviceName, 0, false);
}
