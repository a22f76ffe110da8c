#pragma once
#include <QDate>
#include <QLocale>
#include <QString>

namespace fb {
class Statement;
}

// Statements of the goods screen: the card file, the sales journal and the
// movement of one trade name. Name filters reach the engine as bound values
// matched literally.
namespace kartotekasql {

// The filter text as the statements match it: trimmed and lower-cased.
QString nameFilter(const QString &typed);

// The card file: one row per trade name and maker. With a filter it binds
// FIND_NAME; inStock keeps the groups whose free plus reserved quantity is above 0.
void openKartoteka(fb::Statement &statement, const QString &typedFilter, bool inStock);
QString kartoteka(bool byName, bool inStock);

struct SalesFilter
{
    QDate from;             // invalid: no lower bound
    QDate to;               // invalid: no upper bound
    QString name;           // as typed
    bool endedOnly = false; // "Окончившиеся товары"
};
// The sales journal: one row per receipt line (one for a receipt without lines).
void openSales(fb::Statement &statement, const SalesFilter &filter);
QString sales(const SalesFilter &filter);

// The movement of the trade name :TRADE_NAME_ID: its stock lines and every
// receipt line of them, each real row kept.
QString movements();

// "Списание", "Приход", "Расход" for TYPE_DOC -1, 0, 1.
QString movementKindText(int typeDoc);
// A quantity "%.3f" in the locale's separator when above 0, else empty.
QString movementQuantityText(double quantity, const QLocale &locale = QLocale());

} // namespace kartotekasql
