/*
 * Replaces the local reference catalogue with the web service's copy. The reply is unzipped,
 * etalon_names.xml is parsed into one column map per record, and the records are inserted into
 * TBL_ETALON_NAMES. The parser tracks element depth: depth 1 is the root, depth 2 a record and
 * depth 3 a field, and anything deeper throws. LoadEtalonNames runs the delete, fetch, parse and
 * inserts in one transaction, so a failure at any step also undoes the delete.
 */
#include "data/webservice/EtalonNamesLoad.h"
#include "data/webservice/WebServiceRequests.h"

#include "data/db/IOpeningProgress.h"
#include "data/net/UnzipEntry.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/XmlLimits.h"

#include <QXmlStreamReader>
#include <stdexcept>

namespace etalon {

// Built once. Its order sets both the insert's column list and its placeholders.
const QStringList &columns()
{
    static const QStringList names{QStringLiteral("CODE"),      QStringLiteral("MNN"),          QStringLiteral("ASS_GROUP"),
                                   QStringLiteral("GNVLS"),     QStringLiteral("TRADE_NAME"),   QStringLiteral("TRADE_NAME_ID"),
                                   QStringLiteral("FABR_NAME"), QStringLiteral("FABR_NAME_ID"), QStringLiteral("EAN13")};
    return names;
}

QList<Record> parseEtalonNames(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<Record> records;
    int depth = 0;
    QString column;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (sys::xmlTooDeep(reader, depth))
                break;
            // Each depth-2 element starts an empty record. A field can only be reached at depth 3
            // after such a start, so records.last() always has a record.
            if (depth == 2) {
                records.append(Record{});
            } else if (depth == 3) {
                column = reader.name().toString();
                if (!columns().contains(column))
                    throw std::runtime_error("unknown catalogue column");
                // readFieldText takes the field through its end tag, so the loop never sees that
                // EndElement and depth is lowered by hand below.
                QString text = sys::readFieldText(reader, depth);
                if (reader.hasError())
                    break;
                text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                // A field repeated within one record keeps its last value.
                records.last().insert(column, text);
                --depth;
            } else if (depth > 3) {
                throw std::runtime_error("catalogue nested too deep");
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        throw std::runtime_error(sys::xmlErrorString(reader, xml).toStdString());
    return records;
}

bool LoadEtalonNames(fb::Attachment &db, IOpeningProgress *progress, const std::function<std::optional<QByteArray>()> &fetch)
{
    fb::Transaction tr(db);
    try {
        tr.start();
        // The old rows are deleted inside the transaction, so a rollback restores them.
        fb::Statement empty(db, tr, QStringLiteral("delete from TBL_ETALON_NAMES"));
        empty.execute();
        // A given fetch replaces the web-service request, for example to feed a stored reply.
        const std::optional<QByteArray> reply = fetch ? fetch() : webservice::LoadEtalonNames();
        if (!reply)
            throw std::runtime_error("no reply");
        QByteArray xml;
        if (!UnzipEntry(*reply, xml, QStringLiteral("etalon_names.xml")))
            throw std::runtime_error("no catalogue entry");
        const QList<Record> records = parseEtalonNames(xml);
        if (progress)
            progress->startSteps(int(records.size()));
        // Builds ":CODE, :MNN, ..." in the same order as the column list.
        QStringList placeholders;
        for (const QString &c : columns())
            placeholders.append(':' + c);
        fb::Statement add(
            db, tr,
            QStringLiteral("insert into TBL_ETALON_NAMES (%1) values (%2)").arg(columns().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
        for (const Record &record : records) {
            if (progress)
                progress->step();
            // Every column is set for every record: a missing one is NULL.
            for (const QString &c : columns())
                add.setParam(c, record.contains(c) ? QVariant(record.value(c)) : QVariant());
            add.execute();
        }
        tr.commit();
        return true;
    } catch (...) {
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (...) {}
        return false;
    }
}

}
