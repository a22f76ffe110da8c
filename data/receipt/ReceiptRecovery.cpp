#include "ReceiptRecovery.h"
#include "data/db/OpenFailure.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace {

const char *const kOrphanedReceipts = R"(delete from TBL_CHECK C
where C.STATE_CHECK = 1 and C.ID <> :KEEP_ID and C.CONNECTION_ID < current_connection
  and not exists (select 1 from MON$ATTACHMENTS A where A.MON$ATTACHMENT_ID = C.CONNECTION_ID))";

// The monitoring tables show every user's connections only to these.
const char *const kSeesAllConnections = R"(select iif(current_user = 'SYSDBA' or current_role = 'RDB$ADMIN'
  or current_user = (select first 1 RDB$OWNER_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'RDB$DATABASE'),
  1, 0) from RDB$DATABASE)";

// One database named twice (a local file by two spellings of its path).
bool sameDatabase(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (openfailure::isServerName(a) || openfailure::isServerName(b))
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

ReceiptRecovery::ReceiptRecovery(fb::Attachment &db, PrintedJournal &journal) : db_(db), journal_(journal) {}

std::optional<int> ReceiptRecovery::stateOf(int checkId)
{
    fb::Transaction tr(db_);
    fb::Statement state(db_, tr, QStringLiteral("select STATE_CHECK from TBL_CHECK where ID = :ID"));
    state.setParam(QStringLiteral("ID"), checkId);
    const QVariant value = state.executeScalar();
    state.close();
    tr.commit();
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toInt();
}

ReceiptRecovery::Report ReceiptRecovery::closeWith(const CloseValues &values)
{
    Report report;
    report.receipt = values;
    fb::Transaction tr(db_);
    const CloseResult closed = receipt::closeReceipt(db_, tr, values);
    if (closed.kind == CloseResult::Failed) {
        report.kind = Report::Failed;
        report.error = closed.error;
        return report; // the journal stays for the next start
    }
    tr.commit();
    journal_.clear();
    report.kind = closed.kind == CloseResult::Closed ? Report::ClosedPrinted : Report::AlreadyClosed;
    return report;
}

ReceiptRecovery::Report ReceiptRecovery::closeRecordedReceipt()
{
    Report report;
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry)
        return report;
    if (!sameDatabase(entry->database, db_.options().database))
        return report; // another database's journal: left alone
    report.receipt = entry->close;
    const std::optional<int> state = stateOf(entry->close.checkId);
    if (!state || (*state != 1 && *state != 2)) {
        journal_.clear();
        report.kind = state && *state == 3 ? Report::AlreadyClosed : Report::Nothing;
        return report;
    }
    if (entry->state == PrintedJournal::State::Started) {
        report.kind = Report::Unconfirmed;
        return report;
    }
    return closeWith(entry->close);
}

ReceiptRecovery::Report ReceiptRecovery::decideUnconfirmed(bool printed, const QString &numKKM)
{
    const std::optional<PrintedJournal::Entry> entry = journal_.read();
    if (!entry)
        return {};
    if (!printed) {
        journal_.clear();
        Report report;
        report.receipt = entry->close;
        return report;
    }
    CloseValues values = entry->close;
    values.numKKM = numKKM;
    return closeWith(values);
}

int ReceiptRecovery::deleteOrphanedReceipts()
{
    int keep = 0;
    if (const auto entry = journal_.read(); entry && sameDatabase(entry->database, db_.options().database))
        keep = entry->close.checkId;
    fb::Transaction tr(db_);
    fb::Statement sees(db_, tr, QString::fromUtf8(kSeesAllConnections));
    const bool allVisible = sees.executeScalar().toInt() == 1;
    sees.close();
    if (!allVisible) {
        tr.commit();
        return 0;
    }
    fb::Statement orphaned(db_, tr, QString::fromUtf8(kOrphanedReceipts));
    orphaned.setParam(QStringLiteral("KEEP_ID"), keep);
    orphaned.execute();
    const int deleted = int(orphaned.rowsAffected());
    orphaned.close();
    tr.commit();
    return deleted;
}

QString receipt::recoveryClosedText(const CloseValues &receipt)
{
    return QStringLiteral("Чек № %1 был напечатан на ККМ, но программа завершилась до его закрытия. "
                          "Чек закрыт с номером ККМ %2.")
        .arg(receipt.checkId)
        .arg(receipt.numKKM.isEmpty() ? QStringLiteral("(не прочитан)") : receipt.numKKM);
}

QString receipt::recoveryQuestionText(const CloseValues &receipt, int lastDocument)
{
    QString text = QStringLiteral("Печать чека № %1 на сумму %2 была начата, но программа завершилась "
                                  "до подтверждения печати.")
                       .arg(receipt.checkId)
                       .arg(formatMoney(receipt.sum));
    if (lastDocument > 0)
        text += QStringLiteral(" Последний документ ККМ: № %1.").arg(lastDocument);
    text += QStringLiteral(" Чек напечатан на ККМ? \"Да\" - закрыть чек, \"Нет\" - чек не напечатан и будет удален.");
    return text;
}
