#pragma once
#include "platform/db/Client.h"
#include "platform/db/ConnectOptions.h"
#include "platform/db/Handle.h"
#include "platform/db/LockFolderGuard.h"
#include "platform/db/Status.h"
#include "platform/db/TextCodec.h"
#include <firebird/Interface.h>
#include <memory>
#include <vector>

namespace fb {

class AttachmentDependent;
class ParameterBlock;

// One connection to a database. It may be connected, disconnected and connected again;
// transactions and statements made on it stay valid across that (statements prepare
// again). Use on one thread. It stays where it is made (not movable): everything made
// on it refers to it. While it holds a local file, it holds that file's lock-folder guard.
class Attachment final
{
public:
    explicit Attachment(Client &client);
    ~Attachment(); // disconnects
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // Throws fb::Error; a connected attachment disconnects first.
    void connect(const ConnectOptions &options);
    // Creates the database file (never over an existing one) and stays connected to it.
    void create(const CreateOptions &options);
    // Rolls back open transactions, stops listeners, detaches. Never throws; a broken
    // connection is just dropped.
    void disconnect();
    // Deletes the database file; the attachment is disconnected afterwards.
    void dropDatabase();

    bool isConnected() const { return bool(handle_); }
    const ConnectOptions &options() const { return options_; }
    Client &client() const { return client_; }
    // Changes with every connect; statements compare it to know they must prepare again.
    unsigned generation() const { return generation_; }

    // The engine's handle; throws fb::Error when not connected.
    Firebird::IAttachment *handle();
    // Whether the database waits for the disk on each write (the database's info item,
    // read without a monitoring snapshot). Throws fb::Error when not connected.
    bool forcedWrites();
    // Codec of the connection character set.
    TextCodec &codec() { return codec_; }
    // A status for calls on this attachment (messages decoded with its charset).
    Status &status() { return status_; }

    // Appends to the list of dependents, or takes out of it; neither allocates.
    void addDependent(AttachmentDependent *dependent) noexcept;
    void removeDependent(AttachmentDependent *dependent) noexcept;

private:
    ParameterBlock connectParameters(const ConnectOptions &options);
    void adopt(Firebird::IAttachment *handle, const ConnectOptions &options, LockFolderGuard guard);
    void releaseDependents();

    Client &client_;
    ConnectOptions options_;
    TextCodec codec_;
    Status status_;
    Handle<Firebird::IAttachment> handle_;
    LockFolderGuard guard_;
    unsigned generation_ = 0;
    AttachmentDependent *firstDependent_ = nullptr; // in the order they joined
    AttachmentDependent *lastDependent_ = nullptr;
};

} // namespace fb
