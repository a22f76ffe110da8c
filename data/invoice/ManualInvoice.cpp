/*
 * Reads a hand-typed incoming document and stores it in the database. parseManualInvoice decodes a
 * "|"-separated Windows-1251 text, skips its header line and blank lines, and returns checked
 * lines that keep their 1-based line numbers. storeManualInvoice then writes inside one
 * transaction. It writes the document row under a free id, and for each line it finds or creates
 * the trade name before inserting the stock line. Both functions report failure as
 * ManualInvoiceError carrying the line at fault, or 0 for the document itself.
 */
#include "data/invoice/ManualInvoice.h"
#include "data/text/TextUtils.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/sys/CodePage.h"

#include <QRegularExpression>

namespace invoice {
namespace {

// Each call steps the generator down by one, so every pass of the id loop in storeManualInvoice
// sees a new, lower id.
const char *const kNextDocumentId = "select gen_id(GEN_TBL_PRIHOD_DOC_ID, -1) from RDB$DATABASE";
const char *const kDocumentExists = "select count(*) from TBL_PRIHOD_DOC where ID = :ID";
// DATA_DOC is taken from the server's current_date and DISTRIB_DATA_DOC is left null.
const char *const kAddNaklad = "insert into TBL_PRIHOD_DOC (ID, NUM_DOC, DATA_DOC, DISTRIB_NAME, DISTRIB_NUM_DOC, DISTRIB_DATA_DOC)\n"
                               "  values (:ID, :NUM_DOC, current_date, :DISTRIB_NAME, :DISTRIB_NUM_DOC, null)";
// The first name in ID order whose trimmed text matches without regard to case.
const char *const kFindTovar = "select first 1 SERVER_ID from TBL_TRADE_NAME\n"
                               " where upper(trim(TRADE_NAME)) = upper(trim(cast(:TRADE_NAME as varchar(250))))\n"
                               " order by ID";
// Trade name ids step upward, unlike document and line ids.
const char *const kNextTradeNameId = "select gen_id(GEN_TBL_TRADE_NAME_ID, 1) from RDB$DATABASE";
// The cast types the parameter so it can be negated; with ID 57 the row gets SERVER_ID -57, the
// same value storeManualInvoice binds as the line's TRADE_NAME_ID.
const char *const kAddTovar = "insert into TBL_TRADE_NAME (ID, SERVER_ID, TRADE_NAME) values (:ID, -cast(:ID as integer), :TRADE_NAME)";
// Every line takes its own id from the lines generator stepped by -1, and FASOVKA is always 1.
const char *const kAddLineNaklad = "insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, QNT, PRICE_DISTR, FASOVKA)\n"
                                   "  values (gen_id(GEN_TBL_PRIHOD_DOC_LINES_ID, -1), :PRIHOD_DOC_ID, :TRADE_NAME_ID, :QNT, :PRICE_DISTR, 1)";

// Nothing is returned for text that toInt rejects, which includes empty text, a fraction such as
// "2.5" and a value that overflows int.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Either separator; an empty field is 0.
std::optional<double> price(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The callers number fields from 1: field 1 is the trade name, 2 the quantity, 3 the price.
QString field(int n, const QString &line) { return GetDelimitedField(n, line, QStringLiteral("|")); }

}

// The text is kept twice: as a std::string for what() and as a QString for message().
ManualInvoiceError::ManualInvoiceError(int lineNumber, const QString &message)
    : std::runtime_error(message.toStdString()), lineNumber_(lineNumber), message_(message)
{}

QList<ManualLine> parseManualInvoice(const QByteArray &bytes)
{
    // "\r\n" is tried first so a CR LF counts as one break; if "\r" came first, each CR LF would
    // add an empty entry and shift every later line number.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList texts = sys::fromWindows1251(bytes).split(lineBreak);
    QList<ManualLine> lines;
    // Index 0 is the header line and is never parsed.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        const QString &text = texts[i];
        if (text.trimmed().isEmpty())
            continue;
        const int number = int(i + 1);
        const auto qnt = wholeNumber(field(2, text));
        const auto cost = price(field(3, text));
        // A negative quantity or price is rejected with the same message as text that is not a
        // number.
        if (!qnt || *qnt < 0)
            throw ManualInvoiceError(number, QStringLiteral("Строка %1: количество \"%2\" не является целым числом").arg(number).arg(field(2, text)));
        if (!cost || *cost < 0)
            throw ManualInvoiceError(number, QStringLiteral("Строка %1: цена \"%2\" не является числом").arg(number).arg(field(3, text)));
        lines.append({number, field(1, text), *qnt, *cost});
    }
    return lines;
}

int storeManualInvoice(fb::Attachment &db, const QString &numDoc, const QString &distribName, const QList<ManualLine> &lines)
{
    fb::Transaction tr(db);
    // This value tells the catch block which stage failed; it is updated before each line's
    // statements run.
    int lineNumber = 0; // 0: the document itself
    try {
        tr.start();
        fb::Statement nextId(db, tr, QString::fromUtf8(kNextDocumentId));
        fb::Statement exists(db, tr, QString::fromUtf8(kDocumentExists));
        int documentId = 0;
        // The loop keeps drawing ids until one has no document row. For example, if the generator
        // yields -5 and document -5 exists, the next pass tries -6.
        do {
            documentId = nextId.executeScalar().toInt();
            // Each statement is closed after its single value is read, before it is run again with
            // new parameters.
            nextId.close();
            exists.setParam(QStringLiteral("ID"), documentId);
            const bool taken = exists.executeScalar().toInt() > 0;
            exists.close();
            if (!taken)
                break;
        } while (true);

        fb::Statement addNaklad(db, tr, QString::fromUtf8(kAddNaklad));
        addNaklad.setParam(QStringLiteral("ID"), documentId);
        // The document's own number is its id as text; the supplier's number goes to
        // DISTRIB_NUM_DOC.
        addNaklad.setParam(QStringLiteral("NUM_DOC"), QString::number(documentId));
        addNaklad.setParam(QStringLiteral("DISTRIB_NAME"), distribName);
        addNaklad.setParam(QStringLiteral("DISTRIB_NUM_DOC"), numDoc);
        addNaklad.execute();

        // These statements are prepared once and reused for every line.
        fb::Statement findTovar(db, tr, QString::fromUtf8(kFindTovar));
        fb::Statement nextTradeNameId(db, tr, QString::fromUtf8(kNextTradeNameId));
        fb::Statement addTovar(db, tr, QString::fromUtf8(kAddTovar));
        fb::Statement addLine(db, tr, QString::fromUtf8(kAddLineNaklad));
        for (const ManualLine &line : lines) {
            lineNumber = line.lineNumber;
            findTovar.setParam(QStringLiteral("TRADE_NAME"), line.tradeName);
            findTovar.execute();
            const bool found = findTovar.next();
            QVariant serverId = found ? findTovar.value(0) : QVariant();
            findTovar.close();
            // A name repeated later in the same file is found by findTovar on its second
            // occurrence, because the new row is visible inside this transaction, so it is created
            // only once.
            if (!found) {
                const int id = nextTradeNameId.executeScalar().toInt();
                nextTradeNameId.close();
                addTovar.setParam(QStringLiteral("ID"), id);
                addTovar.setParam(QStringLiteral("TRADE_NAME"), line.tradeName);
                addTovar.execute();
                serverId = -id;
            }
            addLine.setParam(QStringLiteral("PRIHOD_DOC_ID"), documentId);
            // Lines refer to the catalogue's SERVER_ID, not its ID; for a new name this is -id.
            addLine.setParam(QStringLiteral("TRADE_NAME_ID"), serverId);
            addLine.setParam(QStringLiteral("QNT"), line.qnt);
            addLine.setParam(QStringLiteral("PRICE_DISTR"), line.price);
            addLine.execute();
        }
        // Nothing is committed until every line has been written, so any failure leaves no part of
        // the file stored.
        tr.commit();
        return documentId;
    } catch (const fb::Error &error) {
        // The error may come from tr.start itself, and in that case there is no active transaction
        // to roll back.
        if (tr.isActive())
            tr.rollback();
        throw ManualInvoiceError(lineNumber, lineNumber == 0 ? error.message() : QStringLiteral("Строка %1: %2").arg(lineNumber).arg(error.message()));
    }
}

}
