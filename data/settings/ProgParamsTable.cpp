#include "data/settings/ProgParamsTable.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

ProgParamsTable::ProgParamsTable(fb::Attachment &db, fb::Transaction &tr)
    : db_(db), tr_(tr),
      SQLGetParams(db, tr,
                   QStringLiteral("select VALUE_PARAM from TBL_PROG_PARAMS"
                                  " where ITEM_NAME = :ITEM_NAME and PARAM_NAME = :PARAM_NAME")),
      SQLSAvePArams(db, tr,
                    QStringLiteral("update or insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM)"
                                   " values (:ITEM_NAME, :PARAM_NAME, :VALUE_PARAM) matching (ITEM_NAME, PARAM_NAME)"))
{
}

bool ProgParamsTable::connected() const { return db_.isConnected(); }

std::optional<ISettingsTable::Row> ProgParamsTable::read(const QString &section, const QString &key)
{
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
    tr_.commitRetaining();
}
