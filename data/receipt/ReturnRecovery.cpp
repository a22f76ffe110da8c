#include "ReturnRecovery.h"
#include "ReceiptReturn.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

ReturnRecovery::Report ReturnRecovery::complete(const CloseValues &receipt)
{
    Report report;
    report.receipt = receipt;
    try {
        fb::Transaction tr(db_);
        report.kind = receipt::storeReturned(db_, tr, receipt.checkId) ? Report::ClosedPrinted : Report::AlreadyClosed;
    } catch (const fb::Error &error) {
        report.kind = Report::Failed;
        report.error = error.message();
        return report; // the journal stays for the next start
    }
    journal_.clear();
    return report;
}

ReturnRecovery::Report ReturnRecovery::completeRecordedReturn()
{
    Report report;
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry || !PrintedJournal::sameDatabase(entry->database, db_.options().database))
        return report;
    report.receipt = entry->close;
    const std::optional<int> state = receipt::checkState(db_, entry->close.checkId);
    if (state != 3) {
        journal_.clear();
        report.kind = state == 4 ? Report::AlreadyClosed : Report::Nothing;
        return report;
    }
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
    journal_.clear();
    Report report;
    report.receipt = entry->close;
    return report;
}

QString receipt::returnRecoveredText(const CloseValues &receipt)
{
    return QStringLiteral(
               "Возврат по чеку № %1 был напечатан на ККМ, но программа завершилась до его сохранения. "
               "Чек отмечен как возвращенный.")
        .arg(receipt.checkId);
}

QString receipt::returnQuestionText(const CloseValues &receipt, int lastDocument)
{
    return unconfirmedPrintText(QStringLiteral("Печать возврата по чеку"), receipt, lastDocument,
                                QStringLiteral("Возврат напечатан на ККМ? \"Да\" - отметить чек как возвращенный, "
                                               "\"Нет\" - возврат не напечатан, чек остается проданным."));
}
