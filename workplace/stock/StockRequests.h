#pragma once
#include "workplace/model/PickDirection.h"

#include <QString>

class IStockLineSink;
namespace stock {
class RecountJob;
class StockLookup;
}

// What the screens ask of the stock lookup and the recount job.
namespace desk {

// The document a pick goes to in a direction: the receipt ("Чек") or the outgoing
// invoice ("Расходная накладная"); none in the others.
IStockLineSink *documentOf(PickDirection direction, IStockLineSink *receipt, IStockLineSink *invoice);

// A stock line for a scanned or typed text: the lookup's pick, added to the document.
// The search runs even without a document, which then gets nothing.
void pickStockLine(stock::StockLookup &lookup, IStockLineSink *document, const QString &text);

// The recount as "Пересчитать остатки" runs it: a failure is shown once the lists are
// back; nothing escapes to the caller.
void runRecount(stock::RecountJob &job);

}
