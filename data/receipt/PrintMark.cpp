/*
 * Reads, sets and clears the print mark of a TBL_CHECK row through Firebird statements. The
 * own-mark condition is built by ownMarkSql and its parameter by bindOwnMarks, and callers must
 * pass both the same OwnMarks value. A mark is set in the caller's transaction before the print
 * and cleared after the close. releaseOwnMarks clears leftovers, and the text functions explain a
 * refused change.
 */
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ComputerName.h"
#include "platform/sys/ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

namespace receipt {

namespace {

// A null PRINT_MARK reads as kind 0.
const char *const kReadMark = "select PRINT_MARK, PRINT_COMPUTER, PRINT_INSTANCE from TBL_CHECK where ID = :ID";

// A sale on this connection's open receipt, a return on a closed one; another
// workstation's mark is never replaced.
const char *const kSetSaleMark = R"(update TBL_CHECK set PRINT_MARK = 1, PRINT_COMPUTER = :COMPUTER,
  PRINT_INSTANCE = :INSTANCE
where ID = :ID and STATE_CHECK = 1 and CONNECTION_ID = current_connection
  and %1)";

// A return mark needs only a closed row (state 3), not this connection.
const char *const kSetReturnMark = R"(update TBL_CHECK set PRINT_MARK = 2, PRINT_COMPUTER = :COMPUTER,
  PRINT_INSTANCE = :INSTANCE
where ID = :ID and STATE_CHECK = 3 and %1)";

// KIND limits the clear to one kind, so clearing a sale mark leaves a return mark alone.
const char *const kClearMark = R"(update TBL_CHECK set PRINT_MARK = null
where ID = :ID and PRINT_MARK = :KIND and %1)";

const char *const kReleaseMarks = R"(update TBL_CHECK set PRINT_MARK = null
where PRINT_MARK = :KIND and %1 and ID not in (%2))";

} // namespace

QString ownMarkSql(OwnMarks whose, const QString &alias)
{
    // With alias "C." this gives "C.PRINT_INSTANCE = :OWN_INSTANCE".
    return whose == OwnMarks::OfInstance ? alias + QStringLiteral("PRINT_INSTANCE = :OWN_INSTANCE") : alias + QStringLiteral("PRINT_COMPUTER = :OWN_COMPUTER");
}

QString notMarkedByOthersSql(OwnMarks whose, const QString &alias)
{
    // With no alias this gives "(PRINT_MARK is null or PRINT_INSTANCE = :OWN_INSTANCE)".
    return QStringLiteral("(%1PRINT_MARK is null or %2)").arg(alias, ownMarkSql(whose, alias));
}

std::pair<QString, QString> ownMarkParam(OwnMarks whose, const Workstation &workstation)
{
    // The name must match the placeholder ownMarkSql wrote for the same `whose`.
    if (whose == OwnMarks::OfInstance)
        return {QStringLiteral("OWN_INSTANCE"), workstation.instance};
    return {QStringLiteral("OWN_COMPUTER"), workstation.computer};
}

void bindOwnMarks(fb::Statement &statement, OwnMarks whose, const Workstation &workstation)
{
    const auto [name, value] = ownMarkParam(whose, workstation);
    statement.setParam(name, value);
}

Workstation thisWorkstation(const QString &databaseName)
{
    QString stem = PrintedJournal::instanceStemFor(databaseName);
    // The pid makes the stem unique to this process, so a restarted instance gets a new digest and
    // cannot claim these marks as its own.
    if (stem.isEmpty()) // no slot: an instance of its own that no start finds again
        stem = sys::programFolder() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    // The instance is the 40-character hex SHA-1 of the stem.
    return {sys::computerName(), QString::fromLatin1(QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1).toHex())};
}

std::optional<PrintMark> printMarkOf(fb::Attachment &db, fb::Transaction &transaction, int checkId)
{
    fb::Statement read(db, transaction, QString::fromUtf8(kReadMark));
    read.setParam(QStringLiteral("ID"), checkId);
    read.execute();
    std::optional<PrintMark> mark;
    if (read.next()) {
        // Any value other than 1 or 2 maps to None; both names are trimmed before isOf compares
        // them.
        const int kind = read.value(0).isNull() ? 0 : read.value(0).toInt();
        mark = PrintMark{kind == 1   ? MarkKind::Sale
                         : kind == 2 ? MarkKind::Return
                                     : MarkKind::None,
                         read.value(1).toString().trimmed(), read.value(2).toString().trimmed()};
    }
    read.close();
    return mark;
}

std::optional<PrintMark> printMarkOf(fb::Attachment &db, int checkId)
{
    fb::Transaction tr(db);
    const std::optional<PrintMark> mark = printMarkOf(db, tr, checkId);
    // Commits its own read-only transaction.
    tr.commit();
    return mark;
}

bool setPrintMark(fb::Attachment &db, fb::Transaction &transaction, int checkId, MarkKind kind, const Workstation &workstation)
{
    // A one-off marker prepares its statement for this call only.
    return PrintMarker(db, transaction, kind).set(checkId, workstation);
}

PrintMarker::PrintMarker(fb::Attachment &db, fb::Transaction &transaction, MarkKind kind)
{
    // For None, mark_ stays empty and set answers false. The set statement also checks that no
    // other instance holds a mark on the row.
    if (kind != MarkKind::None)
        mark_ = std::make_unique<fb::Statement>(
            db, transaction, QString::fromUtf8(kind == MarkKind::Sale ? kSetSaleMark : kSetReturnMark).arg(notMarkedByOthersSql(OwnMarks::OfInstance)));
}

PrintMarker::~PrintMarker() = default;

bool PrintMarker::set(int checkId, const Workstation &workstation)
{
    if (!mark_)
        return false;
    fb::Statement &mark = *mark_;
    mark.setParam(QStringLiteral("COMPUTER"), workstation.computer);
    mark.setParam(QStringLiteral("INSTANCE"), workstation.instance);
    mark.setParam(QStringLiteral("ID"), checkId);
    bindOwnMarks(mark, OwnMarks::OfInstance, workstation);
    mark.execute();
    // Zero rows means the row is missing, in the wrong state, on another connection, or marked by
    // another instance.
    const bool marked = mark.rowsAffected() > 0;
    mark.close();
    return marked;
}

namespace {

void runClear(fb::Attachment &db, fb::Transaction &transaction, int checkId, MarkKind kind, const Workstation &workstation, OwnMarks whose)
{
    // Runs in the caller's transaction, and the caller commits.
    fb::Statement clear(db, transaction, QString::fromUtf8(kClearMark).arg(ownMarkSql(whose)));
    clear.setParam(QStringLiteral("ID"), checkId);
    clear.setParam(QStringLiteral("KIND"), int(kind));
    bindOwnMarks(clear, whose, workstation);
    clear.execute();
    clear.close();
}

} // namespace

void clearPrintMark(fb::Attachment &db, fb::Transaction &transaction, int checkId, MarkKind kind, const Workstation &workstation)
{
    try {
        runClear(db, transaction, checkId, kind, workstation, OwnMarks::OfInstance);
        // Retaining keeps the caller's transaction open for further use.
        transaction.commitRetaining();
    } catch (const fb::Error &) {
        try {
            transaction.rollbackRetaining(); // its lock would hold the clear below
        } catch (const fb::Error &) {}
        // The fallback always uses OfInstance, and its result is dropped.
        clearPrintMark(db, checkId, kind, workstation);
    }
}

bool clearPrintMark(fb::Attachment &db, int checkId, MarkKind kind, const Workstation &workstation, OwnMarks whose)
{
    try {
        fb::Transaction tr(db);
        runClear(db, tr, checkId, kind, workstation, whose);
        tr.commit();
        return true;
    } catch (const fb::Error &) {
        // Any fb::Error is turned into false, and the clear is not committed.
        return false;
    }
}

int releaseOwnMarks(fb::Attachment &db, MarkKind kind, const Workstation &workstation, const QList<int> &keep)
{
    // The leading "0" keeps the list from being empty: keep {12, 40} gives "not in (0, :KEEP0,
    // :KEEP1)", and no keep gives "not in (0)".
    QStringList names{QStringLiteral("0")};
    for (qsizetype i = 0; i < keep.size(); ++i)
        names << QStringLiteral(":KEEP%1").arg(i);
    fb::Transaction tr(db);
    fb::Statement release(db, tr, QString::fromUtf8(kReleaseMarks).arg(ownMarkSql(OwnMarks::OfInstance), names.join(QStringLiteral(", "))));
    release.setParam(QStringLiteral("KIND"), int(kind));
    bindOwnMarks(release, OwnMarks::OfInstance, workstation);
    for (qsizetype i = 0; i < keep.size(); ++i)
        release.setParam(QStringLiteral("KEEP%1").arg(i), keep[i]);
    release.execute();
    // The count is of this instance's marks of `kind` that were cleared.
    const int released = int(release.rowsAffected());
    release.close();
    tr.commit();
    return released;
}

QString workstationName(const PrintMark &mark)
{
    return mark.computer.isEmpty() ? QStringLiteral("другом рабочем месте") : QStringLiteral("рабочем месте «%1»").arg(mark.computer);
}

QString markedReceiptText(int checkId, const PrintMark &mark)
{
    switch (mark.kind) {
    case MarkKind::Sale:
        return QStringLiteral("Чек № %1 печатается на ККМ на %2 и еще не закрыт. "
                              "Взять его в чек или в накладную, удалить или вернуть нельзя: чек закроет это рабочее место.")
            .arg(checkId)
            .arg(workstationName(mark));
    case MarkKind::Return:
        return QStringLiteral("По чеку № %1 печатается возврат на ККМ на %2. "
                              "Вернуть или удалить чек нельзя: возврат завершит это рабочее место.")
            .arg(checkId)
            .arg(workstationName(mark));
    // None leaves the switch and yields an empty text.
    case MarkKind::None: break;
    }
    return {};
}

QString markedElsewhereText(fb::Attachment &db, int checkId)
{
    const std::optional<PrintMark> mark = printMarkOf(db, checkId);
    // Only this instance's own mark is excused, so another instance on the same computer counts as
    // elsewhere. A row found but unmarked gives an empty text through markedReceiptText.
    if (!mark || mark->isOf(thisWorkstation(db.options().database)))
        return {};
    return markedReceiptText(checkId, *mark);
}

QString rowNotChangedText(fb::Attachment &db, int checkId)
{
    const QString marked = markedElsewhereText(db, checkId);
    return marked.isEmpty() ? noRowChangedText(checkId) : marked;
}

}
