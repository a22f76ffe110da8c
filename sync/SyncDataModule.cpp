/*
 * Builds the sync program's data stack and keeps its database connection usable. The constructor
 * creates its objects in dependency order: the settings store, then the connection settings read
 * through it, then the data module on those settings, then the settings table on the data module's
 * attachment and transaction, which is finally handed back to the store. ensureOpen tests an
 * existing connection with a trivial query, drops it if the test fails, opens it when it is
 * closed, and refuses a schema older than kMinSchemaVersion. tryOpen turns those exceptions into
 * text.
 */
#include "sync/SyncDataModule.h"
#include "data/db/OpenFailure.h"
#include "platform/db/Error.h"

#include <stdexcept>

TSyncDataModule::TSyncDataModule(const QString &programDir, const QString &computerName, const QStringList &cmdLineParams)
{
    SettingsStoreOptions options;
    options.programDir = programDir;
    options.rootName = QString::fromUtf8(kSyncSettingsRoot);
    options.computerName = computerName;
    options.cmdLineParams = cmdLineParams;
    store_ = std::make_unique<SettingsStore>(options);
    connection_ = std::make_unique<StoreConnectionSettings>(*store_, programDir);
    data_ = std::make_unique<TmdData>(*connection_);
    progParams_ = std::make_unique<ProgParamsTable>(data_->DB, data_->Tr);
    // The table is built on data_'s DB and Tr, so the store can be given it only at this point,
    // after everything else exists.
    store_->setTable(progParams_.get());
}

bool TSyncDataModule::connectionAlive()
{
    // Only fb::Error counts as a dead connection; any other exception passes through to the
    // caller.
    try {
        fb::Transaction probe(data_->DB);
        // RDB$DATABASE always holds exactly one row, so this query succeeds whenever the
        // attachment works.
        fb::Statement ping(data_->DB, probe, QStringLiteral("select 1 from RDB$DATABASE"), fb::Statement::Parameters::None);
        ping.executeScalar();
        ping.close();
        probe.commit();
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

void TSyncDataModule::ensureOpen()
{
    // A connection that reports itself connected but fails the test is closed here, so the
    // isConnected check below sends it on to openDB.
    if (data_->isConnected() && !connectionAlive()) {
        try {
            data_->closeDB();
        } catch (const fb::Error &) {
            // the attachment is gone; the handles are dropped all the same
        }
    }
    if (data_->isConnected())
        return;
    try {
        data_->openDB();
    } catch (const fb::Error &error) {
        // If the connection is up despite the error, this is not a failed open, so the fb::Error
        // is rethrown unchanged.
        if (data_->isConnected())
            throw;
        const QString name = connection_->connectionParams().dbName;
        throw std::runtime_error(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(name, openfailure::reasonText(error, name)).toStdString());
    }
    int version = 0;
    try {
        // commitRetaining ends the read's work but keeps Tr usable for the statements that follow.
        version = data_->readDBVersion();
        data_->Tr.commitRetaining();
    } catch (const fb::Error &) {
        // An unreadable version counts as 0, which is below the minimum, so it leads to the
        // too-old refusal below.
        version = 0;
    }
    if (version < kMinSchemaVersion) {
        try {
            data_->closeDB();
        } catch (const fb::Error &) {}
        throw std::runtime_error(QStringLiteral("База данных версии %1 не подходит для программы обмена: нужна версия "
                                                "%2 или новее. Запустите Квирон-Учет, чтобы обновить базу данных.")
                                     .arg(version)
                                     .arg(kMinSchemaVersion)
                                     .toStdString());
    }
}

QString TSyncDataModule::tryOpen()
{
    try {
        ensureOpen();
        return {};
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}
