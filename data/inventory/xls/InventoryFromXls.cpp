/*
 * Loads a stock list from the first worksheet of an .xls file onto the inventory sheet.
 * StockListSheet::read finds the header columns and collects names and value texts row by row.
 * LoadInventoryFromXLS sends the trade names to the web service and obtains trade-name and maker
 * ids for every row. Only then does it insert each row with a positive trade-name id through one
 * prepared statement, storing the names locally under their ids.
 */
#include "data/inventory/xls/InventoryFromXls.h"
#include "data/inventory/xls/XlsWorkbook.h"

#include "data/db/IOpeningProgress.h"
#include "data/db/UData.h"
#include "data/inventory/InventorySql.h"
#include "data/webservice/WebServiceRequests.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace xls {
namespace {

// The header search starts at column 50 for the two name columns and at 100 for the value columns,
// scanning leftwards, so headers further right are never found.
constexpr int kNameColumnsFrom = 50;
constexpr int kValueColumnsFrom = 100;

QString cleanName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1Char('`')).replace(QLatin1Char('\''), QLatin1Char('`'));
    // A line break would shift every later name of the posted lists.
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

// The rightmost column from `from` down to 0 whose header cell is exactly `name`.
std::optional<unsigned> findColumn(XlsWorkbook &book, const QString &name, int from)
{
    for (int c = from; c >= 0; --c) {
        if (book.cell(0, unsigned(c)).text == name)
            return unsigned(c);
    }
    return std::nullopt;
}

// Lines of an id reply as integers; nothing when a line is missing or not a number.
std::optional<QList<int>> nameIds(const std::optional<QStringList> &reply, qsizetype count)
{
    // Only the first count lines are read, so extra lines are ignored, while a short reply or one
    // unparsable line rejects the whole list.
    if (!reply || reply->size() < count)
        return std::nullopt;
    QList<int> ids;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        const int id = reply->at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

bool allNamesKnown(const std::optional<QStringList> &reply)
{
    if (!reply || reply->isEmpty())
        return false;
    bool ok = false;
    // The first line is taken as the count of names the service lacks; a missing or non-numeric
    // line counts as not known.
    const int missing = reply->first().trimmed().toInt(&ok);
    return ok && missing == 0;
}

QVariant paramValue(const QString &column, const QHash<QString, QString> &row)
{
    const auto it = row.find(column);
    if (it == row.end())
        return {};
    if (!it->isEmpty())
        return *it;
    // An empty cell: NULL for a number or a date, an empty text otherwise.
    return column == QLatin1String("SERIES_TOVAR") || column == QLatin1String("EAN13") ? QVariant(QString()) : QVariant();
}

}

const QStringList &valueColumns()
{
    static const QStringList names{QStringLiteral("CUR_BALANCE"), QStringLiteral("REAL_BALANCE"), QStringLiteral("PRICE_DISTRIB"),
                                   QStringLiteral("PRICE_ROZN"),  QStringLiteral("SERIES_TOVAR"), QStringLiteral("GDATE"),
                                   QStringLiteral("EAN13")};
    return names;
}

StockListSheet StockListSheet::read(const QString &fileName)
{
    XlsWorkbook book(fileName);
    if (!book.selectSheet(0))
        throw SpreadsheetError(book.error());
    // cell() answers an empty Cell after a read failure, which would look like the end of the
    // list, so each read is followed by this check.
    const auto check = [&book] {
        if (!book.ok())
            throw SpreadsheetError(book.error());
    };
    const std::optional<unsigned> tradeColumn = findColumn(book, QStringLiteral("TRADE_NAME"), kNameColumnsFrom);
    check();
    if (!tradeColumn)
        throw SpreadsheetError(QStringLiteral("В первой строке файла \"%1\" нет заголовка столбца TRADE_NAME.").arg(fileName));
    const std::optional<unsigned> fabrColumn = findColumn(book, QStringLiteral("FABR_NAME"), kNameColumnsFrom);
    QHash<QString, unsigned> valueAt;
    StockListSheet list;
    for (const QString &name : valueColumns()) {
        if (const auto c = findColumn(book, name, kValueColumnsFrom))
            valueAt.insert(name, *c);
    }
    check();
    for (unsigned r = 1;; ++r) {
        const Cell trade = book.cell(r, *tradeColumn);
        check();
        // Rows past the sheet's dimensions read as empty, so the loop also stops at the sheet's
        // end.
        if (trade.text.isEmpty())
            break;
        list.tradeNames.append(cleanName(trade.text));
        // Without a FABR_NAME column an empty name is added, which keeps fabrNames one per row
        // like tradeNames.
        list.fabrNames.append(fabrColumn ? cleanName(book.cell(r, *fabrColumn).text) : QString());
        QHash<QString, QString> row;
        for (auto it = valueAt.cbegin(); it != valueAt.cend(); ++it)
            row.insert(it.key(), book.cell(r, it.value()).text);
        list.values.append(row);
        check();
    }
    return list;
}

bool LoadInventoryFromXLS(fb::Attachment &db, fb::Transaction &trInv, fb::Transaction &tr, const QString &fileName, IOpeningProgress *progress)
{
    const StockListSheet list = StockListSheet::read(fileName);
    const qsizetype n = list.tradeNames.size();
    const QByteArray tradeText = webservice::nameListText(list.tradeNames);
    // All the service calls come before the transactions start, so a false return leaves the
    // database untouched.
    if (!allNamesKnown(webservice::CheckListNames(tradeText)))
        return false;
    const auto tradeIds = nameIds(webservice::GetTradeNameListId(tradeText), n);
    const auto fabrIds = nameIds(webservice::GetFabrNameListId(webservice::nameListText(list.fabrNames)), n);
    if (!tradeIds || !fabrIds)
        return false;

    trInv.ensureStarted();
    tr.ensureStarted();
    fb::Statement addToInv(db, trInv, inventorysql::addToSheet());
    fb::Statement addTradeName(db, tr, QString::fromUtf8(sharedsql::kAddUpdateTradeName));
    fb::Statement addFabrName(db, tr, QString::fromUtf8(sharedsql::kAddUpdateFabrName));
    if (progress)
        progress->startSteps(int(n));
    for (qsizetype i = 0; i < n; ++i) {
        const int tradeId = tradeIds->at(i);
        // A negative maker id is stored as 0, and only ids above 0 get a maker name stored.
        const int fabrId = qMax(0, fabrIds->at(i));
        if (tradeId > 0) {
            // Every value column is set on each row, as null when absent, so no value from the
            // previous row stays bound to the reused statement.
            for (const QString &column : valueColumns())
                addToInv.setParam(column, paramValue(column, list.values[i]));
            addToInv.setParam(QStringLiteral("TRADE_NAME_ID"), tradeId);
            addToInv.setParam(QStringLiteral("FABR_NAME_ID"), fabrId);
            addToInv.setParam(QStringLiteral("FASOVKA"), QVariant());
            addToInv.execute();
            addTradeName.setParam(QStringLiteral("SERVER_ID"), tradeId);
            addTradeName.setParam(QStringLiteral("TRADE_NAME"), list.tradeNames[i]);
            addTradeName.execute();
            // Only tr is committed here; the sheet rows added in trInv are left for the caller to
            // commit.
            tr.commitRetaining();
            if (fabrId > 0) {
                addFabrName.setParam(QStringLiteral("SERVER_ID"), fabrId);
                addFabrName.setParam(QStringLiteral("FABR_NAME"), list.fabrNames[i]);
                addFabrName.execute();
                tr.commitRetaining();
            }
        }
        if (progress) {
            // i + 2 is the spreadsheet's 1-based row: row 1 holds the headers, so list row 0 is
            // row 2. Skipped rows still step the progress.
            progress->showInfo(QStringLiteral("Загрузка строки %1").arg(i + 2));
            progress->step();
        }
    }
    return true;
}

}
