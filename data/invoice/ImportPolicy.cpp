/*
 * Builds the two import policies and applies one to an invoice that has been read. It decides
 * whether the invoice's date falls in the closed period, writes the status text for one deleted
 * for that reason, and decides whether its lines are stored. A document with an empty DATA_DOC
 * counts as dated kUndatedInvoice for the closed-period test.
 */
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/FieldValues.h"
#include "data/invoice/InvoiceDocument.h"

namespace invoice {

ImportPolicy ImportPolicy::desk(const QString &pointCode, const QDate &closedDate)
{
    ImportPolicy policy;
    policy.pointCode = pointCode;
    policy.closedDate = closedDate;
    return policy;
}

ImportPolicy ImportPolicy::sync(const QString &pointCode)
{
    ImportPolicy policy;
    policy.pointCode = pointCode;
    policy.closedPeriodTest = false;
    policy.onlyLinesWithTradeNameId = true;
    policy.integerIds = true;
    policy.makerOnlyWithId = true;
    policy.recount = false;
    return policy;
}

namespace {

bool isUndated(const InvoiceDocument &document) { return document.header.text(QStringLiteral("DATA_DOC")).trimmed().isEmpty(); }

QString shownDate(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

}

bool isInClosedPeriod(const InvoiceDocument &document, const ImportPolicy &policy)
{
    // With the test off, or with no valid closed date, no document is ever in the closed period.
    if (!policy.closedPeriodTest || !policy.closedDate.isValid())
        return false;
    // An undated document is deleted when the closed date is kUndatedInvoice or later, and kept
    // when it is earlier.
    if (isUndated(document))
        return policy.closedDate >= kUndatedInvoice;
    // A date the store cannot read either fails the file, which stays.
    const auto dated = dateOf(document.header.text(QStringLiteral("DATA_DOC")));
    // A DATA_DOC that dateOf cannot read is not closed, so the document goes on to the store.
    return dated && policy.closedDate >= *dated;
}

QString closedDeletedText(const InvoiceDocument &document, const ImportPolicy &policy)
{
    const FieldSet &header = document.header;
    // DISTRIB_NUM names the invoice, and NUM_DOC is used only when that is empty.
    QString number = header.text(QStringLiteral("DISTRIB_NUM")).trimmed();
    if (number.isEmpty())
        number = header.text(QStringLiteral("NUM_DOC")).trimmed();
    QString text = number.isEmpty() ? QStringLiteral("Накладная без номера") : QStringLiteral("Накладная № ") + number;
    const bool undated = isUndated(document);
    if (undated)
        text += QStringLiteral(" без даты");
    else if (const auto dated = dateOf(header.text(QStringLiteral("DATA_DOC"))))
        text += QStringLiteral(" от ") + shownDate(*dated);
    const QString supplier = header.text(QStringLiteral("DISTRIB_NAME")).trimmed();
    if (!supplier.isEmpty())
        text += QStringLiteral(" поставщика «%1»").arg(supplier);
    // The undated wording names the date the document was taken to have, so the reader can see why
    // it fell in the closed period.
    text += undated ? QStringLiteral(" удалена без загрузки: без даты она считается от %1, это не позже даты начала работы %2")
                          .arg(shownDate(kUndatedInvoice), shownDate(policy.closedDate))
                    : QStringLiteral(" удалена без загрузки: её дата не позже даты начала работы %1").arg(shownDate(policy.closedDate));
    return text;
}

bool storesLines(const ReadResult &read, const ImportPolicy &policy)
{
    // All three must hold: the read gave an invoice, its PointID equals the point code exactly,
    // and it lies outside the closed period.
    return read.status == ReadResult::Status::Invoice && read.document.pointId == policy.pointCode && !isInClosedPeriod(read.document, policy);
}

}
