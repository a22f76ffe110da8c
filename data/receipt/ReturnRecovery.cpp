/*
 * Finishes, at start-up, a return that a crash interrupted, working from the printed journal.
 * completeRecordedReturn() reads the entry, releases stale marks and picks a report from the
 * receipt's state. decideUnconfirmed() applies the user's answer, and complete() stores the return
 * inside a transaction. The journal is cleared once the outcome is settled and is kept whenever
 * storing fails, so the next start tries again.
 */
#include "data/receipt/ReturnRecovery.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/ReceiptReturn.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

ReturnRecovery::Report ReturnRecovery::complete(const CloseValues &receipt)
{
    Report report;
    report.receipt = receipt;
    bool stored = false;
    try {
        fb::Transaction tr(db_);
        stored = receipt::storeReturned(db_, tr, receipt.checkId);
        if (!stored && receipt::checkState(db_, receipt.checkId) == 3) {
            report.kind = Report::Failed; // another workstation returns it now
            report.error = receipt::rowNotChangedText(db_, receipt.checkId);
            return report; // the journal stays for the next start
        }
        // When nothing was stored and the receipt is no longer in state 3, closedReport builds the
        // report from the receipt's current row.
        if (!stored)
            report = receipt::closedReport(db_, receipt);
    } catch (const fb::Error &error) {
        report.kind = Report::Failed;
        report.error = error.message();
        return report; // the journal stays for the next start
    }
    // Only a return stored here counts as ClosedPrinted. A report from closedReport is kept as it
    // came.
    if (stored)
        report.kind = Report::ClosedPrinted;
    journal_.clear();
    return report;
}

ReturnRecovery::Report ReturnRecovery::completeRecordedReturn()
{
    Report report;
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    // The entry is handled only when it names this attachment's database. An entry for another
    // database is left in the journal, and the report stays empty.
    const bool ours = entry && PrintedJournal::sameDatabase(entry->database, db_.options().database);
    // Marks of this workstation are released, except the mark for the journal's own receipt, which
    // may still be completed below.
    receipt::releaseOwnMarks(db_, receipt::MarkKind::Return, receipt::thisWorkstation(db_.options().database),
                             ours ? QList<int>{entry->close.checkId} : QList<int>{});
    if (!ours)
        return report;
    report.receipt = entry->close;
    const std::optional<int> state = receipt::checkState(db_, entry->close.checkId);
    // Any state other than 3 ends recovery and clears the journal. State 4 is reported through
    // closedReport, while any other state or a missing row gives the empty report.
    if (state != 3) {
        journal_.clear();
        return state == 4 ? receipt::closedReport(db_, entry->close) : report;
    }
    // A print that started but was never confirmed keeps its journal entry, waiting for the user's
    // answer in decideUnconfirmed().
    if (entry->state == PrintedJournal::State::Started) {
        report.kind = Report::Unconfirmed;
        return report;
    }
    return complete(entry->close);
}

ReturnRecovery::Report ReturnRecovery::decideUnconfirmed(std::optional<bool> printed)
{
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry)
        return {};
    if (!printed)
        return receipt::undecided(entry->close);
    if (*printed)
        return complete(entry->close);
    // Not printed: this computer's return mark is cleared and the journal is dropped, so the
    // receipt stays as it was.
    receipt::clearPrintMark(db_, entry->close.checkId, receipt::MarkKind::Return, receipt::thisWorkstation(db_.options().database),
                            receipt::OwnMarks::OfComputer);
    journal_.clear();
    Report report;
    report.receipt = entry->close;
    return report;
}

QString receipt::returnRecoveredText(const CloseValues &receipt)
{
    return QStringLiteral("Возврат по чеку № %1 был напечатан на ККМ, но программа завершилась до его сохранения. "
                          "Чек отмечен как возвращенный.")
        .arg(receipt.checkId);
}

QString receipt::returnClosedElsewhereText(const CloseValues &receipt, const QString &workstation)
{
    return QStringLiteral("Печать возврата по чеку № %1 на этом рабочем месте прервалась, а возврат уже выполнен на %2. "
                          "Проверьте документы ККМ: возврат мог быть пробит дважды.")
        .arg(receipt.checkId)
        .arg(workstation);
}

QString receipt::returnQuestionText(const CloseValues &receipt, int lastDocument)
{
    return unconfirmedPrintText(QStringLiteral("Печать возврата по чеку"), receipt, lastDocument,
                                QStringLiteral("Возврат напечатан на ККМ? \"Да\" - отметить чек как возвращенный, "
                                               "\"Нет\" - возврат не напечатан, чек остается проданным."));
}
