#pragma once
#include "data/receipt/ReceiptSettings.h"
#include "platform/report/Dataset.h"

#include <QString>
#include <QVariant>

namespace report {
class Report;
}

// The itemised receipt "Товары в чеке": the open receipt's lines and the values
// the template asks for by name.
struct ItemisedReceiptValues
{
    QString nameOrg;            // "Наименование организации"
    QString pointAddress;       // "Адрес аптеки"
    QString phoneOrg;           // "Телефоны организации"
    QString inn;                // "ИНН организации"
    QString cash;               // "Сумма наличности": the cash field's text
    QString discountSum;        // "Сумма скидки"
    QString change;             // "Сумма сдачи"
    double discountPercent = 0; // "Процент скидки", "%.2f"
    int checkId = 0;            // "Номер товарного чека"
    QString userName;           // "Фармацевт"
};

// The organisation's values of the settings; the rest left to the caller.
ItemisedReceiptValues itemisedReceiptHeader(const ReceiptSettings &settings);

inline const QString kItemisedReceiptDataset = QStringLiteral("Товары в чеке");

// The value of one variable; false for a name the receipt does not answer.
bool itemisedReceiptVariable(const ItemisedReceiptValues &values, const QString &name, QVariant &value);

// Loads the template (a missing file leaves the report empty), gives it the
// lines and the variables and sets its printer. False when the file is there
// but cannot be loaded: the report's lastError() says why.
bool prepareItemisedReceipt(report::Report &report, const QString &templatePath, report::DatasetPtr lines, const ItemisedReceiptValues &values,
                            const QString &printerName);
