#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The statements of the outgoing-invoice screen (lines: the receipt's own).
namespace nakladsql {
extern const char *const kHeader;       // SQLHeader: :ID
extern const char *const kSetClient;    // the header's client: :CLIENT_ID, :ID (open or held)
extern const char *const kSave;         // closes: :TYPE_PAY, :ID
extern const char *const kReserve;      // holds: :ID
extern const char *const kWriteTotals;  // SUM_CHECK, POSITIONS_IN_CHECK, SUM_DISCOUNT_CHECK of :ID from its lines
extern const char *const kLineQuantity; // line :ID of an open or held document with its free balance
extern const char *const kLineOfStock;  // the line of :PRIHOD_DOC_TOVAR in :CHECK_ID
extern const char *const kSetQuantity;  // :QNT_SALE, :QNT_FASOVKA of line :ID still at :OLD_QNT_SALE, growing by :GROWTH
extern const char *const kSetDiscount;  // :DISCOUNT_PROC of line :ID
}

// One item of the write-off type menu.
struct WriteOffType
{
    QString name;
    int id = 0;
};

// The payment types of PayTypeIds ("NAME=ID" lines) the menu offers: every named
// type but the four of the receipt's pay buttons; an id that is not a number is 0.
QList<WriteOffType> writeOffTypes(const QStringList &payTypeIds, const std::array<QString, 4> &payButtonTypes);
