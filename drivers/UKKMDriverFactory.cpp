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
    &CreateDriverOf<TNoneKKM>,
    // 1 Shtrih-M: TShtrihFR
    &CreateDriverOf<TShtrihFR>,
    // 2 ATOL: TAtolFR
    &CreateDriverOf<TAtolFR>,
    // 3 "Принтер Windows": TWindowsPrinter
    &CreateDriverOf<TWindowsPrinter>,
    // 4 "Принтер ESC": TStarESC
    &CreateDriverOf<TStarESC>,
    // 5 "Принтер Штрих-500": TShtrih500
    &CreateDriverOf<TShtrih500>,
    // 6 "Файловая печать": TFilePrint
    &CreateDriverOf<TFilePrint>,
    // 7 ATOL without EKLZ: TAtolFRNoEKLZ
    &CreateDriverOf<TAtolFRNoEKLZ>,
    // 8 Shtrih without EKLZ: TShtrihFRNoEKLZ
    &CreateDriverOf<TShtrihFRNoEKLZ>,
    // end of table
};

} // namespace

int OperatorPassword(const QString &Password)
{
    bool ok = false;
    const int value = Password.trimmed().toInt(&ok);
    return ok ? value : DefaultOperatorPassword;
}

TKPObjectClass KKMDriverClass(int KKMType)
{
    if (KKMType < 0 || KKMType >= int(KKMDriverClasses.size()))
        return nullptr;
    return KKMDriverClasses[size_t(KKMType)];
}

std::unique_ptr<TKPObject> CreateKKMDriver(int KKMType, const QString &Password)
{
    const TKPObjectClass driverClass = KKMDriverClass(KKMType);
    if (!driverClass)
        return nullptr;
    return driverClass(OperatorPassword(Password), KKMDeviceName, 0, false);
}
