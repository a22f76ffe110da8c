/*
 * Finishes after a crash a payment left in the printed journal, and deletes open receipts of
 * connections that no longer exist. closeRecordedReceipt reads the journal and checks the row's
 * state. It then drops the entry, leaves an unconfirmed print for the cashier to settle through
 * decideUnconfirmed, or closes through closeWith. closeWith writes a missing row again from the
 * snapshot and closes it in a transaction of its own. deleteOrphanedReceipts spares every receipt
 * that any journal of the database holds. The free functions build the reports and texts the start
 * shows.
 */
#include "data/receipt/ReceiptRecovery.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedReceipt.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace {

// %1 takes the :KEEPn parameters, and journaledReceipts always puts 0 first, so the list is never
// empty. Only state-1 rows of lower connection ids with no monitoring row are deleted, further
// filtered by the mark condition in %2.
const char *const kOrphanedReceipts = R"(delete from TBL_CHECK C
where C.STATE_CHECK = 1 and C.ID not in (%1) and C.CONNECTION_ID < current_connection
  and %2
  and not exists (select 1 from MON$ATTACHMENTS A where A.MON$ATTACHMENT_ID = C.CONNECTION_ID))";

// The monitoring tables show every user's connections only to these.
const char *const kSeesAllConnections = R"(select iif(current_user = 'SYSDBA' or current_role = 'RDB$ADMIN'
  or current_user = (select first 1 RDB$OWNER_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'RDB$DATABASE'),
  1, 0) from RDB$DATABASE)";

} // namespace

ReceiptRecovery::ReceiptRecovery(fb::Attachment &db, PrintedJournal &journal) : db_(db), journal_(journal) {}

// Both a missing row and a NULL state answer none. The statement is closed before the value is
// used.
std::optional<int> receipt::checkState(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    fb::Statement state(db, transaction, QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = :ID"));
    state.setParam(QStringLiteral("ID"), checkId);
    const QVariant value = state.executeScalar();
    state.close();
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toInt();
}

// The caller's transaction is not touched: the read runs in a new one that is committed.
std::optional<int> receipt::checkState(fb::Attachment &db, int checkId)
{
    fb::Transaction tr(db);
    const std::optional<int> state = checkState(db, tr, checkId);
    tr.commit();
    return state;
}

// Each attempt restores the row only when the snapshot has lines and the row is missing. For
// example, if the server deletes the row between the look and the close, the first attempt gets
// NoRowChanged and a missing state, and the second restores the row and closes it. A restore or
// close failure answers Failed and keeps the journal.
ReceiptRecovery::Report ReceiptRecovery::closeWith(const CloseValues &values, const ReceiptSnapshot &receipt)
{
    Report report;
    report.receipt = values;
    // A row gone with its connection is written again from the journal; once more
    // when the server deletes it between the look and the close.
    for (int attempt = 0; attempt < 2; ++attempt) {
        fb::Transaction tr(db_);
        try {
            if (!receipt.lines.isEmpty() && !receipt::checkState(db_, tr, values.checkId))
                receipt::restoreSnapshot(db_, tr, values.checkId, values.userId, receipt);
        } catch (const fb::Error &error) {
            report.kind = Report::Failed;
            report.error = error.message();
            return report; // the journal stays for the next start
        }
        const CloseResult closed = receipt::closeReceipt(db_, tr, values);
        if (closed.kind == CloseResult::Failed) {
            report.kind = Report::Failed;
            report.error = closed.error;
            return report;
        }
        tr.commit();
        if (closed.kind == CloseResult::Closed) {
            journal_.clear();
            report.kind = Report::ClosedPrinted;
            return report;
        }
        // This reads the state after the commit in its own transaction. At 3 or above the journal
        // is cleared: 3 goes through closedReport, and anything higher is AlreadyClosed. Below 3
        // the loop tries again.
        const std::optional<int> state = receipt::checkState(db_, values.checkId);
        if (state && *state >= 3) {
            journal_.clear();
            if (*state == 3)
                return receipt::closedReport(db_, values);
            report.kind = Report::AlreadyClosed;
            return report;
        }
    }
    // After two attempts that changed no row, the journal stays for the next start.
    report.kind = Report::Failed;
    report.error = receipt::rowNotChangedText(db_, values.checkId);
    return report;
}

// An empty journal first takes over the earlier version's file for this database. No entry, or one
// of another database, answers the default Nothing and leaves that journal in place.
ReceiptRecovery::Report ReceiptRecovery::closeRecordedReceipt()
{
    Report report;
    const QString database = db_.options().database;
    journal_.takeOver(PrintedJournal::legacyPathFor(database), database);
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry)
        return report;
    if (!PrintedJournal::sameDatabase(entry->database, db_.options().database))
        return report; // another database's journal: left alone
    report.receipt = entry->close;
    const std::optional<int> state = receipt::checkState(db_, entry->close.checkId);
    // A missing row can be written again only when the snapshot has lines.
    const bool restorable = !state && !entry->receipt.lines.isEmpty();
    // The journal is dropped when the row is missing and cannot be restored, or when its state is
    // neither 1 nor 2. State 3 then reports through closedReport; every other such case reports
    // Nothing.
    if (!restorable && (!state || (*state != 1 && *state != 2))) {
        journal_.clear();
        return state && *state == 3 ? receipt::closedReport(db_, entry->close) : report;
    }
    // A print never confirmed is not closed here; the cashier decides through decideUnconfirmed.
    if (entry->state == PrintedJournal::State::Started) {
        report.kind = Report::Unconfirmed;
        return report;
    }
    return closeWith(entry->close, entry->receipt);
}

// An empty journal answers Nothing. No answer reports Unconfirmed and keeps the journal. "Not
// printed" clears the journal and reports Nothing with the receipt. "Printed" closes.
ReceiptRecovery::Report ReceiptRecovery::decideUnconfirmed(std::optional<bool> printed, const QString &numKKM)
{
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry)
        return {};
    if (!printed)
        return receipt::undecided(entry->close);
    if (!*printed) {
        journal_.clear();
        Report report;
        report.receipt = entry->close;
        return report;
    }
    CloseValues values = entry->close;
    if (values.numKKM.isEmpty()) // read before the print; the register's answer now otherwise
        values.numKKM = numKKM;
    return closeWith(values, entry->receipt);
}

// Each path is read through a fresh PrintedJournal, and entries of other databases are skipped.
// The same id can appear more than once, which the NOT IN list tolerates.
QList<int> ReceiptRecovery::journaledReceipts() const
{
    const QString database = db_.options().database;
    QList<int> ids{0};
    const auto keep = [&](const QString &path) {
        if (const auto entry = PrintedJournal(path).read(); entry && PrintedJournal::sameDatabase(entry->database, database))
            ids << entry->close.checkId;
    };
    keep(journal_.path());
    // The earlier version's before the slots: taken over meanwhile, it is in a slot's file by then.
    keep(PrintedJournal::legacyPathFor(database));
    for (const QString &path : PrintedJournal::slotPathsOf(database))
        keep(path);
    return ids;
}

// If the monitoring tables do not show every user's connections, only this workstation's own marks
// are released, except on kept receipts, and 0 is returned.
int ReceiptRecovery::deleteOrphanedReceipts()
{
    const QList<int> keep = journaledReceipts();
    const receipt::Workstation own = receipt::thisWorkstation(db_.options().database);
    fb::Transaction tr(db_);
    fb::Statement sees(db_, tr, QString::fromUtf8(kSeesAllConnections));
    const bool allVisible = sees.executeScalar().toInt() == 1;
    sees.close();
    if (!allVisible) {
        tr.commit();
        // Its own marks go at least: the receipts are then this connection's open ones.
        receipt::releaseOwnMarks(db_, receipt::MarkKind::Sale, own, keep);
        return 0;
    }
    QStringList names;
    // There is one parameter per kept id. For example, keep {0, 57} gives ":KEEP0, :KEEP1", bound
    // to 0 and 57.
    for (qsizetype i = 0; i < keep.size(); ++i)
        names << QStringLiteral(":KEEP%1").arg(i);
    fb::Statement orphaned(db_, tr,
                           QString::fromUtf8(kOrphanedReceipts)
                               .arg(names.join(QStringLiteral(", ")), receipt::notMarkedByOthersSql(receipt::OwnMarks::OfInstance, QStringLiteral("C."))));
    for (qsizetype i = 0; i < keep.size(); ++i)
        orphaned.setParam(QStringLiteral("KEEP%1").arg(i), keep[i]);
    receipt::bindOwnMarks(orphaned, receipt::OwnMarks::OfInstance, own);
    orphaned.execute();
    // The count is the number of rows the delete affected, taken before the commit.
    const int deleted = int(orphaned.rowsAffected());
    orphaned.close();
    tr.commit();
    return deleted;
}

ReceiptRecovery::Report receipt::undecided(const CloseValues &receipt)
{
    ReceiptRecovery::Report report;
    report.kind = ReceiptRecovery::Report::Unconfirmed;
    report.receipt = receipt;
    return report;
}

// With the default checkId of 0, any entry of this database counts unless its own id is 0.
bool receipt::holdsAnother(const PrintedJournal &journal, const QString &database, int checkId)
{
    const std::optional<PrintedJournal::Entry> entry = journal.read();
    return entry && entry->close.checkId != checkId && PrintedJournal::sameDatabase(entry->database, database);
}

// An empty register number is shown as a fixed placeholder rather than left blank.
QString receipt::recoveryClosedText(const CloseValues &receipt)
{
    return QStringLiteral("Чек № %1 был напечатан на ККМ, но программа завершилась до его закрытия. "
                          "Чек закрыт с номером ККМ %2.")
        .arg(receipt.checkId)
        .arg(receipt.numKKM.isEmpty() ? QStringLiteral("(не прочитан)") : receipt.numKKM);
}

// A row without a print mark, or with this workstation's mark, stays AlreadyClosed; only another
// workstation's mark gives ClosedElsewhere with its name.
ReceiptRecovery::Report receipt::closedReport(fb::Attachment &db, const CloseValues &receipt)
{
    ReceiptRecovery::Report report;
    report.receipt = receipt;
    report.kind = ReceiptRecovery::Report::AlreadyClosed;
    const std::optional<PrintMark> mark = printMarkOf(db, receipt.checkId);
    if (mark && !mark->isOf(thisWorkstation(db.options().database))) {
        report.kind = ReceiptRecovery::Report::ClosedElsewhere;
        report.elsewhere = workstationName(*mark);
    }
    return report;
}

QString receipt::recoveryClosedElsewhereText(const CloseValues &receipt, const QString &workstation)
{
    return QStringLiteral("Печать чека № %1 на этом рабочем месте прервалась, а чек уже закрыт на %2. "
                          "Проверьте документы ККМ: чек мог быть пробит дважды.")
        .arg(receipt.checkId)
        .arg(workstation);
}

// The sum goes through formatMoney, so 12345 kopecks reads "123.45" or "123,45" depending on the
// locale. The last document is mentioned only when it is above 0.
QString receipt::unconfirmedPrintText(const QString &print, const CloseValues &receipt, int lastDocument, const QString &question)
{
    QString text = QStringLiteral("%1 № %2 на сумму %3 была начата, но программа завершилась до подтверждения печати.")
                       .arg(print)
                       .arg(receipt.checkId)
                       .arg(formatMoney(receipt.sum));
    if (lastDocument > 0)
        text += QStringLiteral(" Последний документ ККМ: № %1.").arg(lastDocument);
    return text + QLatin1Char(' ') + question;
}

QString receipt::recoveryQuestionText(const CloseValues &receipt, int lastDocument)
{
    return unconfirmedPrintText(QStringLiteral("Печать чека"), receipt, lastDocument,
                                QStringLiteral("Чек напечатан на ККМ? \"Да\" - закрыть чек, \"Нет\" - чек не напечатан и будет удален."));
}
