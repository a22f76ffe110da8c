#pragma once
#include "data/net/ExchangeFailure.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// One function per request to the web service. Each answers nothing when the
// exchange failed (no reply, a non-2xx status, a time-out).
namespace webservice {

// Script paths under the service address.
inline constexpr const char *kScriptFolder = "client_scripts/version9/";
inline constexpr const char *kUpdateDescriptorPath = "/downloads/Zizudivezur/ver.ini";
inline constexpr const char *kUpdateArchivePath = "/downloads/Zizudivezur/KvironDesk.zip";

// Name variants by barcode: EanVariantLine lines.
std::optional<QStringList> GetListByEan13(const QString &ean13);
// Name search (the caller trims the text): ServerNameLine lines.
std::optional<QStringList> FindTradeNameList(const QString &searchText);
// MNN of a trade name: the first line is the MNN. `failure` (when given) says
// how an exchange failed.
std::optional<QStringList> GetMnnByTradeName(const QString &tradeName, net::ExchangeFailure *failure = nullptr);
// Reference catalogue: a zip archive holding "etalon_names.xml".
std::optional<QByteArray> LoadEtalonNames();

// Name lists (see nameListText) as the file "names.txt"; reply lines.
std::optional<QStringList> CheckListNames(const QByteArray &tradeNames);
std::optional<QStringList> GetTradeNameListId(const QByteArray &tradeNames);
std::optional<QStringList> GetFabrNameListId(const QByteArray &fabrNames);

// Zipped uploads; true when the exchange completed (the reply is not read).
bool SaveStockList(const QString &compId, const QString &pointId, const QByteArray &zippedStock, net::ExchangeFailure *failure = nullptr);
bool SaveSalesList(const QString &compId, int countSales, QDate day, const QString &pointId, const QByteArray &zippedSales,
                   net::ExchangeFailure *failure = nullptr);

// Self-update: Name=Value lines, and the zip archive holding "KvironDesk.exe".
std::optional<QStringList> getUpdateDescriptor();
std::optional<QByteArray> getUpdateArchive();

// One name per line, each ended by CR LF, in Windows-1251.
QByteArray nameListText(const QStringList &names);

}
