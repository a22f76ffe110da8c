/*
 * Turns the web service's text replies into name records: barcode variants from bar-separated
 * lines and server names from "id=name" lines. The two request functions pass an absent reply on
 * as an empty list, so callers cannot tell a failed exchange from an empty answer.
 */
#include "data/webservice/BarcodeVariants.h"
#include "data/text/TextUtils.h"
#include "data/webservice/WebServiceRequests.h"

namespace webservice {
namespace {

// " 17 " gives 17, and text that is not an integer gives 0, which the callers treat as a line to
// drop.
int idOf(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

}

QList<EanVariant> parseEanVariants(const QStringList &lines)
{
    QList<EanVariant> variants;
    const QString bar = QStringLiteral("|");
    for (const QString &line : lines) {
        EanVariant v;
        v.tradeName = GetDelimitedField(1, line, bar).left(500);
        v.fabrName = GetDelimitedField(2, line, bar).left(500);
        v.tradeNameId = idOf(GetDelimitedField(3, line, bar));
        v.fabrNameId = idOf(GetDelimitedField(4, line, bar));
        if (v.tradeNameId > 0 && v.fabrNameId > 0)
            variants.append(v);
    }
    return variants;
}

QList<ServerName> parseServerNames(const QStringList &lines)
{
    QList<ServerName> names;
    for (const QString &line : lines) {
        // Splitting at the first '=' lets names contain '=': "12=A=B" gives id 12 and name "A=B".
        // Negative ids are kept, since only 0 is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        ServerName n;
        n.serverId = idOf(line.left(eq));
        n.name = line.mid(eq + 1).left(250);
        if (n.serverId != 0)
            names.append(n);
    }
    return names;
}

// No reply gives an empty list.
QList<EanVariant> LoadVariantsByBarcode(const QString &ean13) { return parseEanVariants(GetListByEan13(ean13).value_or(QStringList{})); }

QList<ServerName> findServerNames(const QString &searchText) { return parseServerNames(FindTradeNameList(searchText.trimmed()).value_or(QStringList{})); }

}
