#pragma once
#include "data/inventory/counting/SheetRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

namespace webservice {
struct EanVariant;
}

// Goods the stock-count sheet lacks: where a barcode's name comes from, the batches
// it may belong to, and how the confirmed dialog lands on the sheet.
namespace counting {

struct FoundName
{
    QString tradeName;
    int tradeNameId = 0; // catalogue id (SERVER_ID); -1 typed by hand
    QString fabrName;
    int fabrNameId = 0;
};

enum class NameSource {
    Catalogue,
    StockLine,
    WebService,
    None
};

// The first reference-catalogue row with the barcode.
std::optional<FoundName> findInEtalon(fb::Attachment &db, fb::Transaction &tr, const QString &ean13);
// The first stock line with the barcode, newest incoming document first.
std::optional<FoundName> findInPrihod(fb::Attachment &db, fb::Transaction &tr, const QString &ean13);

// The variants dialog: the chosen variant, nothing on Cancel.
using ChooseVariant = std::function<std::optional<webservice::EanVariant>(const QList<webservice::EanVariant> &)>;
using LoadVariants = std::function<QList<webservice::EanVariant>(const QString &ean13)>;

// Catalogue, then stock lines, then the web service's variants (the chosen one is stored
// in the local catalogue, its names cut to the column sizes). Nothing found: empty names, ids 0.
FoundName resolveBarcode(fb::Attachment &db, fb::Transaction &tr, const QString &ean13, const LoadVariants &load, const ChooseVariant &choose,
                         NameSource *source = nullptr);

// UPDATE OR INSERT of a catalogue name by SERVER_ID, cut to the column, committed retaining.
void upsertTradeName(fb::Attachment &db, fb::Transaction &tr, int serverId, const QString &name);
void upsertFabrName(fb::Attachment &db, fb::Transaction &tr, int serverId, const QString &name);

// The SERVER_ID of a name typed by hand: the first local name equal to it (trimmed, any
// case), else a new local name with SERVER_ID = -ID. Committed retaining.
int ensureLocalTradeName(fb::Attachment &db, fb::Transaction &tr, const QString &name);
int ensureLocalFabrName(fb::Attachment &db, fb::Transaction &tr, const QString &name);

// One row of the batch list: the new-batch row (PRIHOD_LINE_ID 0) or a stock line.
struct Batch
{
    QDate dataDoc;
    QString tradeName;
    QString fabrName;
    int prihodLineId = 0;
    int tradeNameId = 0;
    int fabrNameId = 0;
    QString series;
    QString gdate; // dd.MM.yyyy, empty when none
    double priceDistr = 0;
    double priceRozn = 0;
    int fasovka = 1;
    double qntBalance = 0;
};

// The new-batch row, the stock lines with the barcode and those whose trade name
// contains the name (literally, any case), by DATA_DOC descending, then PRIHOD_LINE_ID
// with the new-batch row first among today's rows.
QList<Batch> loadBatches(fb::Attachment &db, fb::Transaction &tr, const QString &ean13, const FoundName &name);

// What the confirmed dialog gives.
struct FoundEntry
{
    int prihodLineId = 0; // the batch chosen; 0 a new batch
    QString ean13;
    FoundName name;
    QString priceDistrib;
    QString priceRozn;
    QString series;
    QString gdate; // dd.MM.yyyy; anything else stores no expiry
    QString fasovka;
    double countedQuantity = 0;
};

enum class FoundOutcome {
    Updated,
    Added,
    Nothing,
    NoName
};

// Lands the entry on the working sheet. A stock line's row is looked for in the database
// and gets the counted quantity; without one a row is added (none for a quantity of 0).
// A new batch needs a name: one typed by hand (id -1, or 0 after a failed lookup)
// becomes a local name first; without any name nothing is written (NoName).
FoundOutcome applyFoundEntry(fb::Attachment &db, fb::Transaction &tr, FoundEntry entry, qint64 *rowId = nullptr);

// The sheet row an entry adds (AddFoundRow).
NewSheetRow rowOfEntry(const FoundEntry &entry);

}
