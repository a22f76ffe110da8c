/*
 * Keeps the receipt being built at the till. Tag is its TBL_CHECK id, 0 for none. TrCheck is one
 * long-lived transaction that every statement here shares, committed-retaining after each step.
 * SQLCheckLines holds the lines shown through linesModel_. Writes go through writeLines, which
 * turns off the dataset's auto-commit, optionally locks the receipt row, retries concurrent
 * conflicts and commits or rolls back the whole step; nested calls join the step under way. After
 * each read of the lines, SQLCheckLinesAfterOpen recomputes the totals, restores the current line
 * and writes the row's sums when they changed. Errors go to failed, which tells apart a receipt
 * taken elsewhere, a lost connection and other errors.
 */
#include "data/receipt/OpenReceipt.h"

#include "data/receipt/HeldReceipts.h"
#include "data/receipt/PaymentRules.h"
#include "data/receipt/ReceiptDbErrors.h"
#include "data/receipt/RegisterState.h"
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/sys/Money.h"

#include <QHash>
#include <QScopeGuard>

namespace receipt {

namespace {

// Percents are bound as two-place decimals, so a 7.5 % discount goes in as 7.50.
QVariant percentParam(double percent) { return QVariant::fromValue(fb::Decimal::fromDouble(percent, 2)); }

} // namespace

// Every statement is created on TrCheck, so all reads and writes of the open receipt run in that
// one transaction until a hard commit ends it.
OpenReceipt::OpenReceipt(fb::Attachment &db, QObject *parent)
    : QObject(parent), TrCheck(db, fb::TransactionOptions{false, receipterrors::kLockTimeoutSeconds}), SQLCheckLines(db, TrCheck),
      SQLNewCheck(db, TrCheck, QString::fromUtf8(receiptsql::kNewCheck)), SQLAddLine(db, TrCheck, QString::fromUtf8(receiptsql::kAddStockLine)),
      SQLCapLine(db, TrCheck, QString::fromUtf8(receiptsql::kCapLine)), SQLSetCheckParams(db, TrCheck, QString::fromUtf8(receiptsql::kSetCheckParams)),
      SQLCheckData(db, TrCheck, QString::fromUtf8(receiptsql::kCheckData)), SQLGetCheckParams(db, TrCheck, QString::fromUtf8(receiptsql::kGetCheckParams)),
      SQLUpdateCheckData(db, TrCheck, receiptsql::updateCheckData()), SQLListDiscounts(db, TrCheck, QString::fromUtf8(receiptsql::kListDiscounts)),
      SQLSetClient(db, TrCheck, QString::fromUtf8(receiptsql::kSetClient)), SQLFindClient(db, TrCheck, QString::fromUtf8(receiptsql::kFindClient)),
      SQLGetClientData(db, TrCheck, QString::fromUtf8(receiptsql::kGetClientData)), SQLHotKeyHints(db, TrCheck, QString::fromUtf8(receiptsql::kHotKeyHints)),
      db_(db), linesModel_(&SQLCheckLines)
{
    SQLCheckLines.setSelectSql(QString::fromUtf8(receiptsql::kCheckLines));
    SQLCheckLines.setUpdateSql(QString::fromUtf8(receiptsql::kUpdateLine));
    SQLCheckLines.setRefreshSql(QString::fromUtf8(receiptsql::kCheckLine));
    SQLCheckLines.setDeleteSql(QString::fromUtf8(receiptsql::kDeleteLine));
    // Auto-commit stays on outside writeLines, which turns it off only for the length of a step.
    SQLCheckLines.setAutoCommit(true);
    // Grid edits go through lineEdited, which applies the quantity and discount rules instead of
    // writing the cell as typed.
    linesModel_.onEdit = [this](int row, const QString &field, const QVariant &value) { return lineEdited(row, field, value); };
}

OpenReceipt::~OpenReceipt() = default;

// Without a connection, the journal path is built from an empty database name.
PrintedJournal OpenReceipt::journal() const { return PrintedJournal(PrintedJournal::pathFor(db_.isConnected() ? db_.options().database : QString())); }

// ---- reading ----

void OpenReceipt::openForShow()
{
    // The transaction is started before the lines are read, since the line query runs on it.
    TrCheck.ensureStarted();
    openLines();
}

void OpenReceipt::readReceiptRow()
{
    // With no receipt there is no row to read, so only the discount buttons are cleared.
    if (Tag == 0) {
        ResetDiscounts();
        return;
    }
    SQLCheckData.setParam(QStringLiteral("ID"), Tag);
    SQLCheckData.execute();
    if (SQLCheckData.next()) {
        clientName_ = SQLCheckData.value(QStringLiteral("NAME_CLIENT")).toString();
        // The percent keeps its decimals (a rule of 7.5 % stays 7.5 %).
        DiscountPercent = fb::Decimal::fromDouble(SQLCheckData.value(QStringLiteral("PROC_DISCOUNT_CHECK")).toDouble(), 2).toDouble();
    } else {
        // With no row, only the client name is cleared; DiscountPercent keeps its earlier value.
        clientName_.clear();
    }
    SQLCheckData.close();
    emit clientChanged();
    // Committed retaining, so TrCheck stays open for the next statement.
    TrCheck.commitRetaining();
}

QList<QPair<QString, QString>> OpenReceipt::hotKeyHints()
{
    QList<QPair<QString, QString>> hints;
    // The guard closes the cursor even when reading a row throws.
    const auto done = qScopeGuard([this] { SQLHotKeyHints.close(); });
    SQLHotKeyHints.execute();
    while (SQLHotKeyHints.next())
        hints.append({SQLHotKeyHints.value(0).toString(), SQLHotKeyHints.value(1).toString().trimmed()});
    return hints;
}

// ---- the receipt ----

void OpenReceipt::NewReceipt()
{
    // The insert returns the new receipt's id and the percent the database gave it, both read from
    // its first row.
    SQLNewCheck.setParam(QStringLiteral("USER_ID"), userNow().id);
    SQLNewCheck.execute();
    SQLNewCheck.next();
    Tag = SQLNewCheck.value(QStringLiteral("CHECK_ID")).toInt();
    const double percent = SQLNewCheck.value(QStringLiteral("PROC_DISCOUNT_CHECK")).toDouble();
    SQLNewCheck.close();
    TrCheck.commitRetaining();
    // written_ records the row as inserted, with empty totals and a zero percent, so the first
    // writeCheckParams writes only when something differs from that.
    written_ = checkParamsOf(Tag, {}, 0, userNow().id); // as the row was inserted
    // The row's percent as its insert gave it.
    showDiscountButtons(percent);
    resetForNewReceipt();
    showNoLines(); // a new receipt has none
}

void OpenReceipt::resetForNewReceipt()
{
    // Listeners hear of the new receipt before the pressed discount and the percent are cleared.
    emit receiptStarted();
    pressedTag_ = 0;
    emit discountPressed(0);
    DiscountPercent = 0;
}

void OpenReceipt::forgetReceipt()
{
    // Only local state is dropped; the receipt's database row is left as it is.
    Tag = 0;
    written_.reset();
    CurrentLinePos = -1;
    emit forgotten();
}

void OpenReceipt::letGoOfReceipt()
{
    // letGo is emitted while Tag still names the receipt, before it is forgotten.
    emit letGo();
    forgetReceipt();
    ResetDiscounts();
    keepClient(0, {});
}

void OpenReceipt::AddStockLine(int StockLineId, double Quantity)
{
    // A receipt the register has already printed takes no more lines.
    if (refuseFrozen())
        return;
    try {
        // The first line scanned creates the receipt row.
        if (Tag == 0)
            NewReceipt();
        // Work still pending in TrCheck, if the transaction runs, is committed retaining before
        // the line is looked up.
        TrCheck.commitRetainingIfRun();
        // A stock line already on the receipt is increased instead of added twice: 2 packs plus 1
        // scanned become 3, passed through the quantity rule.
        const int row = lineOfStock(StockLineId);
        if (row >= 0) {
            setCurrentLine(row);
            const Qty before = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE")));
            SQLCheckLinesQNT_SALEChange(row, qtyParam(before + qtyOf(Quantity)));
            // With no tag, SetDiscount re-applies the current percent to the lines and reads them
            // again.
            SetDiscount(std::nullopt);
        } else {
            addLine(StockLineId, Quantity); // at the price the stock line has when written
        }
        // The current line is sent through the quantity change again with its own value; when the
        // rule leaves it unchanged, nothing is written.
        const int current = currentLine();
        if (current >= 0)
            SQLCheckLinesQNT_SALEChange(current, SQLCheckLines.value(current, QStringLiteral("QNT_SALE")));
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void OpenReceipt::addLine(int stockLineId, double quantity)
{
    // row is shared with the step, so a retry knows the line was already inserted by the attempt
    // before and does not insert it again.
    int row = -1;
    // One step: the line, the receipt's discount on the lines, the row's totals.
    const auto step = [&] {
        // Every line written is read back as written; of the others only the current
        // one is read again, for its balance: by the statement that adds the line
        // when the discount writes no line after it.
        const int current = currentLine();
        // The added line's statement also returns the current line only on a first attempt, when
        // there is a current line and the discount will rewrite no line; otherwise the current
        // line is refreshed on its own below.
        const bool withAdded = row < 0 && current >= 0 && linesOffPercent(DiscountPercent).isEmpty();
        row = insertLine(row, stockLineId, quantity, withAdded ? current : -1);
        applyDiscountToLines(DiscountPercent);
        if (!withAdded && current >= 0 && current != row)
            SQLCheckLines.refreshRow(current);
        // The lines are not queried again: the dataset already holds what was appended and
        // refreshed, so only the totals and the current line are redone.
        showHeldLines();
    };
    try {
        // ByWrite: writeLines takes no row lock before the step; insertLine locks the receipt only
        // on a retry.
        writeLines(step, ReceiptLock::ByWrite);
    } catch (const NoFreeStock &refusal) {
        emit refused(refusal.message());
        // When the dataset holds only what the failed step appended, one row if a row was added
        // and none otherwise, the remembered current line is dropped.
        if (SQLCheckLines.rowCount() == (row >= 0 ? 1 : 0)) // none but the row rolled back
            CurrentLinePos = -1;
        SetDiscount(std::nullopt); // the lines read again: the row held went with the rollback
    }
}

int OpenReceipt::insertLine(int row, int stockLineId, double quantity, int currentRow)
{
    const Qty requested = qtyOf(quantity);
    if (row < 0) {
        row = appendAddedLine(stockLineId, requested, currentRow);
    } else {
        // On a retry the row already exists in the dataset, so the receipt is locked and the row
        // read again instead of inserted a second time.
        lockOwnReceipt();
        SQLCheckLines.refreshRow(row); // written by the attempt before; its balance read again
    }
    // The row as the database made it, after the reservation: its free balance holds.
    const Qty freeBalance = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE")));
    // A pack size below 1 (a null or 0 FASOVKA) counts as 1 in both the empty quantity and the
    // wanted one.
    const LineQuantity none{0, qMax(1, SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt()), std::nullopt};
    const LineQuantity wanted{requested, none.unitsPerPack, std::nullopt};
    // cappedByStock measures the request against the row's free balance; a second write happens
    // only when the capped packs differ from those requested.
    const LineQuantity capped = cappedByStock(freeBalance, none, wanted, requested);
    if (capped.packs == requested)
        return row;
    // The line to cap is found by receipt and stock line, then read again so the dataset shows the
    // quantity written.
    SQLCapLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(capped.packs));
    SQLCapLine.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLCapLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    SQLCapLine.execute();
    SQLCheckLines.refreshRow(row);
    return row;
}

int OpenReceipt::appendAddedLine(int stockLineId, Qty quantity, int currentRow)
{
    SQLAddLine.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLAddLine.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId);
    SQLAddLine.setParam(QStringLiteral("QNT_SALE"), qtyParam(quantity));
    SQLAddLine.setParam(QStringLiteral("DISCOUNT_PROC"), percentParam(DiscountPercent));
    // With a current line, its id is passed and the statement returns that line as well, so both
    // rows come from one cursor.
    SQLAddLine.setParam(QStringLiteral("CURRENT_LINE_ID"), currentRow >= 0 ? SQLCheckLines.value(currentRow, QStringLiteral("ID")) : QVariant());
    SQLAddLine.execute();
    const auto done = qScopeGuard([this] { SQLAddLine.close(); });
    // The rows wanted read, the cursor is let go without its end.
    const int wanted = currentRow >= 0 ? 2 : 1;
    int row = -1;
    for (int read = 0; read < wanted && SQLAddLine.next(); ++read) {
        // A row with a null ID means nothing was inserted, and it is reported as the receipt being
        // taken elsewhere.
        if (SQLAddLine.value(QStringLiteral("ID")).isNull())
            throw ReceiptTaken(Tag); // nothing written
        // Rows are told apart by stock line: the added one is appended to the dataset, and the
        // other overwrites the current row.
        if (SQLAddLine.value(QStringLiteral("PRIHOD_DOC_TOVAR")).toInt() == stockLineId)
            row = SQLCheckLines.appendRead(SQLAddLine);
        else if (currentRow >= 0)
            SQLCheckLines.assignRead(currentRow, SQLAddLine);
    }
    // When the added line did not come back, rowCount() is returned, an index one past the last
    // row.
    return row >= 0 ? row : SQLCheckLines.rowCount(); // not read back: no row
}

report::DatasetPtr OpenReceipt::linesSnapshot() const
{
    // Every field of every row is copied into an in-memory dataset, so the report reads a fixed
    // picture rather than the live lines.
    auto rows = std::make_shared<report::MemoryDataset>(SQLCheckLines.fieldNames());
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < SQLCheckLines.fieldCount(); ++field)
            values << SQLCheckLines.value(row, field);
        rows->addRow(std::move(values));
    }
    return rows;
}

std::optional<double> OpenReceipt::receiptLineQuantity(int stockLineId) const
{
    const int row = lineOfStock(stockLineId);
    // A stock line not on the receipt gives no quantity rather than 0.
    if (row < 0)
        return std::nullopt;
    return toPacks(qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE"))));
}

void OpenReceipt::deleteReceiptLine(int stockLineId)
{
    const int row = lineOfStock(stockLineId);
    // The row is looked up before refuseFrozen, so a stock line not on the receipt never shows the
    // frozen-receipt message.
    if (row < 0 || refuseFrozen())
        return;
    try {
        writeLines([this, row] {
            SQLCheckLines.deleteRow(row);
            reopenLines(); // the row's totals without the line
        });
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void OpenReceipt::deleteLine(int row)
{
    if (row < 0 || refuseFrozen())
        return;
    try {
        writeLines([this, row] {
            SQLCheckLines.deleteRow(row);
            // The remembered line is dropped before the read, and after the step the first line
            // becomes current.
            CurrentLinePos = -1;
            openLines(); // the row's totals without the line
        });
        // When no line is left, setCurrentLine(0) does nothing.
        setCurrentLine(0);
    } catch (const fb::Error &error) {
        failed(error);
    }
}

void OpenReceipt::deleteAllLines()
{
    if (refuseFrozen())
        return;
    try {
        writeLines([this] {
            // Rows are deleted from the front until none remain, all in one step that commits or
            // rolls back together.
            while (SQLCheckLines.rowCount() > 0)
                SQLCheckLines.deleteRow(0);
        });
    } catch (const fb::Error &error) {
        failed(error);
        return;
    }
    // After the delete, the receipt is forgotten only in memory; its TBL_CHECK row stays.
    Tag = 0;
    ResetDiscounts();
    CurrentLinePos = -1;
    // With Tag now 0, the row's sums are not written after the read, since SQLCheckLinesAfterOpen
    // writes only for a receipt.
    openLines();
    keepClient(0, {});
}

// Callers treat a negative result as the stock line not being on the receipt.
int OpenReceipt::lineOfStock(int stockLineId) const { return SQLCheckLines.find(QStringLiteral("PRIHOD_DOC_TOVAR"), stockLineId); }

// ---- the lines ----

void OpenReceipt::openLines()
{
    SQLCheckLines.setParam(QStringLiteral("CHECK_ID"), Tag);
    SQLCheckLines.open();
    SQLCheckLinesAfterOpen();
}

void OpenReceipt::showNoLines()
{
    SQLCheckLines.setParam(QStringLiteral("CHECK_ID"), Tag);
    // Only the first call, with no fields known yet, runs the query; after that a dataset holding
    // rows is closed and an empty one is left as it is.
    if (SQLCheckLines.fieldCount() == 0)
        SQLCheckLines.open(); // the fields are known from the first read
    else if (SQLCheckLines.rowCount() > 0)
        SQLCheckLines.close();
    SQLCheckLinesAfterOpen();
}

void OpenReceipt::reopenLines()
{
    // The current line's id is saved before the read and sought again in SQLCheckLinesAfterOpen.
    rememberCurrentLine();
    openLines();
}

void OpenReceipt::rememberCurrentLine()
{
    const int row = currentLine();
    // CurrentLinePos holds the line's ID, not its row index, so it still finds the line after a
    // read that moves rows.
    if (row >= 0)
        CurrentLinePos = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
}

void OpenReceipt::showHeldLines()
{
    rememberCurrentLine();
    SQLCheckLinesAfterOpen();
}

int OpenReceipt::currentLine() const
{
    // A cursor row outside the dataset, such as 3 with only 2 lines, counts as no line.
    const int row = cursor_->currentLine();
    return row >= 0 && row < SQLCheckLines.rowCount() ? row : -1;
}

void OpenReceipt::setCurrentLine(int row)
{
    if (row < 0 || row >= SQLCheckLines.rowCount())
        return;
    CurrentLinePos = SQLCheckLines.value(row, QStringLiteral("ID")).toInt();
    cursor_->setCurrentLine(row);
}

void OpenReceipt::SQLCheckLinesAfterOpen()
{
    QList<LineSums> sums;
    // Columns are looked up once by name; each line's amount is computed from kopecks and
    // quantity, once at the full price and once at the discounted price.
    const int quantityField = SQLCheckLines.fieldIndex(QStringLiteral("QNT_SALE"));
    const int priceField = SQLCheckLines.fieldIndex(QStringLiteral("PRICE_SALE"));
    const int discountedField = SQLCheckLines.fieldIndex(QStringLiteral("PRICE_WITH_DISCOUNT"));
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        const Qty quantity = qtyOf(SQLCheckLines.value(row, quantityField));
        sums.append({money::lineAmount(kopecksOf(SQLCheckLines.value(row, priceField)), quantity),
                     money::lineAmount(kopecksOf(SQLCheckLines.value(row, discountedField)), quantity)});
    }
    totals_ = totalsOf(sums);
    // A CurrentLinePos above 0 is a remembered line id. If that line is gone the first line
    // becomes current, and with no lines the cursor is left alone.
    const int back = CurrentLinePos > 0 ? SQLCheckLines.find(QStringLiteral("ID"), CurrentLinePos) : -1;
    if (back >= 0)
        setCurrentLine(back);
    else if (SQLCheckLines.rowCount() > 0)
        setCurrentLine(0);
    emit linesChanged();
    // Only a real receipt row gets its sums written; totalsChanged follows the write.
    if (Tag != 0)
        writeCheckParams();
    emit totalsChanged();
}

void OpenReceipt::writeCheckParams()
{
    const fb::Decimal percent = fb::Decimal::fromDouble(DiscountPercent, 2);
    const CheckParams params = checkParamsOf(Tag, totals_, percent.value, userNow().id);
    // Nothing is written when the computed values equal those last written, for example after a
    // read that changed no line.
    if (written_ == params)
        return;
    SQLSetCheckParams.setParam(QStringLiteral("SUM_CHECK"), moneyParam(params.sum));
    SQLSetCheckParams.setParam(QStringLiteral("POSITIONS_IN_CHECK"), params.positions);
    SQLSetCheckParams.setParam(QStringLiteral("PROC_DISCOUNT_CHECK"), QVariant::fromValue(percent));
    SQLSetCheckParams.setParam(QStringLiteral("SUM_DISCOUNT_CHECK"), moneyParam(params.discount));
    SQLSetCheckParams.setParam(QStringLiteral("USER_ID"), params.userId);
    SQLSetCheckParams.setParam(QStringLiteral("ID"), Tag);
    SQLSetCheckParams.execute();
    // When the update matched no row, written_ is cleared, so the next call writes again instead
    // of skipping.
    const bool own = SQLSetCheckParams.rowsAffected() > 0;
    // Inside a step the commit is left to writeLines, so a rollback there undoes these sums as
    // well.
    if (writeDepth_ == 0)
        TrCheck.commitRetaining(); // else with the step under way
    written_ = own ? std::optional<CheckParams>(params) : std::nullopt;
}

bool OpenReceipt::lineEdited(int row, const QString &field, const QVariant &value)
{
    if (refuseFrozen())
        return false;
    try {
        if (field == QLatin1String("QNT_SALE"))
            return SQLCheckLinesQNT_SALEChange(row, value);
        if (field == QLatin1String("DISCOUNT_PROC")) {
            // The percent is parsed from its text; text that does not parse refuses the edit, and
            // the cell keeps its value.
            const auto percent = fb::Decimal::fromString(value.toString());
            if (!percent)
                return false;
            // The percent is stored with two decimals, the same scale percentParam binds.
            return postLine(row, {{field, QVariant::fromValue(percent->rescaled(2))}});
        }
    } catch (const fb::Error &error) {
        failed(error);
    }
    // Any other field, or an error already passed to failed, refuses the edit.
    return false;
}

bool OpenReceipt::SQLCheckLinesQNT_SALEChange(int row, const QVariant &value)
{
    const auto typed = fb::Decimal::fromString(value.toString());
    if (!typed)
        return false;
    // A null QNT_FASOVKA means the line has no unit count, carried as an empty optional.
    const QVariant units = SQLCheckLines.value(row, QStringLiteral("QNT_FASOVKA"));
    const LineQuantity before{qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE"))), SQLCheckLines.value(row, QStringLiteral("FASOVKA")).toInt(),
                              units.isNull() ? std::nullopt : std::optional<int>(units.toInt())};
    // applyQuantityRule gets the typed value at four decimals and the line's free balance as the
    // screen last read it.
    const auto after = applyQuantityRule(before, typed->rescaled(4).value, qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE"))));
    if (!after)
        return false; // 0 or below: the old quantity stays
    // An unchanged pair of packs and units counts as accepted without any write.
    if (after->packs == before.packs && after->units == before.units)
        return true;
    // The stock line id is read before the write, since the row's values change during it.
    const int stockLineId = SQLCheckLines.value(row, QStringLiteral("PRIHOD_DOC_TOVAR")).toInt();
    setCurrentLine(row);
    try {
        writeLines([&] {
            SQLCheckLines.updateRow(row, quantityChanges(*after));
            // The screen's balance may be old: another till may have reserved meanwhile.
            const LineQuantity capped = locks_.cappedByStock(stockLineId, before, *after, typed->rescaled(4).value);
            // A second update happens only when the database's balance capped the quantity further
            // than the rule did.
            if (capped.packs != after->packs || capped.units != after->units)
                SQLCheckLines.updateRow(row, quantityChanges(capped));
            reopenLines(); // the row's totals with the line
        });
    } catch (const NoFreeStock &refusal) {
        // Refused for lack of stock: the lines are read again, so the grid shows what the database
        // holds.
        emit refused(refusal.message());
        reopenLines();
    }
    // linePosted is emitted after a refusal too, and the edit still counts as taken.
    emit linePosted();
    return true;
}

void OpenReceipt::setPortion(int row, Qty packs)
{
    try {
        // When the rule rejects the portion, the lines are read again so the grid drops the value
        // it showed.
        if (!SQLCheckLinesQNT_SALEChange(row, qtyParam(packs)))
            reopenLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

QVariantMap OpenReceipt::quantityChanges(const LineQuantity &quantity)
{
    QVariantMap changes{{QStringLiteral("QNT_SALE"), qtyParam(quantity.packs)}};
    // Units are written only when the rule gave a unit count; otherwise QNT_FASOVKA keeps its
    // value.
    if (quantity.units)
        changes.insert(QStringLiteral("QNT_FASOVKA"), *quantity.units);
    return changes;
}

bool OpenReceipt::postLine(int row, const QVariantMap &changes)
{
    setCurrentLine(row);
    writeLines([this, row, &changes] {
        SQLCheckLines.updateRow(row, changes);
        reopenLines(); // the row's totals with the line
    });
    emit linePosted();
    return true;
}

void OpenReceipt::writeLines(const std::function<void()> &write, ReceiptLock lock)
{
    if (writeDepth_ > 0) {
        write(); // part of the step under way, which locks and commits
        return;
    }
    // writeDepth_ marks a step under way; the guard lowers it again even when the step throws.
    ++writeDepth_;
    const auto done = qScopeGuard([this] { --writeDepth_; });
    // Auto-commit is off during the step, so the dataset's writes join TrCheck and commit together
    // below; the guard turns it back on at every exit.
    SQLCheckLines.setAutoCommit(false);
    const auto restore = qScopeGuard([this] { SQLCheckLines.setAutoCommit(true); });
    try {
        // retryConcurrent may run the lambda more than once, so every write passed here must
        // tolerate being repeated, as addLine's shared row does.
        receipterrors::retryConcurrent([this, &write, lock] {
            // With ReceiptLock::First, the receipt row is locked before each attempt's writes.
            if (lock == ReceiptLock::First)
                lockOwnReceipt();
            write();
        });
        TrCheck.commitRetaining();
    } catch (const fb::Error &) {
        // written_ is cleared so that the next writeCheckParams writes the sums again.
        written_.reset(); // the totals may have gone with the rollback
        try {
            // rollbackRetaining keeps TrCheck open for the next step.
            TrCheck.rollbackRetaining();
        } catch (const fb::Error &) {
            // the connection is gone, and its work with it
        }
        // The original error goes on to the caller's handler.
        throw;
    }
}

void OpenReceipt::lockOwnReceipt()
{
    // With no receipt there is nothing to lock. Any owner other than Own ends the step with
    // ReceiptTaken, which failed handles as a receipt taken elsewhere.
    if (Tag != 0 && locks_.lockOwnReceipt(Tag) != ReceiptOwner::Own)
        throw ReceiptTaken(Tag);
}

// ---- discounts ----

void OpenReceipt::ResetDiscounts()
{
    discountSpecs_.clear();
    pressedTag_ = 0;
    // discountsChanged(0) tells the screen that no buttons are shown and none is pressed.
    emit discountsChanged(0);
}

void OpenReceipt::BuildDiscountButtons() { showDiscountButtons(rowPercent()); }

std::optional<double> OpenReceipt::rowPercent()
{
    SQLGetCheckParams.setParam(QStringLiteral("ID"), Tag);
    SQLGetCheckParams.execute();
    const bool hasRow = SQLGetCheckParams.next();
    // A missing row gives no percent, which leaves every button unpressed.
    const double percent = hasRow ? SQLGetCheckParams.value(0).toDouble() : 0;
    SQLGetCheckParams.close();
    return hasRow ? std::optional<double>(percent) : std::nullopt;
}

void OpenReceipt::showDiscountButtons(std::optional<double> receiptPercent)
{
    QList<DiscountRule> rules;
    SQLListDiscounts.execute();
    while (SQLListDiscounts.next())
        rules.append(DiscountRule{SQLListDiscounts.value(QStringLiteral("VALUE_DISCOUNT")).toDouble()});
    SQLListDiscounts.close();
    discountSpecs_ = discountButtonsOf(rules);
    pressedTag_ = 0;
    // A button is pressed only when the receipt's percent gives exactly its tag: 7.5 % presses the
    // 750 button, while 7.4 % presses none.
    if (receiptPercent) {
        const int tag = discountTag(*receiptPercent);
        for (const DiscountButtonSpec &spec : discountSpecs_)
            if (spec.tag == tag)
                pressedTag_ = tag;
    }
    emit discountsChanged(pressedTag_);
}

void OpenReceipt::pressDiscountTag(int tag)
{
    // Tag 0 (no discount) is always accepted; any other tag must belong to a button shown, or the
    // call does nothing.
    if (tag != 0) {
        bool found = false;
        for (const DiscountButtonSpec &spec : discountSpecs_)
            found = found || spec.tag == tag;
        if (!found)
            return;
    }
    pressedTag_ = tag;
    emit discountPressed(tag);
}

void OpenReceipt::SetDiscount(std::optional<int> tag)
{
    // The pressed tag is set before the frozen check; on a frozen receipt, pressDiscountTag then
    // presses again the button of the percent the receipt keeps.
    if (tag)
        pressedTag_ = *tag; // the button pressed
    if (tag && refuseFrozen()) {
        pressDiscountTag(discountTag(DiscountPercent));
        return;
    }
    // A tag is in hundredths, so tag 750 applies 7.5 %; without a tag, the receipt's own percent
    // is applied again.
    const double percent = tag ? *tag / 100.0 : DiscountPercent;
    const auto apply = [&] {
        applyDiscountToLines(percent);
        if (tag)
            DiscountPercent = percent;
        reopenLines(); // the row's totals and percent with the lines
    };
    // When every line already has the percent, apply runs outside writeLines, since only the read
    // and the row's sums remain; otherwise the line updates and the read form one step.
    try {
        // A percent no line has yet: one step with the lines'.
        if (linesOffPercent(percent).isEmpty())
            apply();
        else
            writeLines(apply);
    } catch (const fb::Error &error) {
        failed(error);
    }
}

QList<int> OpenReceipt::linesOffPercent(double percent) const
{
    // Percents are compared as two-place decimals, and a line with a null percent always counts as
    // off.
    const fb::Decimal wanted = fb::Decimal::fromDouble(percent, 2);
    const int field = SQLCheckLines.fieldIndex(QStringLiteral("DISCOUNT_PROC"));
    QList<int> rows;
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        const QVariant now = SQLCheckLines.value(row, field);
        if (now.isNull() || !(fb::Decimal::fromDouble(now.toDouble(), 2) == wanted))
            rows << row;
    }
    return rows;
}

void OpenReceipt::applyDiscountToLines(double percent)
{
    // Only lines with another percent are written: a line added leaves the others alone.
    const QList<int> rows = linesOffPercent(percent);
    if (rows.isEmpty())
        return;
    // All differing lines are updated in one step; inside an outer step they join that one.
    writeLines([this, &rows, percent] {
        for (const int row : rows)
            SQLCheckLines.updateRow(row, {{QStringLiteral("DISCOUNT_PROC"), percentParam(percent)}});
    });
}

// ---- client ----

void OpenReceipt::keepClient(int clientId, const QString &name)
{
    // Only memory changes here; storeClient writes the client to the receipt row.
    clientId_ = clientId;
    clientName_ = name;
    emit clientChanged();
}

void OpenReceipt::setClient(int clientId, const QString &name)
{
    if (refuseFrozen())
        return;
    keepClient(clientId, name);
    // Without a receipt row nothing is written.
    if (Tag == 0)
        return;
    try {
        storeClient();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

std::optional<bool> OpenReceipt::findClient(const QString &text)
{
    SQLFindClient.setParam(QStringLiteral("NUM_CARD"), text);
    SQLFindClient.execute();
    const bool found = SQLFindClient.next();
    const int clientId = found ? SQLFindClient.value(QStringLiteral("ID")).toInt() : 0;
    const QString name = found ? SQLFindClient.value(QStringLiteral("NAME_CLIENT")).toString() : QString();
    SQLFindClient.close();
    // Not finding the card is answered before the frozen check, so an unknown card on a printed
    // receipt still gives plain false.
    if (!found)
        return false;
    // nullopt means the client was found but refused, because the receipt is already printed.
    if (refuseFrozen())
        return std::nullopt;
    keepClient(clientId, name);
    if (Tag != 0)
        storeClient();
    return true;
}

void OpenReceipt::storeClient()
{
    SQLSetClient.setParam(QStringLiteral("CLIENT_ID"), clientId_);
    SQLSetClient.setParam(QStringLiteral("ID"), Tag);
    SQLSetClient.execute();
    const bool own = SQLSetClient.rowsAffected() > 0;
    // The commit comes before the ownership check, so nothing is left pending when ReceiptTaken is
    // thrown.
    TrCheck.commitRetaining();
    if (!own)
        throw ReceiptTaken(Tag);
    SQLSetClientAfterExecute();
}

void OpenReceipt::SQLSetClientAfterExecute()
{
    QVariant discount;
    // Client 0 means none: the discount becomes 0 and the buttons follow it.
    if (clientId_ != 0) {
        SQLGetClientData.setParam(QStringLiteral("ID"), clientId_);
        SQLGetClientData.execute();
        if (SQLGetClientData.next())
            discount = SQLGetClientData.value(QStringLiteral("DISCOUNT_PROC"));
        SQLGetClientData.close();
    }
    DiscountPercent = clientDiscountPercent(discount);
    // The client's percent presses its button when there is one, 0 % presses none, and any other
    // percent keeps the button pressed before.
    pressDiscountTag(pressedDiscountTag(discountSpecs_, DiscountPercent, pressedTag_));
    // The resulting percent is then written to every line that differs and the lines are read
    // again.
    SetDiscount(std::nullopt);
}

// ---- payment ----

bool OpenReceipt::SelectTypePay(int payTypeId)
{
    // A printed receipt keeps its payment type, though choosing the same type again is still
    // accepted.
    if (receiptFrozen() && payTypeId != payTypeId_) {
        refuseFrozen();
        return false;
    }
    payTypeId_ = payTypeId;
    emit payTypeChanged();
    return true;
}

ReceiptToPay OpenReceipt::receiptToPay(const QString &cashText)
{
    // Balances come fresh from the database, keyed by stock line; a line missing from that read
    // falls back to the balance shown in the grid.
    QHash<int, QVariant> balances;
    lineBalances_.setParam(QStringLiteral("CHECK_ID"), Tag);
    lineBalances_.execute();
    while (lineBalances_.next())
        balances.insert(lineBalances_.value(0).toInt(), lineBalances_.value(1));
    lineBalances_.close();
    ReceiptToPay receipt;
    receipt.checkId = Tag;
    for (int row = 0; row < SQLCheckLines.rowCount(); ++row) {
        PaymentLine line;
        line.name = SQLCheckLines.value(row, QStringLiteral("TRADE_NAME")).toString();
        line.priceWithDiscount = kopecksOf(SQLCheckLines.value(row, QStringLiteral("PRICE_WITH_DISCOUNT")));
        line.quantity = qtyOf(SQLCheckLines.value(row, QStringLiteral("QNT_SALE")));
        const int stockLineId = SQLCheckLines.value(row, QStringLiteral("PRIHOD_DOC_TOVAR")).toInt();
        line.freeBalance = qtyOf(balances.value(stockLineId, SQLCheckLines.value(row, QStringLiteral("QNT_BALANCE"))));
        line.minimum = qtyOf(SQLCheckLines.value(row, QStringLiteral("MIN_QNT")));
        receipt.lines.append(line);
    }
    receipt.totals = totals_;
    receipt.discountPercent = DiscountPercent;
    receipt.payTypeId = payTypeId_;
    receipt.cashText = cashText;
    receipt.user = userNow();
    return receipt;
}

bool OpenReceipt::pay(const QString &cashText)
{
    // No payment without a receipt row, with no lines, while a long task runs, or while an earlier
    // unconfirmed sale stays unsettled.
    if (Tag == 0 || SQLCheckLines.rowCount() == 0 || LongTaskGuard::isRunning() || !settleRecordedReceipt())
        return false;
    PrintedJournal durable = journal();
    // ReceiptPayment works for this one payment on this object's transaction, printed-receipt
    // memory, journal, closer, locks, snapshots and sale marks.
    ReceiptPayment payment(db_, TrCheck, printed_, durable, closer_, locks_, snapshots_, saleMarks_);
    PaymentResult result;
    try {
        result = payment.pay(receiptToPay(cashText), settingsNow(), registers);
    } catch (const fb::Error &error) {
        failed(error);
        return false;
    }
    // A lost connection ends the payment here only when a handler takes it; otherwise the result
    // carries on like any other.
    if (result.connectionLost && connectionLossTaken) {
        lostConnection(); // the journal keeps the printed sale for the next login
        return false;
    }
    if (result.outcome == PaymentOutcome::Closed) {
        afterClosed();
    } else if (const QString text = paymentResultText(result, Tag); !text.isEmpty()) {
        // A failed close goes to the error box; other outcomes that come with text are shown as
        // refusals.
        if (result.outcome == PaymentOutcome::CloseFailed)
            emit failedWith(text); // the platform's standard error box
        else
            emit refused(text);
    }
    if (result.refusal == PaymentRefusal::ReceiptTaken) {
        receiptTakenElsewhere(false); // told by the payment's result
        return false;
    }
    // Outcomes other than a refusal, and a NotConnected refusal, go on to return true.
    if (result.outcome == PaymentOutcome::Refused && result.refusal != PaymentRefusal::NotConnected)
        return false; // the receipt stays as it was
    // After a close the client is dropped; a printed receipt that has not closed keeps its client.
    if (!receiptFrozen())
        keepClient(0, {});
    return true;
}

void OpenReceipt::afterClosed()
{
    forgetReceipt();
    ResetDiscounts();
    try {
        // A commit-retaining keeps the snapshot the transaction started with, and no
        // record version made since can be collected while it lives: the stock lines
        // sold grow chains that every locked update walks. The closed receipt ends it.
        TrCheck.commit();
        // An empty grid is left for the next receipt.
        showNoLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

// Frozen means the register has printed it: the printed-receipt memory holds a number for Tag.
bool OpenReceipt::receiptFrozen() const { return Tag != 0 && printed_.printedNumber(Tag).has_value(); }

bool OpenReceipt::refuseFrozen()
{
    if (!receiptFrozen())
        return false;
    emit refused(printedReceiptFrozenText(Tag));
    return true;
}

void OpenReceipt::receiptTakenElsewhere(bool tell)
{
    // tell is false when the cashier has already been told.
    if (tell)
        emit refused(receiptTakenText(Tag));
    // receiptTaken carries the id before letGoOfReceipt clears Tag.
    emit receiptTaken(Tag);
    letGoOfReceipt();
    try {
        // Tag is 0 by now, so the grid is emptied.
        openLines();
    } catch (const fb::Error &error) {
        failed(error);
    }
}

bool OpenReceipt::lostConnection()
{
    // The receipt stays with the database; the next login finds it (a printed one
    // through the journal).
    forgetReceipt();
    keepClient(0, {});
    // Without a handler the caller shows the error itself, as failed does with failedWith.
    if (!connectionLossTaken)
        return false;
    emit connectionLost();
    return true;
}

void OpenReceipt::failed(const fb::Error &error)
{
    // ReceiptTaken is an fb::Error raised by this code; it is checked first, so it never shows as
    // a plain error.
    if (dynamic_cast<const ReceiptTaken *>(&error)) {
        receiptTakenElsewhere();
        return;
    }
    if (receipterrors::isConnectionLost(error)) {
        if (!lostConnection())
            emit failedWith(error.message());
        return;
    }
    emit failedWith(error.message());
    try {
        // After an ordinary error the lines are read again, so the grid shows what the database
        // holds after the rollback.
        reopenLines();
    } catch (const fb::Error &again) {
        // A second failure is shown only if it is a lost connection and a handler takes it.
        if (receipterrors::isConnectionLost(again) && connectionLossTaken)
            emit connectionLost();
        // anything else was shown once already
    }
}

// ---- hold, recall, hand-off ----

bool OpenReceipt::hold()
{
    if (refuseFrozen())
        return false;
    try {
        // Tag 0 has no row to hold, so the screen is simply cleared.
        if (Tag > 0) {
            // Pending work is committed first, so the separate hold transaction sees it.
            TrCheck.commitRetaining();
            if (!heldreceipts::holdReceipt(db_, Tag)) {
                holdRefused();
                return false;
            }
        }
        letGoOfReceipt();
        openLines();
    } catch (const fb::Error &error) {
        failed(error);
        return false;
    }
    return true;
}

void OpenReceipt::holdRefused()
{
    // The owner is looked up to tell why the hold changed no row.
    switch (locks_.receiptOwner(Tag)) {
    case ReceiptOwner::Gone:
        // Nothing is lost: the receipt and its lines stay on the screen.
        emit refused(heldreceipts::holdFailedText(Tag));
        break;
    case ReceiptOwner::Own:
        emit refused(receipterrors::concurrentChangeText()); // its row was held elsewhere a moment
        break;
    case ReceiptOwner::Taken: receiptTakenElsewhere(); break;
    }
}

void OpenReceipt::takeRecalledReceipt(int checkId)
{
    // Tag is 0 during the reset and becomes the recalled id only after it.
    Tag = 0;
    CurrentLinePos = -1;
    resetForNewReceipt();
    Tag = checkId;
    written_.reset(); // the row as the held list left it
    TrCheck.ensureStarted();
    TrCheck.commitRetaining(); // the recall is committed on its own transaction
    // The held row keeps its percent: the lines re-read next write their totals with it.
    const std::optional<double> percent = rowPercent();
    if (percent)
        DiscountPercent = fb::Decimal::fromDouble(*percent, 2).toDouble();
    // The recalled percent presses its button when one matches.
    showDiscountButtons(percent);
}

std::optional<int> OpenReceipt::handOff()
{
    if (refuseFrozen())
        return std::nullopt;
    try {
        // Only a receipt taken by another workstation stops the hand-off; a receipt already gone
        // is still handed off by its id.
        if (Tag != 0 && locks_.receiptOwner(Tag) == ReceiptOwner::Taken) {
            receiptTakenElsewhere();
            return std::nullopt;
        }
    } catch (const fb::Error &error) {
        failed(error);
        return std::nullopt;
    }
    // The id is saved before letGoOfReceipt clears Tag.
    const int documentId = Tag;
    letGoOfReceipt();
    try {
        // When it runs, TrCheck is committed outright, not retaining.
        if (TrCheck.isActive())
            TrCheck.commit();
    } catch (const fb::Error &error) {
        failed(error);
        return std::nullopt;
    }
    return documentId;
}

// ---- recovery at login ----

void OpenReceipt::forgetPrintedReceipt()
{
    printed_.forget();
    journal().clear(); // the receipt goes with the connection
}

void OpenReceipt::recoverReceipts()
{
    PrintedJournal durable = journal();
    ::ReceiptRecovery recovery(db_, durable);
    try {
        // closeRecordedReceipt settles a sale left in the journal; each kind of report gets its
        // own message or question.
        const ::ReceiptRecovery::Report report = recovery.closeRecordedReceipt();
        switch (report.kind) {
        case ::ReceiptRecovery::Report::ClosedPrinted: emit recovered(QStringLiteral("Информация"), recoveryClosedText(report.receipt), false); break;
        case ::ReceiptRecovery::Report::Unconfirmed: askUnconfirmedPrint(recovery, report.receipt); break;
        case ::ReceiptRecovery::Report::Failed: emit refused(report.error); break;
        case ::ReceiptRecovery::Report::ClosedElsewhere:
            emit recovered(QStringLiteral("Внимание"), recoveryClosedElsewhereText(report.receipt, report.elsewhere), true);
            break;
        default: break;
        }
        // After any report the printed-receipt memory is cleared and orphaned receipts are
        // deleted.
        printed_.forget();
        recovery.deleteOrphanedReceipts();
    } catch (const fb::Error &error) {
        emit failedWith(error.message());
    }
}

bool OpenReceipt::settleRecordedReceipt()
{
    // A sale left undecided at the start keeps the journal; its question comes again
    // before another payment may take the journal's place.
    if (printed_.hasEntry() || !holdsAnother(journal(), db_.options().database, Tag))
        return true;
    recoverReceipts();
    // False while the journal still holds another receipt, for example when the question about it
    // went unanswered.
    return !holdsAnother(journal(), db_.options().database, Tag);
}

void OpenReceipt::askUnconfirmedPrint(::ReceiptRecovery &recovery, const CloseValues &receipt)
{
    const RegisterState device = readRegisterState(settingsNow(), registers);
    // Without an askPrinted handler the print stays unconfirmed (nullopt) when decideUnconfirmed
    // is called.
    const std::optional<bool> printed = askPrinted ? askPrinted(recoveryQuestionText(receipt, device.lastDocument)) : std::nullopt;
    const ::ReceiptRecovery::Report decided = recovery.decideUnconfirmed(printed, device.numKKM);
    if (decided.kind == ::ReceiptRecovery::Report::Failed)
        emit refused(decided.error);
}

} // namespace receipt
