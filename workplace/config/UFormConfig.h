#pragma once
#include "workplace/model/SettingsLoad.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class ColorSwatch;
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
namespace desk {
class DeskModel;
}

// KvironDesk's settings form: edits the application model's settings (a change is
// what the screens read at once; "Сохранить" writes it), the users, the discount
// rules and the hot keys; its rights are the logged-in user's.
class TfrmConfig final : public QWidget
{
    Q_OBJECT
public:
    // Where the form reads the database: the schema version and the payment types.
    struct DataSources
    {
        std::function<int()> schemaVersion;
        std::function<QStringList()> payTypeNames; // SQLListTypes: NAME_PAY by ID
    };

    // FormCreate: shows what the model holds: the five connection settings, or every
    // setting with the payment types and the update check once the model was loaded.
    explicit TfrmConfig(desk::DeskModel &model, QWidget *parent = nullptr);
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

    // The model loads the settings (desk::loadSettings); the form shows them.
    void LoadSettings();
    // The program's and the database's versions (LoadSettings shows them first).
    void showVersions();
    // The model writes what changed. False when the store refused a value; its message
    // was shown and the field keeps it.
    bool SaveSettings();
    // Shown when a save wrote changed connection settings: they take effect at the
    // next start.
    static QString connectionSavedText(const QString &dbName, bool databaseChanged);
    // No database could be opened and nobody can log in: only the five connection
    // fields and the save button are usable, the database path starts empty when the
    // settings were lost, and a save writes those five alone, then calls
    // onConnectionSettingsSaved.
    void offerConnectionSettings(bool clearDatabaseName);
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
    void cbUseKKMClick();
    void cbUseProxyClick();
    void edtDirFormsChange();

    // True while the logged-in user may change the settings (EN_CONFIG_EDIT).
    bool canEdit() const;
    // Whether the update button is on offer, and its click.
    bool updateOffered() const;
    void requestUpdate();
    // The page of the connection fields, the database file's field focused.
    void showConnectionPage();

    // Called where the program must end after an update (tests leave it empty).
    std::function<void()> onUpdateInstalled;
    // Asked before an update is installed; false keeps the program as it is.
    std::function<bool()> confirmUpdate;
    // Hooks of the buttons whose screens come with their own modules.
    std::function<void()> onBackupNow;
    std::function<void()> onLoadMnn;
    std::function<void()> onEditPayTypes;

    QTabWidget *sPageControl1;
    QWidget *tsMainParams, *tsDB, *tsUsersDiscounts, *tsVisualSettings, *tsPrinting;
    // "Основные параметры"
    QPushButton *btnUpdate;
    QLabel *lblVerProg, *lblVerBase;
    QWidget *pnlUseKKM;
    QWidget *pnlKKMFields; // the register fields, shown while cbUseKKM is on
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
    QWidget *pnlProxyFields; // shown while cbUseProxy is on
    QCheckBox *cbUseProxy;
    QLineEdit *edtProxyAddress, *edtProxyPort, *edtProxyUser, *edtProxyPassword;
    QLineEdit *edtServerAddress;
    TFileNameEdit *edtDBFileName;
    QLineEdit *edtUserName, *edtUserPassword, *edtDLLName, *edtCharsetName;
    QCheckBox *cbBackupWithZOtch, *cbPrintInfoKKM, *cbExtendedZOtch, *cbSpisanieAfterZOtch;
    QPushButton *btnBackupNow, *sBitBtn2;
    // "Скидки / Пользователи"
    QGroupBox *grpUsers, *grpDiscounts;
    grid::DataGrid *DBGridEh1 = nullptr; // users
    grid::DataGrid *DBGridEh2 = nullptr; // discount rules
    QPushButton *btnAddUser, *btnDeleteUser, *btnAddDiscount, *btnDeleteDiscount;
    QCheckBox *frmDiscountOnGNVLS;
    QDoubleSpinBox *edtMinDiscount;
    // "Оформление"
    QComboBox *cbGDateSrok;
    ColorSwatch *clGDateSelColor;
    QGroupBox *grpHotKeys;
    grid::DataGrid *DBGridEh3 = nullptr; // hot keys
    // "Печатные формы"
    TFileNameEdit *edtFormCennik, *edtFormEtiketka, *edtFormStelag, *edtFormTorgCheck;
    QCheckBox *cbPreviewCenniki, *cbPreviewEtiketki, *cbPreviewStelag, *cbPreviewTovCheck;
    TFileNameEdit *edtDirForms;
    QLineEdit *edtNamePrinter;

    QPushButton *btnSave;

signals:
    // "Сохранить" wrote every change (the model's settingsSaved).
    void settingsSaved();

private:
    void buildMainParams();
    void buildData();
    void buildUsersDiscounts();
    void buildVisual();
    void buildPrinting();
    // The model's values in the controls; a control's change goes to the model.
    void showSettings();
    void showSetting(const configsettings::Setting &setting);
    void watchEdits();
    QString valueOf(const configsettings::Setting &setting) const;
    void fillPayTypeLists();
    void applyEditRight();
    bool saveConnectionSettings();
    // The hot keys as the list holds them, for the main window's keys.
    void publishHotKeys();

    void buildUsersGrid();
    void buildDiscountsGrid();
    void buildHotKeysGrid();
    void commitPendingGridEdits();

    desk::DeskModel &model_;
    std::unique_ptr<fb::Transaction> trConfig_;
    std::unique_ptr<TUsersEditor> users_;
    std::unique_ptr<fb::Dataset> discounts_;
    std::unique_ptr<fb::DatasetModel> discountsModel_;
    std::unique_ptr<fb::Dataset> hotKeys_;
    std::unique_ptr<fb::Dataset> usersPays_;
    std::unique_ptr<fb::DatasetModel> hotKeysModel_;
    DataSources sources_;
    bool connectionOnly_ = false;
    bool showing_ = false; // the controls take the model's values
};

extern TfrmConfig *frmConfig;
