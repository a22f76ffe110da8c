#pragma once
#include "data/db/UData.h"
#include "data/settings/ProgParamsTable.h"
#include "data/settings/SettingsStore.h"
#include "data/settings/StoreConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <memory>

// KvironSync's variant of the data module: the settings store (root
// "Квирон_Учет") with the settings table, and the shared connection, opened
// but never created or upgraded. The database must be at schema version 43 or
// later.
class TSyncDataModule
{
public:
    static constexpr int kMinSchemaVersion = 43;

    TSyncDataModule(const QString &programDir, const QString &computerName, const QStringList &cmdLineParams);

    // Opens the connection when it is not open; a connection found broken is
    // dropped and opened again. Throws std::runtime_error with a Russian message
    // when the database cannot be opened (the file named) or its schema is too old
    // (the connection is closed), fb::Error for other failures.
    void ensureOpen();
    // ensureOpen() with its error kept as the text answered; empty on success.
    QString tryOpen();

    SettingsStore &store() { return *store_; }
    TmdData &data() { return *data_; }
    fb::Attachment &DB() { return data_->DB; }
    fb::Transaction &Tr() { return data_->Tr; }

private:
    bool connectionAlive();

    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<StoreConnectionSettings> connection_;
    std::unique_ptr<TmdData> data_;
    std::unique_ptr<ProgParamsTable> progParams_;
};
