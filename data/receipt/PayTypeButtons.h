#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The payment-type band of the receipt: four type buttons and "Без ККМ".
inline constexpr int kCashPayTypeId = 1;
inline constexpr int kTypeButtonWidth = 55;
inline constexpr int kNoKKMButtonWidth = 70;

struct PayTypeButtonSpec
{
    bool visible = false;
    QString caption;
    std::optional<int> tag; // set only for a visible button
};

struct PayTypeMenuItem
{
    QString caption;
    int id = 0;
};

struct PayTypeBand
{
    std::array<PayTypeButtonSpec, 4> buttons;
    bool noKKMVisible = false;
    int panelWidth = 2;
    QList<PayTypeMenuItem> menu;
};

namespace receipt {

// From the four payment-type names of the settings ("" for none), the user's
// WITH_KKM_PAY and WITHOUT_KKM_PAY rights and the "NAME_PAY=ID" lines.
PayTypeBand buildPayTypeBand(const std::array<QString, 4> &names, bool withKKMPay, bool withoutKKMPay, const QStringList &payTypeIds);

// The id of a payment-type name in the "NAME_PAY=ID" lines; 0 when missing.
int payTypeId(const QStringList &payTypeIds, const QString &name);

}
