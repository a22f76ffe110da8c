/*
 * Turns one parsed invoice line into the parameter array that storeLines binds, in kLineParams
 * order, and gives the document id that its row and its lines share. Ids are bound as integers or
 * as text according to policy.integerIds. Each catalogue name gets a mode that decides whether the
 * statement touches that name at all.
 */
#include "data/invoice/LineValues.h"
#include "data/invoice/FieldValues.h"
#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceDocument.h"
#include "data/invoice/WrittenNames.h"

#include <cmath>

namespace invoice {
namespace {

using namespace invoicesql;

// A whole number above 0.
bool isPositiveId(const QString &text)
{
    bool ok = false;
    // toInt fails on empty text, fractions and values beyond int, so "", "1.5", "0" and "-3" are
    // all refused, while " 7 " passes after trimming.
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0;
}

QVariant idParam(const QString &text, const ImportPolicy &policy) { return policy.integerIds ? QVariant(integerOf(text)) : textParam(text); }

// The server id, name and mode of one catalogue name, from `mode` on.
void putName(LineValues &values, int mode, const QVariant &serverId, QLatin1StringView nameField, const FieldSet &line, WrittenNames &names)
{
    const QString name = line.text(nameField);
    // Relies on the server id and the name sitting right after their mode in LineParam, for both
    // the trade name and the maker name.
    values[mode + 1] = serverId;
    values[mode + 2] = name.isEmpty() ? QVariant() : QVariant(name);
    // A line without the name never blanks the name the catalogue has.
    values[mode] = !names.write(nameField, serverId.toString(), name) ? 0 : name.isEmpty() ? 2 : 1;
}

}

QVariant documentIdOf(const FieldSet &header) { return textParam(header.text(QLatin1StringView("ID"), QStringLiteral("0"))); }

std::optional<LineValues> lineValues(const FieldSet &line, const QVariant &documentId, const ImportPolicy &policy, WrittenNames &names)
{
    const QString zero = QStringLiteral("0");
    const QString tradeId = line.text(QLatin1StringView("TRADE_NAME_ID"), zero);
    const QString fabrId = line.text(QLatin1StringView("FABR_NAME_ID"), zero);
    // A missing id reads as "0", which isPositiveId refuses, so under this policy a line without a
    // trade id is dropped whole.
    if (policy.onlyLinesWithTradeNameId && !isPositiveId(tradeId))
        return std::nullopt;
    LineValues values;
    putName(values, kTradeMode, idParam(tradeId, policy), QLatin1StringView("TRADE_NAME"), line, names);
    if (!policy.makerOnlyWithId || isPositiveId(fabrId))
        putName(values, kFabrMode, idParam(fabrId, policy), QLatin1StringView("FABR_NAME"), line, names);
    else
        values[kFabrMode] = 0;

    const auto text = [&line](const char *name) { return textParam(line.text(QLatin1StringView(name))); };
    const auto date = [&line](const char *name) { return dateParam(line.text(QLatin1StringView(name))); };
    const auto number = [&line, &zero](const char *name) { return numberOf(line.text(QLatin1StringView(name), zero)); };
    // The free balance follows a changed quantity of a line imported before.
    values[kId] = textParam(line.text(QLatin1StringView("ID"), zero));
    values[kPrihodDocId] = documentId;
    values[kTradeNameId] = idParam(tradeId, policy);
    values[kFabrNameId] = idParam(fabrId, policy);
    values[kQnt] = number("QNT");
    values[kSeriesTovar] = text("SERIES");
    values[kGdate] = date("GDATE");
    values[kPriceDistr] = number("PRICE_DISTR");
    values[kPriceRozn] = number("PRICE_ROZN");
    values[kSertif] = text("SERTIF");
    values[kSertdate] = date("SERTDATE");
    values[kSertorg] = text("SERTORG");
    values[kEan13] = text("EAN13");
    values[kGnvls] = text("GNVLS");
    values[kFasovka] = integerOf(line.text(QLatin1StringView("FASOVKA"), zero));
    // NDS keeps only its whole part, truncated toward zero: 18.9 gives 18.
    values[kNds] = int(std::trunc(number("NDS")));
    values[kNumgtd] = text("NUMGTD");
    return values;
}

}
