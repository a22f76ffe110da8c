#pragma once
#include "workplace/config/DeskSettings.h"
#include "data/net/ProxySettings.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class ColorSwatch;
class SettingsStore;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TFileNameEdit;
class TUsersEditor;
namespace fb {
class Attachment;
class Dataset;
class DatasetModel;
class Transaction;
}
namespace grid {
class DataGrid;
}

namespace configsettings {
struct Setting;
}

// KvironDesk's settings form: its controls are the live settings of the program;
// it also holds the logged-in user's identity and rights.
// Key of the file printer's output folder in the section "Params".
inline constexpr const char *kFilePrinterFolderKey = "Папка файлового принтера";

class TfrmConfig final : public QWidget, public ISettingsView, public net::IProxySettings
{
    Q_OBJECT
public:
    // Where the form reads the database: the schema version and the payment types.
    struct DataSources
    {
        std::function<int()> schemaVersion;
        std::function<QStringList()> payTypeNames;   // SQLListTypes: NAME_PAY by ID
    };

    // FormCreate: loads the five connection settings, PayTypeIds empty.
    TfrmConfig(SettingsStore &store, QString computerName, QString programFolder,
               QWidget *parent = nullptr);
    ~TfrmConfig() override;

    void setDataSources(DataSources sources) { sources_ = std::move(sources); }

    // The form's transaction TrConfig and its datasets on the program's connection.
    void attachDatabase(fb::Attachment &db);
    // Starts TrConfig and opens the users, discount rules, hot keys and payment types (login).
    void openDatasets();
    // Closes them (logout).
    void closeDatasets();
    bool datasetsOpen() const;
    fb::Transaction *TrConfig() const { return trConfig_.get(); }
    TUsersEditor *usersEditor() const { return users_.get(); }
    fb::Dataset *SQLDiscounts() const { return discounts_.get(); }
    fb::Dataset *SQLHotKeys() const { return hotKeys_.get(); }
    fb::Dataset *SQLUsersPays() const { return usersPays_.get(); }

    void btnAddUserClick();
    void btnDeleteUserClick();
    void btnAddDiscountClick();
    void btnDeleteDiscountClick();
    // The hot-keys grid's ellipsis button: key capture for the current row.
    void DBGridEh3Columns1EditButtons0Click();

    void LoadSettings();
    // False when the store refused a value; its message was shown and the field keeps it.
    bool SaveSettings();
    // The connection settings were lost and nobody can log in: only the five connection
    // fields and the save button are usable, the database path starts empty, and a save
    // writes those five alone, then calls onConnectionSettingsSaved.
    void offerConnectionSettings();
    // Back to the usual form once a connection was made.
    void endConnectionSettingsOffer();
    bool connectionSettingsOffered() const { return connectionOnly_; }
    std::function<void()> onConnectionSettingsSaved;
    void btnSaveClick();
    void btnBackupNowClick();
    void sBitBtn1Click();
    void btnUpdateClick();
    void btnImportExecuteClick();
    void sBitBtn2Click();
    void TimerImportExportTimer();
    void stopImportTimer();
    void cbUseKKMClick();
    void cbUseProxyClick();
    void edtDirFormsChange();

    // The login's copy of the user found (SQLGetUserParamsAfterExecute).
    void setCurrentUser(int id, const QString &name, const RightFlags &rights);
    void setPayTypeIds(const QStringList &lines) { PayTypeIds = lines; }

    // ISettingsView
    DeskSettings settings() const override;
    CurrentUser currentUser() const override;
    QStringList payTypeIds() const override { return PayTypeIds; }
    // net::IProxySettings: the proxy fields as they stand.
    net::ProxyConfig proxyConfig() const override;

    // True while the logged-in user may change the settings (EN_CONFIG_EDIT).
    bool canEdit() const;

    // Called where the program must end after an update (tests leave it empty).
    std::function<void()> onUpdateInstalled;
    // Asked before an update is installed; false keeps the program as it is.
    std::function<bool()> confirmUpdate;
    // Hooks of the buttons whose screens come with their own modules.
    std::function<void()> onBackupNow;
    std::function<void()> onLoadMnn;
    std::function<void()> onImportNow;
    std::function<void()> onImportTimer;   // a timer turn (may skip); onImportNow when unset
    std::function<void()> onEditPayTypes;

    // User identity (filled at login).
    int CurrentUserId = 0;
    QString CurrentUserName;
    RightFlags CurrentUserRights{};
    QStringList PayTypeIds;

    QTabWidget *sPageControl1;
    QWidget *tsMainParams, *tsDB, *tsUsersDiscounts, *tsVisualSettings, *tsPrinting;
    // "Основные параметры"
    QPushButton *btnUpdate;
    QLabel *lblVerProg, *lblVerBase;
    QWidget *pnlUseKKM;
    QWidget *pnlKKMFields;      // the register fields, shown while cbUseKKM is on
    QCheckBox *cbUseKKM;
    QComboBox *cbTypeKKM, *cbPortKKM, *cbBaudRate;
    QSpinBox *edtTimeout;
    QLineEdit *edtKKMPassword;
    QPushButton *sBitBtn1;
    QComboBox *cbPayType1, *cbPayType2, *cbPayType3, *cbPayType4;
    QLineEdit *edtNameOrg, *edtPointCode, *edtPointAddress, *edtPhoneOrg, *edtINN;
    TFileNameEdit *edtDirImport;
    QPushButton *btnImportExecute;
    QCheckBox *cbStartObmen;
    QDateEdit *dtNakladClosed;
    // "Данные"
    QWidget *pnlProxy;
    QWidget *pnlProxyFields;    // shown while cbUseProxy is on
    QCheckBox *cbUseProxy;
    QLineEdit *edtProxyAddress, *edtProxyPort, *edtProxyUser, *edtProxyPassword;
    QLineEdit *edtServerAddress;
    TFileNameEdit *edtDBFileName;
    QLineEdit *edtUserName, *edtUserPassword, *edtDLLName, *edtCharsetName;
    QCheckBox *cbBackupWithZOtch, *cbPrintInfoKKM, *cbExtendedZOtch, *cbSpisanieAfterZOtch;
    QPushButton *btnBackupNow, *sBitBtn2;
    // "Скидки / Пользователи"
    QGroupBox *grpUsers, *grpDiscounts;
    grid::DataGrid *DBGridEh1 = nullptr;   // users
    grid::DataGrid *DBGridEh2 = nullptr;   // discount rules
    QPushButton *btnAddUser, *btnDeleteUser, *btnAddDiscount, *btnDeleteDiscount;
    QCheckBox *frmDiscountOnGNVLS;
    QDoubleSpinBox *edtMinDiscount;
    // "Оформление"
    QComboBox *cbGDateSrok;
    ColorSwatch *clGDateSelColor;
    QGroupBox *grpHotKeys;
    grid::DataGrid *DBGridEh3 = nullptr;   // hot keys
    // "Печатные формы"
    TFileNameEdit *edtFormCennik, *edtFormEtiketka, *edtFormStelag, *edtFormTorgCheck;
    QCheckBox *cbPreviewCenniki, *cbPreviewEtiketki, *cbPreviewStelag, *cbPreviewTovCheck;
    TFileNameEdit *edtDirForms;
    QLineEdit *edtNamePrinter;

    QPushButton *btnSave;
    QTimer *TimerImportExport;

signals:
    // "Сохранить" wrote every setting.
    void settingsSaved();

private:
    void buildMainParams();
    void buildData();
    void buildUsersDiscounts();
    void buildVisual();
    void buildPrinting();
    void loadSetting(const configsettings::Setting &setting);
    QString storedText(const configsettings::Setting &setting) const;
    void fillPayTypeLists();
    void applyEditRight();
    bool writeSettings(bool connectionOnly);
    bool saveConnectionSettings();
    QString section(const configsettings::Setting &setting) const;
    QString valueOf(const configsettings::Setting &setting) const;

    void buildUsersGrid();
    void buildDiscountsGrid();
    void buildHotKeysGrid();
    void commitPendingGridEdits();

    SettingsStore &store_;
    std::unique_ptr<fb::Transaction> trConfig_;
    std::unique_ptr<TUsersEditor> users_;
    std::unique_ptr<fb::Dataset> discounts_;
    std::unique_ptr<fb::DatasetModel> discountsModel_;
    std::unique_ptr<fb::Dataset> hotKeys_;
    std::unique_ptr<fb::Dataset> usersPays_;
    std::unique_ptr<fb::DatasetModel> hotKeysModel_;
    QString computerName_;
    QString programFolder_;
    DataSources sources_;
    bool connectionOnly_ = false;
};

extern TfrmConfig *frmConfig;
