/*
 * Runs the desk program's start-up, login and periodic exchange apart from the screens, announcing
 * each stage by signals. start builds the settings store, connection settings, data module and
 * settings table in that order, opens the database, then builds the desk model with its stock
 * services and loads settings. logIn reconnects, by rerunning start-up when connection settings
 * were missing or failed, or else by up to two plain attempts, then checks the password and
 * reloads settings. runExchangeTimer launches the sync program when allowed and refreshes the
 * reserved count.
 */
#include "workplace/app/DeskApplication.h"

#include "workplace/config/InvoiceImportRun.h"
#include "workplace/model/DeskModel.h"
#include "workplace/model/SettingsLoad.h"
#include "workplace/start/SyncProgramRefresh.h"
#include "workplace/start/SyncStartCheck.h"
#include "workplace/stock/StockRequests.h"

#include "data/db/UData.h"
#include "data/net/TransferGuard.h"
#include "data/settings/ProgParamsTable.h"
#include "data/settings/SettingsStore.h"
#include "data/settings/StoreConnectionSettings.h"
#include "data/stock/RecountJob.h"
#include "data/stock/StockLookup.h"
#include "platform/db/Error.h"
#include "platform/sys/ComputerName.h"
#include "platform/sys/LongTaskGuard.h"
#include "platform/sys/ProcessLauncher.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

namespace desk {

DeskApplication::DeskApplication(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("DeskApplication")); }

DeskApplication::~DeskApplication() = default;

bool DeskApplication::longTaskRunning() { return LongTaskGuard::isRunning() || net::transferInProgress(); }

bool DeskApplication::connectionSettingsMissing() const { return data_ && data_->ConnectionSettingsMissing; }

bool DeskApplication::start()
{
    computerName_ = sys::computerName();
    try {
        prepareDatabase();
        // The database attaches while the opening window paints.
        data_->beginOpening();
        emit databaseOpening();
        // A problem the store met while starting is shown without stopping start-up.
        if (!store_->startProblem().isEmpty())
            ui::showUnderTitle(store_->startProblem(), ui::Icon::Error);
        data_->DataModuleCreate();
        {
            // The snapshot is held while the model is built and settings are loaded, and released
            // before preparingData.
            const ProgParamsTable::Snapshot settingsRead(*progParams_);
            model_ = std::make_unique<DeskModel>(*store_, computerName_, sys::programFolder());
            model_->services().registers = &registers_;
            // Must follow model_ creation, as it writes into model_->services().
            makeStockServices();
            installInvoiceImport(*model_, data_->DB, {[this](const QString &text) { emit statusText(text); }, [this] { runRecount(*recount_); }});
            // Loading ends with a save: defaults of lost settings would then look real.
            if (!data_->ConnectionSettingsMissing)
                loadSettings(*model_, payTypeNames());
        }
        emit preparingData();
        started_ = true;
        // Remembered for logIn, which then reruns start-up instead of a plain reconnect.
        connectionSettingsNeeded_ = data_->ConnectionSettingsMissing || data_->ConnectionFailed;
        emit startEnded();
    } catch (const std::exception &error) {
        // startEnded is emitted on failure too, so listeners hear of the end either way; start
        // then returns false since started_ was never set.
        emit startEnded();
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
    }
    return started_;
}

void DeskApplication::startSyncRefresh()
{
    // Created on the first call only; later calls do nothing.
    if (!syncRefresh_)
        syncRefresh_ = std::make_unique<startup::BackgroundSyncRefresh>(sys::programFolder());
}

void DeskApplication::makeStockServices()
{
    TmdData &data = *data_;
    stockLookup_ = std::make_unique<stock::StockLookup>(data.DB);
    recount_ = std::make_unique<stock::RecountJob>(data.DB, [&data] { data.executeAndCommit(data.SQLFillAssortiment); });
    model_->services().stockLookup = stockLookup_.get();
    model_->services().recount = recount_.get();
}

void DeskApplication::prepareDatabase()
{
    SettingsStoreOptions options;
    options.programDir = sys::programFolder();
    options.computerName = computerName_;
    options.cmdLineParams = QCoreApplication::arguments().mid(1);
    store_ = std::make_unique<SettingsStore>(options);
    connectionSettings_ = std::make_unique<StoreConnectionSettings>(*store_, sys::programFolder());
    data_ = std::make_unique<TmdData>(*connectionSettings_);
    // mdData points at the object owned by data_ and does not own it.
    mdData = data_.get();
    progParams_ = std::make_unique<ProgParamsTable>(data_->DB, data_->Tr);
    store_->setTable(progParams_.get());
    // Uses model_, which start builds later, so the callback must not run before the model exists.
    data_->onUserParams = [this](const std::optional<UserParams> &user) {
        if (!user) {
            model_->setCurrentUser(0, QString(), RightFlags{});
            return;
        }
        RightFlags rights{};
        // Copies the user's rights element by element; the user's list must not be longer than
        // RightFlags.
        std::copy(user->rights.begin(), user->rights.end(), rights.begin());
        model_->setCurrentUser(user->id, user->name, rights);
        QStringList lines;
        // Pay types become name=id lines, e.g. id 3 named Cash gives Cash=3.
        for (const auto &[id, name] : readPayTypes())
            lines << name + '=' + QString::number(id);
        model_->setPayTypeIds(lines);
    };
}

QList<std::pair<int, QString>> DeskApplication::readPayTypes()
{
    QList<std::pair<int, QString>> types;
    fb::Statement list(data_->DB, data_->Tr, QStringLiteral("select ID, NAME_PAY from TBL_TYPES_PAY order by ID"));
    list.execute();
    while (list.next())
        types.append({list.value(0).toInt(), list.value(1).toString()});
    return types;
}

// The names are read each time the function is called, and are empty without a connected database.
std::function<QStringList()> DeskApplication::payTypeNames()
{
    return [this] {
        QStringList names;
        if (!data_ || !data_->isConnected())
            return names;
        for (const auto &type : readPayTypes())
            names << type.second;
        return names;
    };
}

bool DeskApplication::openConnection()
{
    // Each failure's exception is dropped; false comes only after both attempts fail.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            data_->openDB();
            data_->Tr.ensureStarted();
            return true;
        } catch (const std::exception &) {}
    }
    return false;
}

DeskApplication::Login DeskApplication::logIn(const QString &password)
{
    if (!started_)
        return Login::NoConnection;
    // Without a database yet, the login runs the start-up again with the fields saved.
    if (connectionSettingsNeeded_ ? !data_->retryStartUp() : !openConnection())
        return Login::NoConnection;
    // After the first successful retry the flag clears, the database version is read and listeners
    // learn the settings now work.
    if (connectionSettingsNeeded_) {
        connectionSettingsNeeded_ = false;
        data_->readDBVersion();
        emit connectionSettingsFound();
    }
    // A password that matches nobody changes nothing.
    const std::optional<UserParams> user = data_->SQLGetUserParams(password);
    // Refused also when a user is found but the model holds no user with a positive id.
    if (!user || model_->currentUser().id <= 0)
        return Login::Refused;
    {
        const ProgParamsTable::Snapshot settingsRead(*progParams_);
        emit settingsReloading();
        loadSettings(*model_, payTypeNames());
    }
    emit loginSettingsLoaded();
    // Runs the import-export timer handler once right after login.
    model_->importTimer().TimerImportExportTimer();
    emit userLoggedIn();
    data_->executeAndCommit(data_->SQLMarkAssortiment);
    return Login::LoggedIn;
}

void DeskApplication::runExchangeTimer()
{
    // A box shown by a run does not let the next tick start another run under it.
    if (longTaskRunning() || exchangeRunning_)
        return;
    exchangeRunning_ = true;
    // Clears the flag on every way out, including early returns and exceptions.
    const auto done = qScopeGuard([this] { exchangeRunning_ = false; });
    const QString sync = sys::programFile(QString::fromLatin1(startup::kSyncProgramFile));
    // The sync program starts only when startObmen is on and the file exists; a refusal by
    // safeToStart goes to the status line with its reason.
    if (model_ && model_->settings().startObmen && QFile::exists(sync)) {
        QString refused;
        if (startup::safeToStart(sync, &refused))
            sys::processLauncher().startDetached(sync, sys::programFolder());
        else
            emit statusText(QStringLiteral("Программа автообмена не запущена: %1").arg(refused));
    }
    if (!data_ || !data_->isConnected())
        return;
    try {
        data_->Tr.ensureStarted();
        const int count = data_->SQLCountReserved.executeScalar().toInt();
        data_->SQLCountReserved.close();
        emit heldCountChanged(count);
        // A successful count re-arms the error box for the next failure.
        exchangeErrorShown_ = false;
    } catch (const fb::Error &error) {
        // One box until a run succeeds again.
        if (exchangeErrorShown_)
            return;
        exchangeErrorShown_ = true;
        ui::showUnderTitle(error.message(), ui::Icon::Error);
    }
}

}
