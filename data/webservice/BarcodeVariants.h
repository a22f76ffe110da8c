#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The web service's answers about names: variants of a barcode and the name search.
// A failed exchange (no reply, a non-2xx status, the helpers' time-out) gives nothing.
namespace webservice {

struct EanVariant
{
    QString tradeName;
    int tradeNameId = 0;
    QString fabrName;
    int fabrNameId = 0;
};

struct ServerName
{
    int serverId = 0;
    QString name;
};

// EanVariantLine lines: "TRADE_NAME|FABR_NAME|TRADE_NAME_ID|FABR_NAME_ID"; a line counts
// only when both ids are above 0. Names are cut to 500 characters.
QList<EanVariant> parseEanVariants(const QStringList &lines);
// ServerNameLine lines: "id=name"; lines without "=" or with an id of 0 (or no integer)
// are dropped. Names are cut to 250 characters.
QList<ServerName> parseServerNames(const QStringList &lines);

QList<EanVariant> LoadVariantsByBarcode(const QString &ean13);
// The name search for the trimmed text.
QList<ServerName> findServerNames(const QString &searchText);

}
