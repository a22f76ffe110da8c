/*
 * Builds the cashier's messages for a receipt that was printed on the register but not closed in
 * the database, and for a close or hold that changed no row.
 */
#include "data/receipt/PrintedReceipt.h"

QString receipt::printedReceiptLogoutText(int checkId)
{
    // The two literal halves join into one string, and arg puts the receipt number in place of %1.
    return QStringLiteral("Чек № %1 напечатан на ККМ, но не закрыт в базе данных. "
                          "При выходе он будет удален. Выйти?")
        .arg(checkId);
}

QString receipt::noRowChangedText(int checkId) { return QStringLiteral("Чек № %1 не найден в базе данных, изменения не сохранены").arg(checkId); }

QString receipt::printedReceiptFrozenText(int checkId)
{
    return QStringLiteral("Чек № %1 напечатан на ККМ, но не закрыт в базе данных. "
                          "Изменить его нельзя: нажмите \"Оплата\", чтобы закрыть его.")
        .arg(checkId);
}
