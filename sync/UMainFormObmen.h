#pragma once
#include "sync/ExchangeSettings.h"
#include "data/invoice/ImportProgress.h"
#include "data/net/ProxySettings.h"

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ExchangeCycle;
class ExchangeUploads;
class MnnBatch;
class SyncLog;
class SyncTray;
class TSyncDataModule;
namespace invoice {
class InvoiceImporter;
}

// The main form: the settings dialog "Параметры обмена", hidden at start, the
// owner of the exchange cycle, the tray icon and the log.
class TfrmMainObmen : public QWidget, public net::IProxySettings, public invoice::ImportProgress
{
    Q_OBJECT
public:
    struct Options
    {
        QString programDir;
        QString computerName;
        int computerId = -1;
        QStringList cmdLineParams;
        std::optional<std::chrono::milliseconds> mnnTimeBudget; // none: MnnBatch::kTimeBudget
    };
    explicit TfrmMainObmen(Options options, QWidget *parent = nullptr);
    ~TfrmMainObmen() override;

    QString ComputerName;
    int ComputerId = -1;

    // Loads every setting into the controls, then writes them all back.
    void LoadSettings();
    // Writes the saved keys whose control changed since they were loaded.
    void SaveSettings();
    void AddLog(const QString &text);
    void N1Click();
    void N2Click();
    void N4Click();
    void btnImportExecuteClick();
    void ImportInvoices();

    ExchangeCycle &cycle() { return *cycle_; }
    SyncTray &tray() { return *tray_; }
    TSyncDataModule &dataModule() { return *data_; }
    bool importIdle() const { return TimerImportNaklad; }

    // IProxySettings: the proxy fields as loaded (never saved).
    net::ProxyConfig proxyConfig() const override;

    QTabWidget *pcMain;
    QWidget *tsMainParams, *tsEnUpdates, *tsDB, *tsLog;
    QLineEdit *edtPointCode, *edtDirImport, *edtDirTemplates;
    QPushButton *btnImportExecute;
    QSpinBox *edtTimeoutPeriod;
    QDateEdit *dtNakladClosed;
    QCheckBox *cbUpdateMNN, *cbUploadOstatki, *cbUploadSales, *cbLoadWaitingTovar;
    QSpinBox *edtCountSalesDay;
    QLineEdit *edtDBFileName, *edtDBUser;
    QCheckBox *cbBackupWithZOtch;
    QPushButton *btnBackupNow;
    QLineEdit *edtServerAddress;
    QCheckBox *cbUseProxy;
    QLineEdit *edtProxyAddress, *edtProxyPort, *edtProxyUser, *edtProxyPassword;
    QListWidget *lbLog;
    QLabel *lblInfo;
    QProgressBar *FProgressBar;

signals:
    // The program may end (the last cycle has finished).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void FormCreate();
    void cycleBody();
    void cycleFailed(const QString &message);
    // The tray message, and one box while the dialog is open or at its next opening.
    void tell(const QString &message);
    // A log line and one tray message, never a box.
    void warn(const QString &message);
    void showControls(const ExchangeSettings &settings);
    void reloadControls();
    // The saved keys, all of them or those that differ from `since`.
    void writeSettings(const ExchangeSettings *since);
    ExchangeSettings controlsSettings() const;
    // ImportProgress
    void loading(const QString &text) override;
    void loaded(const QString &text) override;
    void failed(const QList<invoice::ImportFailure> &failures) override;

    Options options_;
    std::unique_ptr<TSyncDataModule> data_;
    std::unique_ptr<SyncLog> log_;
    std::unique_ptr<SyncTray> tray_;
    std::unique_ptr<ExchangeCycle> cycle_;
    std::unique_ptr<ExchangeUploads> uploads_;
    std::unique_ptr<MnnBatch> mnn_;
    std::unique_ptr<invoice::InvoiceImporter> importer_;
    net::ProxyConfig proxy_;
    bool TimerImportNaklad = true; // no import running
    bool quitPending_ = false;
    QString unshownError_;  // the last failure, for one box when the dialog opens
    QString cycleRefusal_;  // the first upload of this cycle that the service refused
    bool boxShown_ = false; // a box was shown since the dialog opened
    bool saving_ = false;
    bool settingsLoaded_ = false;
    ExchangeSettings stored_; // what the controls were loaded with or last wrote
};

extern TfrmMainObmen *frmMainObmen;
