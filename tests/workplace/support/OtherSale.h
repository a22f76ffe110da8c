#pragma once
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace othersale {

// A receipt of another workstation on its own attachment, committed: one line of
// `qnt` of the stock line at `price`, reserved in an open receipt or sold in a closed
// one (closed now, so after every count saved before).
inline void sell(fb::Attachment &workstation, int receiptId, int stockLine, double qnt, double price, bool closed = true)
{
    fb::Transaction tr(workstation);
    QStringList statements = {QStringLiteral("insert into TBL_CHECK (ID, USER_ID, TYPE_PAY) values (:ID, 1, 1)"),
                              QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC) "
                                             "values (:ID, :LINE, :PRICE, :QNT, 0)")};
    if (closed)
        statements << QStringLiteral("update TBL_CHECK set STATE_CHECK = 3, DT_CHECK = current_timestamp, "
                                     "SUM_CHECK = :PRICE * :QNT where ID = :ID");
    for (const QString &sql : statements) {
        fb::Statement statement(workstation, tr, sql);
        const QVariantMap values = {
            {QStringLiteral("ID"), receiptId}, {QStringLiteral("LINE"), stockLine}, {QStringLiteral("PRICE"), price}, {QStringLiteral("QNT"), qnt}};
        for (auto it = values.begin(); it != values.end(); ++it)
            if (statement.hasParam(it.key()))
                statement.setParam(it.key(), it.value());
        statement.execute();
    }
    tr.commit();
}

}
