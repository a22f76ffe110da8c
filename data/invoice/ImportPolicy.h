#pragma once
#include <QDate>
#include <QString>

namespace invoice {

struct InvoiceDocument;
struct ReadResult;

// Where the invoice imports of the two programs differ.
struct ImportPolicy
{
    QString pointCode;            // a file's PointID must equal it exactly
    bool closedPeriodTest = true; // a file dated on or before closedDate is deleted unimported
    QDate closedDate;
    bool onlyLinesWithTradeNameId = false; // lines whose TRADE_NAME_ID is no whole number > 0 are left out
    bool integerIds = false;               // TRADE_NAME_ID and FABR_NAME_ID passed as whole numbers
    bool makerOnlyWithId = false;          // the maker is stored only when its id is a whole number > 0
    bool recount = true;                   // recount after a run that imported something

    // KvironDesk: closed-period test, every line written, recount.
    static ImportPolicy desk(const QString &pointCode, const QDate &closedDate);
    // KvironSync: no closed period, lines with a trade-name id only, no recount.
    static ImportPolicy sync(const QString &pointCode);
};

// The date a document without DATA_DOC, or with an empty one, counts as.
inline const QDate kUndatedInvoice{2001, 1, 1};

// The document is dated on or before the closed date the policy tests: it is deleted unimported.
bool isInClosedPeriod(const InvoiceDocument &document, const ImportPolicy &policy);
// What the status bar says of a document deleted for the closed period: its number,
// date and supplier, and why.
QString closedDeletedText(const InvoiceDocument &document, const ImportPolicy &policy);
// An invoice of the policy's point outside the closed period: its lines are stored.
bool storesLines(const ReadResult &read, const ImportPolicy &policy);

}
