/*
 * Connects the screens' stock requests to their documents. documentOf chooses the receipt or the
 * invoice sink by direction. pickStockLine asks the lookup for a pick and adds it to the document.
 * runRecount runs the job under reportingErrors and shows any non-empty failure text.
 */
#include "workplace/stock/StockRequests.h"
#include "workplace/shared/IStockLineSink.h"
#include "workplace/shared/ReportingErrors.h"

#include "data/stock/RecountJob.h"
#include "data/stock/StockLookup.h"
#include "platform/ui/MessageService.h"

IStockLineSink *desk::documentOf(PickDirection direction, IStockLineSink *receipt, IStockLineSink *invoice)
{
    switch (direction) {
    case PickDirection::Receipt: return receipt;
    case PickDirection::Invoice: return invoice;
    default: return nullptr;
    }
}

void desk::pickStockLine(stock::StockLookup &lookup, IStockLineSink *document, const QString &text)
{
    // The lookup is told whether the document's tab is shown; a null document passes false.
    const std::optional<stock::StockPick> pick = lookup.pick(text, document && document->isTabShown());
    if (pick && document)
        document->AddStockLine(pick->stockLineId, pick->quantity);
}

void desk::runRecount(stock::RecountJob &job)
{
    reportingErrors([&job] {
        const QString failure = job.run();
        if (!failure.isEmpty())
            ui::showUnderTitle(failure, ui::Icon::Error);
    });
}
