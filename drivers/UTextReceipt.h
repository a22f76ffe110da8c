#pragma once
// Receipts printed as text lines by drivers without fiscal registration.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TKPObject;

struct TextLine
{
    QString text;
    qint16 align = 0; // 0 left, 1 right, 2 centre
    bool wide = false;
};

struct TextReceiptItems
{
    const QStringList &names;
    const QList<double> &prices;
    const QList<double> &quantities;
};

namespace kkm {

// Each item's name (left) and its amount line (right).
QList<TextLine> itemLines(const TextReceiptItems &items);
// "Итого: " and the sum of the items' amounts, wide.
TextLine totalLine(const TextReceiptItems &items);

// Organisation, taxpayer number and address centred (the first wide), then
// the centred title "Чек продажи <number> от <now>".
QList<TextLine> saleHeaderLines(const QString &orgName, const QString &inn, const QString &address, const QString &checkNumber);

// Prints every line through the driver; the code of the first that failed, else 0.
// firstFailure, when given, hears that code right after the line failed.
int printTextLines(TKPObject &driver, const QList<TextLine> &lines, const std::function<void(int)> &firstFailure = {});

}
