#pragma once
#include "data/db/IConnectionSettings.h"
#include "data/db/SchemaState.h"
#include "data/db/UserPasswords.h"
#include "platform/db/Attachment.h"
#include "platform/db/PendingConnect.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace fb {
class Error;
}

// The data module: the one connection DB with its default transaction Tr, the
// statements several screens share, and the start-up that opens, creates and
// upgrades the database.
class TmdData : public QObject
{
    Q_OBJECT
public:
    explicit TmdData(IConnectionSettings &settings, QObject *parent = nullptr);
    ~TmdData() override;

    // The start-up. First `prepareServices` (the report export filters and the settings
    // document): its exceptions leave this call, for the application's error box, and
    // nothing else runs. Then: open, else create (only when the file is missing and
    // the settings allow a new one there), upgrade from the stored version, open
    // again and read the version. Errors of these steps end the start-up quietly
    // (some are shown first); the module is usable in every case.
    void DataModuleCreate(const std::function<void()> &prepareServices = {});
    // The start-up again, without the services (the connection fields were changed
    // while nothing was connected). True when connected.
    bool retryStartUp();

    // Opens DB with the settings read afresh (DBBeforeConnect), then runs the
    // after-connect statement (DBAfterConnect). Nothing happens when already open.
    // Throws fb::Error (an after-connect failure leaves the connection open).
    void openDB();
    // Starts the open with the settings as they are now on a thread of its own, so
    // that a window paints meanwhile; the start-up's open takes it (or undoes it when
    // the settings have changed since). Until then DB is not to be used, but through
    // isConnected(), which waits for it.
    void beginOpening();
    void closeDB();
    bool isConnected() const;

    // Runs a shared write statement and commits Tr retaining its context.
    void executeAndCommit(fb::Statement &statement);

    // SQLGetDBVersion run again: the stored schema version, also kept as its Tag.
    int readDBVersion();
    // The Tag of SQLGetDBVersion: the version read last (0 before any).
    int SQLGetDBVersionTag = 0;

    // The login lookup: the user whose stored hash matches the typed password, or none.
    // Calls onUserParams (SQLGetUserParamsAfterExecute) with the result.
    std::optional<UserParams> SQLGetUserParams(const QString &password);
    std::function<void(const std::optional<UserParams> &)> onUserParams;

    // Takes the text of a failed switch to forced writes in place of its box
    // (a program without a user at the screen logs it).
    std::function<void(const QString &)> onForcedWritesFailure;

    // Set by the start-up when the database could not be opened and the
    // connection settings were lost (see IConnectionSettings): nothing was
    // created; the main window shows ConnectionSettingsMissingText with the
    // settings form's connection fields.
    bool ConnectionSettingsMissing = false;
    // Set by the start-up when the database could not be opened or made and the
    // reason was shown (the file of this computer's settings has gone, the open or
    // the creation failed): the main window shows the connection fields.
    bool ConnectionFailed = false;
    // The message of a database of this computer that has gone.
    static QString databaseMissingText(const QString &dbName);
    static inline const QString ConnectionSettingsMissingText =
        QStringLiteral("Не удалось прочитать настройки подключения к базе данных этого компьютера (файлы regparams.xml и"
                       " regparams.bak отсутствуют, повреждены или не содержат его раздела). Новая база данных не создана:"
                       " укажите расположение базы данных в настройках подключения.");

    fb::Attachment DB;
    fb::Transaction Tr;

    fb::Statement SQLGetDBVersion;
    fb::Statement SQLAfterConnect;
    fb::Statement SQLFillAssortiment;
    // The login's mark of the stock changes the stock screen answers for (the snapshot
    // itself is kept by the database).
    fb::Statement SQLMarkAssortiment;
    fb::Statement SQLGetShortKey;
    fb::Statement SQLCountReserved;

private:
    ConnectionParams DBBeforeConnect();
    // True when the open that beginOpening() started had these options and attached
    // (its error is thrown); false when there was none or it was undone.
    bool takeOpening(const fb::ConnectOptions &options);
    void DBAfterConnect();
    // On the opening's thread, right after its attach: the after-connect statement
    // and the schema state's read, which the start-up then finds done.
    void workAhead();
    // The schema state, as read ahead or read now.
    std::optional<schemastate::State> readSchemaState();
    void startUp();
    // After a failed open: a new database when the file is missing and may be made
    // there, else the reason shown (or, for lost settings, set). True when connected.
    bool openOrCreateAfter(const fb::Error &error, const ConnectionParams &params);
    bool createDatabase(const ConnectionParams &params);
    // The reason, with the file left behind removed when it is this creation's.
    void reportCreationFailure(const fb::Error &error, const ConnectionParams &params, bool removePartMade);
    // True when the version it read stands: nothing of the upgrade script ran.
    bool upgradeDatabase();
    // After the marker steps: the final rules and wider settings values for a database
    // at the current version, then the password conversion (a failure is shown).
    void completeSchema();
    void convertPasswords();
    void showInfo(const QString &text);
    // Forced writes are on for every database the program works on: checked at every
    // open and switched on when off (a first start may have ended before its switch).
    // A failure to switch is shown (or handed to onForcedWritesFailure); the
    // connection stays usable.
    void ensureForcedWrites();
    bool forcedWritesOn();

    IConnectionSettings &settings_;
    std::unique_ptr<fb::PendingConnect> opening_;
    struct WorkAhead
    {
        bool afterConnectRun = false;
        std::exception_ptr afterConnectError;
        std::optional<std::optional<schemastate::State>> state; // set when read
    };
    WorkAhead ahead_;
};

// The data module of the program (set while it exists).
extern TmdData *mdData;

// The text of the shared statements (also used by tests and benchmarks).
namespace sharedsql {
extern const char *const kGetDBVersion;
extern const char *const kAfterConnect;
extern const char *const kFillAssortiment;
extern const char *const kMarkAssortiment;
extern const char *const kChangedAssortiment;
extern const char *const kGetShortKey;
extern const char *const kCountReserved;
extern const char *const kAddUpdateTradeName;
extern const char *const kAddUpdateFabrName;
}
