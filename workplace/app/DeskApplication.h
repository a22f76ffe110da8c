#pragma once
#include "workplace/app/FiscalRegisters.h"

#include <QObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class ProgParamsTable;
class SettingsStore;
class StoreConnectionSettings;
class TmdData;
namespace startup {
class BackgroundSyncRefresh;
}
namespace stock {
class RecountJob;
class StockLookup;
}

namespace desk {

class DeskModel;

// KvironDesk's state apart from its windows: the settings store, the data module, the
// model and the fiscal registers, with the start and the login in the system's order.
// The main window is a view of it: it connects to the signals and asks for the login.
class DeskApplication final : public QObject
{
    Q_OBJECT
public:
    explicit DeskApplication(QObject *parent = nullptr);
    ~DeskApplication() override; // awaits the KvironSync refresh

    // The start: the computer name, the settings store, the data module's start
    // (open, create or upgrade the database), the model and the settings' load. An
    // error that ends it is shown, after startEnded(); false then, and nobody can log in.
    bool start();
    // The KvironSync refresh, on a thread of its own beside the rest; once (the start
    // calls it when its password prompt is painted, so that it slows no window).
    void startSyncRefresh();
    bool started() const { return started_; }
    // No database from the start (lost connection settings, a database gone, an open
    // or creation that failed): the connection settings are asked for, and the login
    // runs the data module's start again with what they name.
    bool connectionSettingsNeeded() const { return connectionSettingsNeeded_; }
    // The connection settings themselves are gone (not only the database).
    bool connectionSettingsMissing() const;

    enum class Login {
        NoConnection, // the database could not be opened; nothing changed
        Refused,      // the password matches nobody
        LoggedIn,     // the stock snapshot is marked
    };
    // btnEnterClick without its widgets: the connection (one retry), the user by the
    // password, the settings' reload, the import turn, the stock snapshot. The views
    // do their part at the signals; an error goes to the caller.
    Login logIn(const QString &password);

    // TimerObmenTimer: KvironSync started when the settings say so, the held receipts
    // counted (heldCountChanged). Nothing while a long task or another run goes; a
    // database error is shown once until a run succeeds again.
    void runExchangeTimer();

    // True while a register operation, a recount, an import or a transfer runs.
    static bool longTaskRunning();

    const QString &computerName() const { return computerName_; }
    SettingsStore *store() const { return store_.get(); }
    TmdData *data() const { return data_.get(); }
    // None before the start or when it failed.
    DeskModel *model() const { return model_.get(); }
    // SQLListTypes: the payment types' names by ID (none without a connection).
    std::function<QStringList()> payTypeNames();

signals:
    // The start opens the database (its progress window shows), has read the
    // settings ("Подготовка данных"), and is over.
    void databaseOpening();
    void preparingData();
    void startEnded();
    // The login reached a database with the connection settings that were asked for.
    void connectionSettingsFound();
    // The login's user is found: under the settings' snapshot the settings load now.
    void settingsReloading();
    // The login's settings are loaded: what the last session left is taken up.
    void loginSettingsLoaded();
    // The login's user may work: the name and the rights apply.
    void userLoggedIn();
    // Status texts (panel 0 of the status bar) and the held-receipt count.
    void statusText(const QString &text);
    void heldCountChanged(int count);

private:
    // The settings store, the connection settings and the data module, nothing opened yet.
    void prepareDatabase();
    // The stock lookup and the recount the screens share, in the model's services.
    void makeStockServices();
    bool openConnection();
    // TBL_TYPES_PAY's IDs and names by ID, on the data module's transaction.
    QList<std::pair<int, QString>> readPayTypes();

    QString computerName_;
    std::unique_ptr<startup::BackgroundSyncRefresh> syncRefresh_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<StoreConnectionSettings> connectionSettings_;
    std::unique_ptr<ProgParamsTable> progParams_;
    std::unique_ptr<TmdData> data_;
    FiscalRegisters registers_;
    std::unique_ptr<DeskModel> model_;
    // After the model: gone before it, whose services point at them.
    std::unique_ptr<stock::StockLookup> stockLookup_;
    std::unique_ptr<stock::RecountJob> recount_;
    bool started_ = false;
    bool connectionSettingsNeeded_ = false;
    bool exchangeRunning_ = false;
    bool exchangeErrorShown_ = false; // a timer run's database error was shown
};

}
