/*
 * Implements the data module: one attachment DB, its default transaction Tr, and shared statements
 * prepared against both, plus the start-up that opens, creates or upgrades the database.
 * beginOpening can attach early on another thread; that thread also runs the after-connect block
 * and the schema-state read, leaving their results in ahead_. openDB and upgradeDatabase later
 * consume those results instead of repeating the work. startUp opens (or falls back to creation),
 * upgrades, opens again and reads the version; completion and password conversion follow when
 * needed.
 */
#include "data/db/UData.h"

#include "data/db/CreationFailure.h"
#include "data/db/DbScripts.h"
#include "data/db/OpenFailure.h"
#include "data/db/SchemaBuilder.h"
#include "data/db/SchemaCompletion.h"
#include "data/db/SchemaState.h"
#include "data/db/IOpeningProgress.h"
#include "platform/db/Client.h"
#include "platform/db/Error.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>

// The constructor sets this pointer, and the destructor clears it only while it still points at
// that instance.
TmdData *mdData = nullptr;

namespace sharedsql {

// gen_id with an increment of 0 reads the generator without changing it.
const char *const kGetDBVersion = "select gen_id(BASE_VERSION, 0) from RDB$DATABASE";

// Frees the recount lock when this is the only user attachment (the engine keeps
// system attachments of its own, which do not count). The attachments are counted,
// a snapshot of all the monitoring tables, only when there is a lock to free.
const char *const kAfterConnect = "execute block as\n"
                                  "declare variable dummy bigint;\n"
                                  "begin\n"
                                  "  if (gen_id(RECALC_IN_PROCESS, 0) <> 0) then\n"
                                  "    if ((select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0) = 1) then\n"
                                  "      dummy = gen_id(RECALC_IN_PROCESS, -gen_id(RECALC_IN_PROCESS, 0));\n"
                                  "end";

// A row whose key is null yields an empty string instead of null.
const char *const kGetShortKey = "select coalesce(NAME_KEY, '') as NAME_KEY from TBL_SHORT_KEYS where NAME_ACTION = :NAME_ACTION";

const char *const kCountReserved = "select count(*) from TBL_CHECK where STATE_CHECK = 2";

// The matching clause makes the call repeatable: the first call for a SERVER_ID inserts a row, and
// later calls overwrite its name.
const char *const kAddUpdateTradeName = "update or insert into TBL_TRADE_NAME (SERVER_ID, TRADE_NAME) values (:SERVER_ID, :TRADE_NAME)\n"
                                        "  matching (SERVER_ID)";

const char *const kAddUpdateFabrName = "update or insert into TBL_FABR_NAME (SERVER_ID, FABR_NAME) values (:SERVER_ID, :FABR_NAME)\n"
                                       "  matching (SERVER_ID)";

}

namespace {

// The client library named in the settings is loaded before DB is built over it, so it is fixed
// for the module's life.
fb::Client &clientOf(IConnectionSettings &settings) { return fb::Client::load(settings.connectionParams().clientLibrary); }

void processPendingEvents() { QCoreApplication::processEvents(); }

// A failing script statement: the engine's message, CR LF, the statement.
void showStatementError(const QString &message, const QString &statement) { ui::showPlain(message + QStringLiteral("\r\n") + statement); }

}

// Members are initialised in declaration order: DB first, then Tr on DB, then the statements on
// both. Reordering the declarations would build a statement over an unbuilt attachment.
TmdData::TmdData(IConnectionSettings &settings, QObject *parent)
    : QObject(parent), DB(clientOf(settings)), Tr(DB), SQLGetDBVersion(DB, Tr, QString::fromUtf8(sharedsql::kGetDBVersion)),
      SQLAfterConnect(DB, Tr, QString::fromUtf8(sharedsql::kAfterConnect), fb::Statement::Parameters::None),
      SQLFillAssortiment(DB, Tr, QString::fromUtf8(sharedsql::kFillAssortiment), fb::Statement::Parameters::None),
      SQLMarkAssortiment(DB, Tr, QString::fromUtf8(sharedsql::kMarkAssortiment), fb::Statement::Parameters::None),
      SQLGetShortKey(DB, Tr, QString::fromUtf8(sharedsql::kGetShortKey)), SQLCountReserved(DB, Tr, QString::fromUtf8(sharedsql::kCountReserved)),
      settings_(settings)
{
    setObjectName(QStringLiteral("mdData"));
    mdData = this;
}

TmdData::~TmdData()
{
    // The pending open is destroyed before any member because its callback writes ahead_. ahead_
    // is declared after opening_, so the default destruction order would destroy ahead_ first.
    opening_.reset();
    if (mdData == this)
        mdData = nullptr;
}

ConnectionParams TmdData::DBBeforeConnect() { return settings_.connectionParams(); }

namespace {

fb::ConnectOptions connectOptions(const ConnectionParams &params)
{
    fb::ConnectOptions options;
    options.database = params.dbName;
    options.user = params.user;
    options.password = params.password;
    options.charset = params.charset;
    return options;
}

}

void TmdData::beginOpening()
{
    // Only one open runs at a time, and none starts while DB is already attached.
    if (opening_ || DB.isConnected())
        return;
    // Results left by an earlier opening are cleared, so openDB cannot take them for this one.
    ahead_ = {};
    opening_ = std::make_unique<fb::PendingConnect>(DB, connectOptions(DBBeforeConnect()), [this] { workAhead(); });
}

void TmdData::workAhead()
{
    try {
        DBAfterConnect();
    } catch (...) {
        // The error is stored rather than thrown, because this runs on the opening's thread;
        // openDB rethrows it on the caller's thread.
        ahead_.afterConnectError = std::current_exception();
    }
    ahead_.afterConnectRun = true;
    // The result is stored even when the read fails: the outer optional records that the read
    // happened, the inner one whether it succeeded.
    ahead_.state = schemastate::read(DB, Tr);
}

std::optional<schemastate::State> TmdData::readSchemaState()
{
    // The exchange empties ahead_.state, so the early result is used once and any second call
    // reads afresh.
    if (std::optional<std::optional<schemastate::State>> state = std::exchange(ahead_.state, std::nullopt))
        return *state;
    return schemastate::read(DB, Tr);
}

bool TmdData::isConnected() const
{
    // Blocks until a pending open ends, so the answer reflects that open's outcome.
    if (opening_)
        opening_->wait();
    return DB.isConnected();
}

bool TmdData::takeOpening(const fb::ConnectOptions &options)
{
    // opening_ is emptied in every case, so no later call finds the same pending open.
    const std::unique_ptr<fb::PendingConnect> opening = std::move(opening_);
    if (!opening)
        return false;
    if (fb::sameConnection(opening->options(), options)) {
        try {
            opening->finish();
        } catch (...) {
            // A failed attach leaves nothing from the early work to be mistaken for this
            // connection's.
            ahead_ = {};
            throw;
        }
        return true;
    }
    // Options that differ mean the settings changed since beginOpening. The stale attach is
    // awaited and dropped, and openDB then connects with the current settings.
    opening->wait();
    DB.disconnect();
    return false;
}

void TmdData::openDB()
{
    // A pending open counts as not yet open, so the call goes on and takes it.
    if (!opening_ && DB.isConnected())
        return;
    const ConnectionParams params = DBBeforeConnect();
    const fb::ConnectOptions options = connectOptions(params);
    if (!takeOpening(options)) {
        ahead_ = {};
        DB.connect(options);
    }
    settings_.databaseOpened(params.dbName);
    ensureForcedWrites();
    // If the opening already ran the after-connect block, only its stored error, if any, is
    // rethrown here; otherwise the block runs now. The exchanges reset both fields for the next
    // open.
    if (!std::exchange(ahead_.afterConnectRun, false))
        DBAfterConnect();
    else if (std::exception_ptr error = std::exchange(ahead_.afterConnectError, nullptr))
        std::rethrow_exception(error);
}

bool TmdData::forcedWritesOn() { return DB.forcedWrites(); }

void TmdData::ensureForcedWrites()
{
    if (forcedWritesOn())
        return;
    // The switch is a connect parameter; a short second attachment sets it for the
    // database while DB stays as it is.
    fb::ConnectOptions options = DB.options();
    options.forcedWrites = true;
    try {
        fb::Attachment switcher(DB.client());
        switcher.connect(options);
        switcher.disconnect();
    } catch (const fb::Error &error) {
        const QString text =
            QStringLiteral("Не удалось включить принудительную запись на диск для базы данных ") + options.database + QStringLiteral(":\r\n") + error.message();
        if (onForcedWritesFailure)
            onForcedWritesFailure(text);
        else
            ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Warning);
    }
}

void TmdData::DBAfterConnect()
{
    // Tr is committed with retaining, so it stays open for the shared statements prepared on it.
    Tr.ensureStarted();
    SQLAfterConnect.execute();
    Tr.commitRetaining();
}

void TmdData::closeDB() { DB.disconnect(); }

void TmdData::executeAndCommit(fb::Statement &statement)
{
    statement.execute();
    // Commits the statement's own transaction, which for the shared statements is Tr.
    statement.transaction().commitRetaining();
}

int TmdData::readDBVersion()
{
    Tr.ensureStarted();
    SQLGetDBVersionTag = SQLGetDBVersion.executeScalar().toInt();
    // Closing the cursor lets the same statement run again on the next call.
    SQLGetDBVersion.close();
    return SQLGetDBVersionTag;
}

std::optional<UserParams> TmdData::SQLGetUserParams(const QString &password)
{
    Tr.ensureStarted();
    std::optional<UserParams> user = userpasswords::logIn(DB, Tr, password);
    if (onUserParams)
        onUserParams(user);
    return user;
}

void TmdData::showInfo(const QString &text)
{
    if (IOpeningProgress *progress = openingprogress::current())
        progress->showInfo(text);
    processPendingEvents();
}

void TmdData::DataModuleCreate(const std::function<void()> &prepareServices)
{
    if (prepareServices)
        prepareServices();
    try {
        startUp();
    } catch (const std::exception &) {
        // Ends the start-up quietly; the connection stays as the error found it.
    }
}

bool TmdData::retryStartUp()
{
    DataModuleCreate();
    return isConnected();
}

void TmdData::startUp()
{
    // Both flags are reset, so a retry does not report the previous attempt's failure.
    ConnectionSettingsMissing = false;
    ConnectionFailed = false;
    processPendingEvents();
    const ConnectionParams params = DBBeforeConnect();
    bool created = false;
    try {
        openDB();
    } catch (const fb::Error &error) {
        // An error raised while DB is still attached, such as one from the after-connect block,
        // does not stop the start-up.
        if (!DB.isConnected()) {
            if (!openOrCreateAfter(error, params))
                return;
            created = true;
        }
    }
    // versionFinal is true only when the stored version was already current. A database just
    // created also goes through upgradeDatabase.
    const bool versionFinal = DB.isConnected() && upgradeDatabase();

    showInfo(QStringLiteral("Идет открытие БД"));
    // Opens again in case the upgrade left DB closed; when DB is still open this returns at once.
    openDB();
    // A new database was built without waiting for the disk and is still open.
    if (created)
        ensureForcedWrites();
    // After a script has run the version has changed, so it is read again to refresh the Tag.
    if (!versionFinal)
        readDBVersion();
}

bool TmdData::openOrCreateAfter(const fb::Error &error, const ConnectionParams &params)
{
    // There are three outcomes. A missing file where creation is not allowed either sets
    // ConnectionSettingsMissing or shows the missing-file box; any other failure shows its reason;
    // only a missing file where creation is allowed reaches createDatabase.
    const bool missing = openfailure::saysMissing(error, params.dbName);
    if (missing && !settings_.allowsDatabaseCreation()) {
        // Settings that stand on their defaults because the settings file was lost
        // never make a database: the real one may be elsewhere. Nor does a database
        // of this computer that has gone.
        if (!settings_.namesOwnDatabase()) {
            ConnectionSettingsMissing = true;
            return false;
        }
        ConnectionFailed = true;
        ui::showMessage(QStringLiteral("Ошибка"), databaseMissingText(params.dbName), ui::Icon::Warning);
        return false;
    }
    if (!missing || !openfailure::allowsCreation(error, params.dbName)) {
        ConnectionFailed = true;
        ui::showMessage(QStringLiteral("Ошибка"),
                        QStringLiteral("Не удалось открыть базу данных ") + params.dbName + QStringLiteral(":\r\n")
                            + openfailure::reasonText(error, params.dbName),
                        ui::Icon::Error);
        return false;
    }
    if (createDatabase(params))
        return true;
    ConnectionFailed = true;
    return false;
}

QString TmdData::databaseMissingText(const QString &dbName)
{
    return QStringLiteral("Не найден файл базы данных «%1». Новая база данных не создана: проверьте, подключен ли "
                          "диск или сетевая папка с базой данных и не перемещен ли файл, и укажите его расположение в "
                          "настройках подключения.")
        .arg(dbName);
}

bool TmdData::createDatabase(const ConnectionParams &params)
{
    showInfo(QStringLiteral("Идет создание чистой базы данных."));
    // Until a database is opened there, the next start may make it too.
    settings_.markCreation(params.dbName);
    fb::CreateOptions options;
    options.database = params.dbName;
    options.user = params.user;
    options.password = params.password;
    options.charset = params.charset;
    options.pageSize = 4096;
    options.defaultCharset = QStringLiteral("WIN1251");
    // The database is created with forced writes off; startUp switches them on after its second
    // open.
    options.forcedWrites = false;
    try {
        DB.create(options);
    } catch (const fb::Error &error) {
        // A file that was there already is another's; anything else the engine left
        // behind did not exist before.
        reportCreationFailure(error, params, !creationfailure::fileExisted(error));
        return false;
    }
    try {
        Tr.ensureStarted();
        // An fb::Error escaping the script drops the half-built database. If the drop also fails,
        // DB is detached and reportCreationFailure removes the leftover files.
        SchemaBuilder(DB, Tr, showStatementError).runCreationScript();
        Tr.commitRetaining();
    } catch (const fb::Error &error) {
        bool dropped = false;
        try {
            DB.dropDatabase();
            dropped = true;
        } catch (const fb::Error &) {
            DB.disconnect();
        }
        reportCreationFailure(error, params, !dropped);
        return false;
    }
    settings_.databaseOpened(params.dbName);
    return true;
}

void TmdData::reportCreationFailure(const fb::Error &error, const ConnectionParams &params, bool removePartMade)
{
    QString text = QStringLiteral("Не удалось создать базу данных ") + params.dbName + QStringLiteral(":\r\n") + creationfailure::reasonText(error, params)
                   + QStringLiteral(".");
    if (removePartMade) {
        // The call returns what it could not delete; an empty result adds no line to the message.
        const QString left = creationfailure::removePartMade(DB.client(), params);
        if (!left.isEmpty())
            text += QStringLiteral("\r\nНедоделанная база данных осталась: ") + left + QStringLiteral(".");
    }
    text += QStringLiteral("\r\nИсправьте настройки подключения и войдите снова.");
    ui::showMessage(QStringLiteral("Ошибка"), text, ui::Icon::Error);
}

bool TmdData::upgradeDatabase()
{
    showInfo(QStringLiteral("Идет обновление базы данных."));
    // The version, and whether the work after the marker steps is done, in one read.
    const std::optional<schemastate::State> state = readSchemaState();
    // The Tag is set from the combined read, so it matches the version used below.
    if (state)
        SQLGetDBVersionTag = state->version;
    // If the combined read failed, the version is read alone and the completion work is treated as
    // not done.
    const int version = state ? state->version : readDBVersion();
    // No marker step follows the current version: nothing in the script to walk.
    if (version == dbscripts::kCurrentVersion) {
        // At the current version, when complete is false or unknown, only completeSchema runs and
        // the function still returns true.
        if (!state || !state->complete)
            completeSchema();
        return true;
    }
    const QStringList lines = dbscripts::upgradeScript().split(QLatin1Char('\n'));
    if (IOpeningProgress *progress = openingprogress::current())
        progress->startSteps(int(lines.size()));
    // Progress steps are counted in script lines; the callback advances the bar and lets the
    // window repaint during the walk.
    const QStringList remaining = dbscripts::linesFromMarker(lines, version, [] {
        if (IOpeningProgress *progress = openingprogress::current())
            progress->step();
        processPendingEvents();
    });
    if (IOpeningProgress *progress = openingprogress::current())
        progress->endSteps();
    if (!remaining.isEmpty()) {
        try {
            Tr.ensureStarted();
            SchemaBuilder(DB, Tr, showStatementError).run(remaining.join(QLatin1Char('\n')));
            Tr.commitRetaining();
        } catch (const fb::Error &) {
            ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Ошибочное обновление структуры базы данных! Обратитесь в службу поддержки!"),
                            ui::Icon::Warning);
        }
    }
    if (DB.isConnected())
        completeSchema();
    // Returning false tells startUp that the version may have changed and must be read again.
    return false;
}

void TmdData::completeSchema()
{
    // The version is read afresh because the script may have stopped short of the current one, and
    // the completion fits only the current schema.
    if (readDBVersion() == dbscripts::kCurrentVersion)
        schemacompletion::run(DB, showStatementError);
    // Password conversion runs at any version, after the completion step.
    convertPasswords();
}

void TmdData::convertPasswords()
{
    // Each step of the conversion checks whether it is still needed, so the next start
    // completes one that failed or was cut short.
    QString failure;
    try {
        userpasswords::convertPlainPasswords(DB);
        return;
    } catch (const fb::Error &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Engine errors and other std::exception failures both end in this one warning box, and the
    // next start tries the conversion again.
    ui::showMessage(QStringLiteral("Ошибка"), QStringLiteral("Не удалось преобразовать пароли пользователей:\r\n") + failure, ui::Icon::Warning);
}
