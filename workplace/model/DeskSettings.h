#pragma once
#include "data/receipt/ReceiptSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

// The settings of KvironDesk as other screens read them, and the logged-in user.
// The application model holds them; screens take an ISettingsView so that they
// can be tested without it.

// The fourteen rights of a user, in the order of TBL_USERS and CurrentUserRights.
enum class Right {
    EN_CHECK_VIEW,
    EN_CHECK_EDIT,
    EN_PRIHOD_VIEW,
    EN_PRIHOD_EDIT,
    EN_CONFIG_VIEW,
    EN_CONFIG_EDIT,
    EN_RASHOD_VIEW,
    EN_RASHOD_EDIT,
    EN_INVENTAR_VIEW,
    EN_INVENTAR_EDIT,
    EN_NAKLAD_VIEW,
    EN_NAKLAD_EDIT,
    WITH_KKM_PAY,
    WITHOUT_KKM_PAY,
};
inline constexpr int kRightCount = 14;
using RightFlags = std::array<bool, kRightCount>;

inline bool hasRight(const RightFlags &rights, Right right) { return rights[std::size_t(right)]; }

struct CurrentUser
{
    int id = 0; // TBL_USERS.ID, 0 for nobody
    QString name;
    RightFlags rights{};
    bool has(Right right) const { return hasRight(rights, right); }
};

// The register's and the receipt's settings are the ReceiptSettings it derives from
// (handed to the receipt as they are): "Devices_", the organisation of "Params", the
// templates folder and printer of "Obmen_", the itemised receipt and "Check".
struct DeskSettings : ReceiptSettings
{
    DeskSettings()
    {
        useKKM = true;
        timeoutKKM = 50;
    }

    // "DBParams_" + computer name
    QString dbName, dbUser, dbPassword, dbClientLibrary, dbCharset;
    bool backupWithZOtch = true, extendedZOtch = true, printInfoAfterZOtch = true, spisanieAfterZOtch = true;
    // "Internet_" + computer name
    bool useProxy = false;
    QString proxyAddress, proxyPort, proxyUser, proxyPassword;
    // "Obmen_" + computer name
    QString dirImport;
    bool startObmen = false;
    // "Discounts"
    bool gnvlpDiscountEnabled = true;
    int minNacenka = 5;
    // "Params"
    QString pointCode;
    QDate startDataWork;
    int gDateSrokIndex = 5;  // 0: 1 month .. 11: 1 year
    int gDateSelColor = 255; // Windows colour value
    QString formCennik, formEtiketka, formStelag;
    bool previewCenniki = false, previewEtiketki = false, previewStelag = false;
};

class ISettingsView
{
public:
    virtual ~ISettingsView() = default;
    virtual DeskSettings settings() const = 0;
    virtual CurrentUser currentUser() const = 0;
    // "NAME_PAY=ID" lines, one per payment type in id order.
    virtual QStringList payTypeIds() const = 0;
};

// Fixed values (tests of screens).
class FixedSettingsView final : public ISettingsView
{
public:
    DeskSettings values;
    CurrentUser user;
    QStringList payTypes;
    DeskSettings settings() const override { return values; }
    CurrentUser currentUser() const override { return user; }
    QStringList payTypeIds() const override { return payTypes; }
};
