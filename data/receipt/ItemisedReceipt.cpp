/*
 * Fills the itemised-receipt report. itemisedReceiptHeader copies the organisation values out of
 * the settings; the caller fills in the sums, the percent, the receipt number and the user.
 * prepareItemisedReceipt loads the template, binds the line dataset, and installs a handler that
 * answers template variables through itemisedReceiptVariable. The handler's lambda captures the
 * values by copy, so later changes to the caller's struct do not reach the report.
 */
#include "data/receipt/ItemisedReceipt.h"

#include "platform/report/Report.h"

#include <QFileInfo>

ItemisedReceiptValues itemisedReceiptHeader(const ReceiptSettings &settings)
{
    ItemisedReceiptValues values;
    values.nameOrg = settings.nameOrg;
    values.pointAddress = settings.pointAddress;
    values.phoneOrg = settings.phoneOrg;
    values.inn = settings.inn;
    return values;
}

bool itemisedReceiptVariable(const ItemisedReceiptValues &values, const QString &name, QVariant &value)
{
    // Names must match exactly, with case and spaces as written. The percent is formatted with two
    // decimals, so 7.5 reads "7.50", and the receipt number is plain decimal text.
    const std::pair<const char16_t *, QString> texts[] = {
        {u"Наименование организации", values.nameOrg},
        {u"Адрес аптеки", values.pointAddress},
        {u"Телефоны организации", values.phoneOrg},
        {u"ИНН организации", values.inn},
        {u"Сумма наличности", values.cash},
        {u"Сумма скидки", values.discountSum},
        {u"Сумма сдачи", values.change},
        {u"Процент скидки", QString::asprintf("%.2f", values.discountPercent)},
        {u"Номер товарного чека", QString::number(values.checkId)},
        {u"Фармацевт", values.userName},
    };
    for (const auto &[variable, text] : texts) {
        if (name == QStringView(variable)) {
            value = text;
            return true;
        }
    }
    return false;
}

bool prepareItemisedReceipt(report::Report &report, const QString &templatePath, report::DatasetPtr lines, const ItemisedReceiptValues &values,
                            const QString &printerName)
{
    // Cleared first so that a missing template file leaves an empty report, not the previous
    // receipt's.
    report.clear();
    if (QFileInfo::exists(templatePath) && !report.loadFromFile(templatePath))
        return false;
    // Any datasets a loaded template brought along are dropped before the receipt lines are bound
    // under kItemisedReceiptDataset.
    report.clearDatasets();
    report.setDataset(kItemisedReceiptDataset, std::move(lines));
    report.setVariableHandler([values](const QString &name, QVariant &value) { return itemisedReceiptVariable(values, name, value); });
    report.setPrinterName(printerName);
    return true;
}
