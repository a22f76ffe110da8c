/*
 * Builds each web-service request's address from the script folder and its query pairs, then hands
 * it to one of four transports. These are a line download with the small-request time-out, an
 * archive download capped in time and size, a multipart post of a name list whose reply is split
 * into lines, and a zipped multipart upload whose reply is dropped. Every public function is a
 * single call of one of these, so a failed exchange reaches the caller as std::nullopt or false.
 * nameListText builds the body that the name-list posts send.
 */
#include "data/webservice/WebServiceRequests.h"
#include "data/net/HttpExchange.h"
#include "data/net/HttpHelpers.h"
#include "data/net/WebServiceAddress.h"
#include "data/text/TextUtils.h"
#include "platform/sys/CodePage.h"
#include <utility>

namespace webservice {
namespace {

// Query values arrive already encoded.
using Query = QList<std::pair<QString, QString>>;

QString scriptUrl(const char *script, const Query &query = {})
{
    QString url = net::webServiceUrl(QLatin1String(kScriptFolder) + QLatin1String(script));
    // The first pair gets "?" and each later one "&", so pairs {"a","1"},{"b","2"} give the tail
    // "?a=1&b=2"; values are appended as given, so each caller must encode them first.
    for (qsizetype i = 0; i < query.size(); ++i)
        url += (i == 0 ? QLatin1Char('?') : QLatin1Char('&')) + query[i].first + QLatin1Char('=') + query[i].second;
    return url;
}

// A failed DownloadLines becomes nullopt, with the reason written to `failure` when one is given;
// otherwise the lines it produced are answered.
std::optional<QStringList> getLines(const QString &url, net::ExchangeFailure *failure = nullptr)
{
    QStringList lines;
    if (!DownloadLines(url, lines, net::kSmallRequestTimeout, failure))
        return std::nullopt;
    return lines;
}

std::optional<QByteArray> getArchive(const QString &url) { return net::httpGet(url, net::kArchiveTransferTimeout, net::kArchiveReplyMaxBytes); }

std::optional<QStringList> postNames(const char *script, const QString &field, const QByteArray &names)
{
    QByteArray reply;
    // The names travel as a file part called "names.txt" under the given field, with no other form
    // fields; the reply is split into lines only after a completed exchange.
    if (!PostMultipart(scriptUrl(script), field, QStringLiteral("names.txt"), names, {}, reply, net::kNameListTimeout))
        return std::nullopt;
    return net::splitReplyLines(reply);
}

bool postUpload(const QString &url, const QString &part, const QByteArray &zipped, net::ExchangeFailure *failure)
{
    QByteArray reply;
    // The part name is also the file name of the upload; the reply lands in a local buffer and is
    // dropped, so only the exchange result counts.
    return PostMultipart(url, part, part, zipped, {}, reply, net::kArchiveTransferTimeout, failure);
}

}

std::optional<QStringList> GetListByEan13(const QString &ean13)
{
    // The barcode goes through encodeQueryValue while the name queries below use PercentEncode;
    // keep each value's encoder when changing a query.
    return getLines(scriptUrl("get_list_by_ean13.php", {{"EAN13", text::encodeQueryValue(ean13)}}));
}

std::optional<QStringList> FindTradeNameList(const QString &searchText)
{
    // user_code is a fixed value; only the search text varies.
    return getLines(scriptUrl("find_trade_name_list.php", {{"user_code", "DESK"}, {"trade_name", PercentEncode(searchText)}}));
}

std::optional<QStringList> GetMnnByTradeName(const QString &tradeName, net::ExchangeFailure *failure)
{
    return getLines(scriptUrl("get_mnn_by_tn.php", {{"tn", PercentEncode(tradeName)}}), failure);
}

std::optional<QByteArray> LoadEtalonNames() { return getArchive(scriptUrl("zizudivezur_load_etalon_names.php")); }

std::optional<QStringList> CheckListNames(const QByteArray &tradeNames)
{
    return postNames("check_list_names.php", QStringLiteral("TradeNameList"), tradeNames);
}

std::optional<QStringList> GetTradeNameListId(const QByteArray &tradeNames)
{
    return postNames("get_trade_name_list_id.php", QStringLiteral("TradeNameList"), tradeNames);
}

std::optional<QStringList> GetFabrNameListId(const QByteArray &fabrNames)
{
    return postNames("get_fabr_name_list_id.php", QStringLiteral("FabrNameList"), fabrNames);
}

bool SaveStockList(const QString &compId, const QString &pointId, const QByteArray &zippedStock, net::ExchangeFailure *failure)
{
    // The pairs are appended in this order, so the URL reads CompID, zipped, PointID.
    const QString url =
        scriptUrl("kvd_save_ostatki_list.php", {{"CompID", text::encodeQueryValue(compId)}, {"zipped", "1"}, {"PointID", text::encodeQueryValue(pointId)}});
    return postUpload(url, QStringLiteral("OstatokData"), zippedStock, failure);
}

bool SaveSalesList(const QString &compId, int countSales, QDate day, const QString &pointId, const QByteArray &zippedSales, net::ExchangeFailure *failure)
{
    // count_sales is the plain decimal of countSales and data_sale is the day formatted as
    // yyyy-MM-dd.
    const QString url = scriptUrl("kvd_save_sales_list.php", {{"CompID", text::encodeQueryValue(compId)},
                                                              {"zipped", "1"},
                                                              {"count_sales", QString::number(countSales)},
                                                              {"data_sale", day.toString(QStringLiteral("yyyy-MM-dd"))},
                                                              {"PointID", text::encodeQueryValue(pointId)}});
    return postUpload(url, QStringLiteral("SalesData"), zippedSales, failure);
}

// The update paths begin with "/" and are resolved by webServiceUrl alone, without the script
// folder.
std::optional<QStringList> getUpdateDescriptor() { return getLines(net::webServiceUrl(QLatin1String(kUpdateDescriptorPath))); }

std::optional<QByteArray> getUpdateArchive() { return getArchive(net::webServiceUrl(QLatin1String(kUpdateArchivePath))); }

// Each name is converted to Windows-1251 and followed by CR LF, so names "A" and "B" give
// "A\r\nB\r\n"; an empty list gives an empty array.
QByteArray nameListText(const QStringList &names)
{
    QByteArray text;
    for (const QString &name : names)
        text += sys::toWindows1251(name) + "\r\n";
    return text;
}

}
