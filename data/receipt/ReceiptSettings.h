#pragma once
#include "data/receipt/RegisterSettings.h"

#include <QString>
#include <QStringList>
#include <array>

// What the receipt screen reads of the settings form when it is shown and at payment.
struct ReceiptSettings : RegisterSettings
{
    QString phoneOrg; // edtPhoneOrg
    // The itemised receipt: templates folder, file name, printer, preview.
    QString dirForms, formTorgCheck, printerName;
    bool previewTovCheck = false;
    std::array<QString, 4> payTypes; // cbPayType1..4
};

// The logged-in user as the receipt screen needs it.
struct ReceiptUser
{
    int id = 0;                 // CurrentUserId
    QString name;               // CurrentUserName
    bool enNakladEdit = false;  // EN_NAKLAD_EDIT
    bool withKKMPay = false;    // WITH_KKM_PAY
    bool withoutKKMPay = false; // WITHOUT_KKM_PAY
};
