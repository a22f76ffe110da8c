#pragma once
#include "sync/ExchangeSettings.h"
#include "data/invoice/ImportProgress.h"
#include "data/net/ProxySettings.h"

#include <QWidget>
#include <memory>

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
class TfrmConfig : public QWidget, public net::IProxySettings, public invoice::ImportProgress
{
    Q_OBJECT
public:
    struct Options
    {
        QString programDir;
        QString computerName;
        int computerId = -1;
        QStringList cmdLineParams;
    };
    explicit TfrmConfig(Options options, QWidget *parent = nullptr);
    ~TfrmConfig() override;

    QString ComputerName;
    int ComputerId = -1;

    void LoadSettings();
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
    // A log line and one tray message, never a box.
    void warn(const QString &message);
    void showControls(const ExchangeSettings &settings);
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
    bool TimerImportNaklad = true;   // no import running
    bool quitPending_ = false;
    QString unshownError_;           // the last failure, for one box when the dialog opens
    bool boxShown_ = false;          // a box was shown since the dialog opened
    bool saving_ = false;
    bool settingsLoaded_ = false;
};

extern TfrmConfig *frmConfig;
