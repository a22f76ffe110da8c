/*
 * Reads and writes TBL_PROG_PARAMS rows through two prepared statements on the shared transaction.
 * While a Snapshot lives, reads are answered from a hash of every row, loaded at the first read
 * and keyed the way the engine compares section and key. Writes update that hash as well, and the
 * hash is dropped when the last Snapshot ends.
 */
#include "data/settings/ProgParamsTable.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

ProgParamsTable::ProgParamsTable(fb::Attachment &db, fb::Transaction &tr)
    : db_(db), tr_(tr), SQLGetParams(db, tr,
                                     QStringLiteral("select VALUE_PARAM from TBL_PROG_PARAMS"
                                                    " where ITEM_NAME = :ITEM_NAME and PARAM_NAME = :PARAM_NAME")),
      SQLSAvePArams(db, tr,
                    QStringLiteral("update or insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM)"
                                   " values (:ITEM_NAME, :PARAM_NAME, :VALUE_PARAM) matching (ITEM_NAME, PARAM_NAME)"))
{}

bool ProgParamsTable::connected() const { return db_.isConnected(); }

QString ProgParamsTable::rowKey(const QString &section, const QString &key)
{
    // The engine's comparison ignores trailing blanks.
    const auto trimmed = [](QString text) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    };
    // The zero character separates the parts, so section "ab" with key "c" never meets "a" with
    // "bc"; "Main " and "Main" give one key.
    return trimmed(section) + QChar(0) + trimmed(key);
}

ProgParamsTable::Rows ProgParamsTable::readAll()
{
    fb::Statement all(db_, tr_,
                      QStringLiteral("select ITEM_NAME, PARAM_NAME, VALUE_PARAM from TBL_PROG_PARAMS"
                                     " where ITEM_NAME is not null and PARAM_NAME is not null"));
    all.execute();
    Rows rows;
    while (all.next()) {
        const QVariant value = all.value(2);
        // A NULL VALUE_PARAM gives a row without a value, unlike a missing row.
        rows.insert(rowKey(all.value(0).toString(), all.value(1).toString()), Row{value.isNull() ? std::nullopt : std::optional<QString>(value.toString())});
    }
    all.close();
    return rows;
}

std::optional<ISettingsTable::Row> ProgParamsTable::read(const QString &section, const QString &key)
{
    if (snapshots_ > 0) {
        if (!rows_)
            rows_ = readAll();
        const auto found = rows_->constFind(rowKey(section, key));
        return found == rows_->cend() ? std::nullopt : std::optional<Row>(*found);
    }
    SQLGetParams.setParam(QStringLiteral("ITEM_NAME"), section);
    SQLGetParams.setParam(QStringLiteral("PARAM_NAME"), key);
    SQLGetParams.execute();
    std::optional<Row> row;
    if (SQLGetParams.next()) {
        const QVariant value = SQLGetParams.value(0);
        row = Row{value.isNull() ? std::nullopt : std::optional<QString>(value.toString())};
    }
    SQLGetParams.close();
    return row;
}

void ProgParamsTable::write(const QString &section, const QString &key, const QString &value)
{
    SQLSAvePArams.setParam(QStringLiteral("ITEM_NAME"), section);
    SQLSAvePArams.setParam(QStringLiteral("PARAM_NAME"), key);
    SQLSAvePArams.setParam(QStringLiteral("VALUE_PARAM"), value);
    SQLSAvePArams.execute();
    // Commit retaining keeps the transaction, and with it the prepared statements, usable for the
    // next call.
    tr_.commitRetaining();
    // Keeps the snapshot's rows in step, so a later read during the same load sees this write.
    if (rows_)
        rows_->insert(rowKey(section, key), Row{value});
}
