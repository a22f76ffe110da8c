#pragma once
#include <QString>
#include <iterator>

// Statements of the invoice imports.
namespace invoicesql {

// The document, matched on its ID.
extern const char *const kAddNaklad;

// The parameters of one line in storeLines, in the order they are declared.
inline constexpr const char *kLineParams[] = {"TRADE_MODE",    "TRADE_SERVER_ID", "TRADE_NAME",   "FABR_MODE", "FABR_SERVER_ID", "FABR_NAME", "ID",
                                              "PRIHOD_DOC_ID", "TRADE_NAME_ID",   "FABR_NAME_ID", "QNT",       "SERIES_TOVAR",   "GDATE",     "PRICE_DISTR",
                                              "PRICE_ROZN",    "SERTIF",          "SERTDATE",     "SERTORG",   "EAN13",          "GNVLS",     "FASOVKA",
                                              "NDS",           "NUMGTD"};
inline constexpr int kLineParamCount = int(std::size(kLineParams));
// Their places in that order.
enum LineParam {
    kTradeMode,
    kTradeServerId,
    kTradeName,
    kFabrMode,
    kFabrServerId,
    kFabrName,
    kId,
    kPrihodDocId,
    kTradeNameId,
    kFabrNameId,
    kQnt,
    kSeriesTovar,
    kGdate,
    kPriceDistr,
    kPriceRozn,
    kSertif,
    kSertdate,
    kSertorg,
    kEan13,
    kGnvls,
    kFasovka,
    kNds,
    kNumgtd
};
static_assert(kNumgtd + 1 == kLineParamCount);

// `count` lines of a file in one call, one after another as if each were a call of its
// own. Each line: its two catalogue names (TRADE_MODE and FABR_MODE: 0 leaves the name
// alone, 1 writes it under its server id, 2 adds the id alone when no row has it, so a
// line without the name never blanks one), the free balance moved by the change of an
// existing line's QNT, and the stock line matched on its ID. The parameters of line
// `slot` are named by lineParam; a single line's carry the bare names.
QString storeLines(int count);
QString lineParam(int count, int slot, const char *name);

}
