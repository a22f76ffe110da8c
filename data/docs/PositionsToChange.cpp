/*
 * Lists the receipt lines that sold goods from one stock document, lets a replacement stock line
 * be chosen for each, then moves those sales to their replacements and deletes the document. fill
 * must come first: it sets the rows, the document ID and the filled flag, which clear resets and
 * deleteDocument relies on. setNewPrihodId edits one row in between. Every statement runs in the
 * shared transaction tr_, which deleteDocument commits retaining.
 */
#include "data/docs/PositionsToChange.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <exception>

void PositionsToChange::fill(int docId)
{
    // The filter CL.ID is not null drops stock lines without sales, so each row is one sold
    // receipt line, ordered by receipt time, then by line ID.
    fb::Statement list(db_, tr_,
                       QStringLiteral("select C.DT_CHECK, C.ID as CHECK_ID, T.TRADE_NAME, F.FABR_NAME, CL.QNT_SALE, CL.PRICE_WITH_DISCOUNT, "
                                      "CL.ID as SALES_ID, CL.PRIHOD_DOC_TOVAR "
                                      "from TBL_PRIHOD_DOC D left join TBL_PRIHOD_DOC_LINES L on L.PRIHOD_DOC_ID = D.ID "
                                      "left join TBL_CHECK_LINES CL on CL.PRIHOD_DOC_TOVAR = L.ID "
                                      "left join TBL_CHECK C on C.ID = CL.CHECK_ID "
                                      "left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID "
                                      "left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID "
                                      "where D.ID = :DOC_ID and CL.ID is not null order by C.DT_CHECK, CL.ID"));
    list.setParam(QStringLiteral("DOC_ID"), docId);
    list.execute();
    QList<PositionToChange> rows;
    while (list.next()) {
        PositionToChange row;
        row.dtCheck = list.value(0).toDateTime();
        row.checkId = list.value(1).toInt();
        row.tradeName = list.value(2).toString();
        row.fabrName = list.value(3).toString();
        // Quantity and price stay QVariant, so a null in the database remains null in the row.
        row.qntSale = list.value(4);
        row.priceWithDiscount = list.value(5);
        row.salesId = list.value(6).toInt();
        row.prihodDocTovar = list.value(7).toInt();
        rows.append(row);
    }
    list.close();
    // The rows are gathered locally and stored only after the read ends, so a failing read leaves
    // the earlier rows, ID and flag in place.
    rows_ = rows;
    docId_ = docId;
    filled_ = true;
}

void PositionsToChange::clear()
{
    rows_.clear();
    docId_ = 0;
    filled_ = false;
}

void PositionsToChange::setNewPrihodId(int row, int stockLineId)
{
    // A row index out of range changes nothing.
    if (row < 0 || row >= rows_.size())
        return;
    PositionToChange &target = rows_[row];
    target.newPrihodId = stockLineId;
    fb::Statement names(db_, tr_,
                        QStringLiteral("select L.TRADE_NAME_ID, L.FABR_NAME_ID, T.TRADE_NAME, F.FABR_NAME from TBL_PRIHOD_DOC_LINES L "
                                       "left join TBL_TRADE_NAME T on T.SERVER_ID = L.TRADE_NAME_ID "
                                       "left join TBL_FABR_NAME F on F.SERVER_ID = L.FABR_NAME_ID where L.ID = :ID"));
    names.setParam(QStringLiteral("ID"), stockLineId);
    names.execute();
    // The names change only when the stock line exists; otherwise the ID is still set and the
    // previous names stay.
    if (names.next()) {
        target.newTradeName = names.value(2).toString();
        target.newFabrName = names.value(3).toString();
    }
    names.close();
}

PositionsToChange::Outcome PositionsToChange::deleteDocument()
{
    if (!filled_)
        return Outcome::NotFilled;
    Outcome outcome = Outcome::Deleted;
    std::exception_ptr failure;
    for (const PositionToChange &row : rows_) {
        // A missing replacement is checked before a self-replacement, so a row list with both
        // gives NoReplacement. With no rows at all, both checks pass and the document is deleted
        // directly.
        if (row.newPrihodId == 0) {
            outcome = Outcome::NoReplacement;
            break;
        }
    }
    if (outcome == Outcome::Deleted) {
        for (const PositionToChange &row : rows_) {
            if (row.newPrihodId == row.prihodDocTovar) {
                outcome = Outcome::SameLine;
                break;
            }
        }
    }
    if (outcome == Outcome::Deleted) {
        // The error is caught rather than left to propagate, so the commit below still runs and
        // keeps the re-pointings already executed.
        try {
            fb::Statement repoint(db_, tr_, QStringLiteral("update TBL_CHECK_LINES set PRIHOD_DOC_TOVAR = :PRIHOD_DOC_TOVAR where ID = :ID"));
            for (const PositionToChange &row : rows_) {
                repoint.setParam(QStringLiteral("ID"), row.salesId);
                repoint.setParam(QStringLiteral("PRIHOD_DOC_TOVAR"), row.newPrihodId);
                repoint.execute();
            }
            fb::Statement remove(db_, tr_, QStringLiteral("delete from TBL_PRIHOD_DOC where ID = :ID"));
            remove.setParam(QStringLiteral("ID"), docId_);
            remove.execute();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The commit also runs for NoReplacement and SameLine, when this method has written nothing.
    tr_.commitRetaining();
    if (failure)
        std::rethrow_exception(failure);
    // The rows are cleared only after a deletion without an error; a thrown error leaves them for
    // another attempt.
    if (outcome == Outcome::Deleted)
        clear();
    return outcome;
}
