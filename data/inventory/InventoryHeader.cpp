/*
 * Reads and writes a stock count's header row and the count sequences using SQL from inventorysql.
 * Each call prepares one statement on the shared attachment and transaction, starting the
 * transaction if it has not begun. Flags go to the database as 1 and 0 and come back true only for
 * 1. unclosedCount and resumeCount combine these calls to find and restart a count whose close did
 * not finish.
 */
#include "data/inventory/InventoryHeader.h"
#include "data/inventory/InventorySql.h"

#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace {

int flag(bool on) { return on ? 1 : 0; }

}

void InventoryHeader::addInv(int countId)
{
    tr_.ensureStarted();
    fb::Statement add(db_, tr_, inventorysql::addHeader());
    add.setParam(QStringLiteral("ID"), countId);
    add.execute();
}

std::optional<InventoryOptions> InventoryHeader::getInvParams(int countId)
{
    tr_.ensureStarted();
    fb::Statement get(db_, tr_, inventorysql::getHeader());
    get.setParam(QStringLiteral("ID"), countId);
    get.execute();
    if (!get.next())
        return std::nullopt;
    InventoryOptions o;
    const int type = get.value(0).toInt();
    // Types 0 to 3 map to SheetSource; anything else, such as 7 or -1, reads as FromFile.
    o.source = type >= 0 && type <= 3 ? SheetSource(type) : SheetSource::FromFile;
    o.zaprosQnt = get.value(1).toInt() == 1;
    o.findPrihod = get.value(2).toInt() == 1;
    o.addIfFind = get.value(3).toInt() == 1;
    o.addFromPrihod = get.value(4).toInt() == 1;
    get.close();
    return o;
}

void InventoryHeader::fillInvParams(int countId, const InventoryOptions &options)
{
    tr_.ensureStarted();
    fb::Statement fill(db_, tr_, inventorysql::fillHeader());
    fill.setParam(QStringLiteral("ID"), countId);
    fill.setParam(QStringLiteral("TYPE_LIST_TOVARS"), int(options.source));
    fill.setParam(QStringLiteral("QNT_TOVARS_ZAPROS"), flag(options.zaprosQnt));
    fill.setParam(QStringLiteral("FIND_PRIHOD"), flag(options.findPrihod));
    fill.setParam(QStringLiteral("ADD_IF_FIND"), flag(options.addIfFind));
    fill.setParam(QStringLiteral("ADD_FROM_PRIHOD"), flag(options.addFromPrihod));
    fill.execute();
}

int InventoryHeader::nextCountId()
{
    tr_.ensureStarted();
    fb::Statement next(db_, tr_, inventorysql::nextCountId());
    return next.executeScalar().toInt();
}

int InventoryHeader::currentCount()
{
    tr_.ensureStarted();
    fb::Statement cur(db_, tr_, inventorysql::currentCount());
    return cur.executeScalar().toInt();
}

void InventoryHeader::setCurrentCount(int countId)
{
    tr_.ensureStarted();
    fb::Statement set(db_, tr_, inventorysql::setCurrentCount());
    set.setParam(QStringLiteral("SET_INV_ID"), countId);
    set.executeScalar();
}

std::optional<InventoryHeader::Unclosed> InventoryHeader::unclosedCount()
{
    // currentCount runs first and starts the transaction, which the find statement below relies
    // on. With a count running or an empty sheet there is nothing to report.
    if (currentCount() != 0 || sheetRowCount() == 0)
        return std::nullopt;
    fb::Statement find(db_, tr_, inventorysql::unclosedCount());
    find.execute();
    std::optional<Unclosed> found;
    // Only the first row is used, for its id and start time.
    if (find.next())
        found = Unclosed{find.value(0).toInt(), find.value(1).toDateTime()};
    find.close();
    return found;
}

bool InventoryHeader::resumeCount(int countId)
{
    tr_.ensureStarted();
    try {
        fb::Statement resume(db_, tr_, inventorysql::resumeCount());
        resume.setParam(QStringLiteral("INV_ID"), countId);
        // Resumed only when the statement answers with the same id; any other value gives false.
        return resume.executeScalar().toInt() == countId;
    } catch (const fb::Error &) {
        // Resumed on another workstation meanwhile.
        if (!db_.isConnected())
            throw;
        return false;
    }
}

int InventoryHeader::sheetRowCount()
{
    tr_.ensureStarted();
    fb::Statement count(db_, tr_, inventorysql::sheetRowCount());
    return count.executeScalar().toInt();
}

void InventoryHeader::fillFromBase()
{
    tr_.ensureStarted();
    fb::Statement fill(db_, tr_, inventorysql::fillFromBase());
    fill.execute();
}
