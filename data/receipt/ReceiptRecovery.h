#pragma once
#include "data/receipt/PrintedJournal.h"
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// What the start finds of a payment that a crash interrupted, and the cleanup of
// receipts left open by connections that no longer exist.
class ReceiptRecovery
{
public:
    ReceiptRecovery(fb::Attachment &db, PrintedJournal &journal);

    struct Report
    {
        enum Kind {
            Nothing,
            ClosedPrinted,
            AlreadyClosed,
            Unconfirmed,
            Failed,
            ClosedElsewhere
        };
        Kind kind = Nothing;
        CloseValues receipt; // the journal's receipt
        QString error;
        QString elsewhere; // ClosedElsewhere: the workstation that closed it, as receipt::workstationName
    };

    // A receipt recorded as printed is closed with its register number (the journal
    // then cleared); one whose print was started but never confirmed is reported as
    // Unconfirmed and left for the cashier. A receipt whose row is gone is written
    // again from the journal first. A journal of another database, or of a receipt
    // that is closed or deleted otherwise, is dropped. An empty journal first takes
    // over the database's journal of the earlier version, when there is one.
    Report closeRecordedReceipt();

    // The cashier's decision on an unconfirmed print: printed (closed with numKKM)
    // or not (the journal dropped; the receipt is then an orphan like any other).
    // None, the question left unanswered, changes nothing: Unconfirmed again, the
    // journal kept for the next start.
    Report decideUnconfirmed(std::optional<bool> printed, const QString &numKKM);

    // Deletes the open receipts (state 1) of earlier connections that no longer
    // exist, as the disconnect rule would have, except those another workstation
    // marked as printing and those a journal of the database keeps (of any instance: another may be closing its own now).
    // Answers how many were deleted; nothing is done when the monitoring tables do
    // not show every user's connections (a user other than SYSDBA, the owner or
    // an administrator).
    int deleteOrphanedReceipts();

private:
    Report closeWith(const CloseValues &values, const ReceiptSnapshot &receipt);
    // The receipts the journals of this database hold, 0 first.
    QList<int> journaledReceipts() const;

    fb::Attachment &db_;
    PrintedJournal &journal_;
};

namespace receipt {

// STATE_CHECK of a receipt; none when there is no such row.
std::optional<int> checkState(fb::Attachment &db, fb::Transaction &transaction, int checkId);
// The same in a transaction of its own.
std::optional<int> checkState(fb::Attachment &db, int checkId);

// The report of a question left unanswered: Unconfirmed, the journal's receipt.
ReceiptRecovery::Report undecided(const CloseValues &receipt);
// The journal holds a receipt of `database` other than `checkId`: one an earlier
// start left undecided, which another operation must not replace.
bool holdsAnother(const PrintedJournal &journal, const QString &database, int checkId = 0);

// The texts the start shows for a report (the information or the question).
QString recoveryClosedText(const CloseValues &receipt);
// A receipt whose print this workstation started and that another one closed.
QString recoveryClosedElsewhereText(const CloseValues &receipt, const QString &workstation);
// AlreadyClosed when this workstation closed the receipt, else ClosedElsewhere
// with the workstation that did.
ReceiptRecovery::Report closedReport(fb::Attachment &db, const CloseValues &receipt);
QString recoveryQuestionText(const CloseValues &receipt, int lastDocument);
// The question on a print that was started and never confirmed: "<print> № <id> на
// сумму <sum> была начата…", the register's last document when known, then `question`.
QString unconfirmedPrintText(const QString &print, const CloseValues &receipt, int lastDocument, const QString &question);

}
