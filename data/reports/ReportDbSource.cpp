/*
 * Connects the database layer to the report layer. snapshotRows copies a statement's remaining
 * rows into an in-memory dataset. The opener runs a template's SQL on a fresh read-only connection
 * built from the template's parameters. offerConnectionVariables registers the connection
 * variables and answers them from a callback each time a template asks.
 */
#include "data/reports/ReportDbSource.h"

#include "platform/db/Attachment.h"
#include "platform/db/Client.h"
#include "platform/db/Decimal.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"

namespace {

// Exact decimals become numbers, so reports format and total them as such.
QVariant reportValue(QVariant v)
{
    if (v.metaType() == QMetaType::fromType<fb::Decimal>())
        return v.value<fb::Decimal>().toDouble();
    return v;
}

}

report::DatasetPtr reports::snapshotRows(fb::Statement &select)
{
    if (!select.hasRows())
        select.execute();
    // Field names are read once, before the loop, and fix the column count of every copied row.
    QStringList fields;
    for (int i = 0; i < select.fieldCount(); ++i)
        fields << select.fieldName(i);
    auto rows = std::make_shared<report::MemoryDataset>(fields);
    while (select.next()) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i)
            row << reportValue(select.value(i));
        rows->addRow(std::move(row));
    }
    return rows;
}

report::ConnectionOpener reports::databaseConnectionOpener(const QString &clientLibrary)
{
    // clientLibrary is captured by value, so the opener does not depend on the caller's string.
    return [clientLibrary](const report::ConnectionParams &params, const QString &sql) -> report::DatasetPtr {
        try {
            fb::Attachment db(fb::Client::load(clientLibrary));
            fb::ConnectOptions options;
            options.database = params.database;
            options.user = params.user;
            options.password = params.password;
            options.role = params.role;
            // An empty charset leaves the default of fb::ConnectOptions in place.
            if (!params.charset.isEmpty())
                options.charset = params.charset;
            db.connect(options);
            fb::TransactionOptions readOnly;
            readOnly.readOnly = true;
            fb::Transaction tr(db, readOnly);
            fb::Statement select(db, tr, sql, fb::Statement::Parameters::None);
            report::DatasetPtr rows = reports::snapshotRows(select);
            // The statement is closed and the transaction committed before returning. The
            // attachment ends with this scope, so the rows survive only as the copy.
            select.close();
            tr.commit();
            return rows;
        } catch (const fb::Error &e) {
            // Only fb::Error is translated; other exceptions pass through unchanged.
            throw report::Error(e.message());
        }
    };
}

void reports::offerConnectionVariables(report::Report &Report, std::function<fb::ConnectOptions()> Connection, report::VariableHandler Fallback)
{
    Report.addVariables(ConnectionVariablesCategory, {QStringLiteral("DBName"), QStringLiteral("DBUser"), QStringLiteral("DBPassword"),
                                                      QStringLiteral("DBRole"), QStringLiteral("DBCharset")});
    Report.setSecretVariable(QStringLiteral("DBPassword"));
    Report.setVariableHandler([Connection = std::move(Connection), Fallback = std::move(Fallback)](const QString &name, QVariant &value) {
        // Connection() is called on every lookup, so a template sees the connection as it stands
        // at that moment, not as it was when the handler was set.
        const fb::ConnectOptions o = Connection();
        if (name == QLatin1String("DBName"))
            value = o.database;
        else if (name == QLatin1String("DBUser"))
            value = o.user;
        else if (name == QLatin1String("DBPassword"))
            value = o.password;
        else if (name == QLatin1String("DBRole"))
            value = o.role;
        else if (name == QLatin1String("DBCharset"))
            value = o.charset;
        else
            return Fallback ? Fallback(name, value) : false;
        // True means the name was answered here. Unknown names return the fallback's result, or
        // false when there is no fallback.
        return true;
    });
}
