#pragma once
#include "data/receipt/ReceiptRecovery.h"

// What the start finds of a return that a crash interrupted (the return journal).
class ReturnRecovery
{
public:
    using Report = ReceiptRecovery::Report;

    ReturnRecovery(fb::Attachment &db, PrintedJournal &journal) : db_(db), journal_(journal) {}

    // A return recorded as printed is completed (state 4 and its held copy) and
    // reported as ClosedPrinted; one whose print was started but never confirmed
    // is Unconfirmed and left for the user. A receipt returned already is
    // AlreadyClosed, or ClosedElsewhere when another workstation returned it; the
    // journal is then cleared, as for one of another state. This workstation's
    // return marks that the journal does not keep are cleared first.
    Report completeRecordedReturn();

    // The user's decision on an unconfirmed return: printed (completed) or not
    // (the receipt stays closed). None, the question left unanswered, changes
    // nothing: Unconfirmed again, the journal kept for the next start.
    Report decideUnconfirmed(std::optional<bool> printed);

private:
    Report complete(const CloseValues &receipt);

    fb::Attachment &db_;
    PrintedJournal &journal_;
};

namespace receipt {

QString returnRecoveredText(const CloseValues &receipt);
// A return this workstation started that another one completed.
QString returnClosedElsewhereText(const CloseValues &receipt, const QString &workstation);
QString returnQuestionText(const CloseValues &receipt, int lastDocument);

}
