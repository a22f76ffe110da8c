#pragma once
#include "platform/db/AttachmentDependent.h"
#include "platform/db/Handle.h"
#include <firebird/Interface.h>

namespace fb {

class Attachment;

struct TransactionOptions
{
    bool readOnly = false;
    int lockTimeoutSeconds = 0; // how long a conflict is waited for; 0: as long as it lasts
};

// A transaction on an attachment: read committed, record versions, wait on conflicts
// (a bounded time with a lock time-out, then the statement fails as an update conflict).
// Starts on start() or on first use by a statement. Several may run on one attachment.
// An active transaction is rolled back by the destructor and when the attachment
// disconnects. Movable without throwing: the moved-from object is inactive and may
// start again; the statements made on it stay with it.
class Transaction final : public AttachmentDependent
{
public:
    explicit Transaction(Attachment &attachment, TransactionOptions options = {});
    ~Transaction();
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&other) noexcept; // rolls back this one's active work first

    void start(); // throws when already active
    void ensureStarted();
    bool isActive() const { return bool(handle_); }

    void commit();
    void commitRetaining(); // writes become visible; stays active with its context
    // Commit-retaining when a statement ran in it since it started or last committed or
    // rolled back; after none there is nothing to make permanent. One not started yet
    // is started and committed, as commitRetaining does.
    void commitRetainingIfRun();
    void noteStatementRun() { statementRun_ = true; } // by Statement::execute
    void rollback();
    void rollbackRetaining();

    // The engine's handle, starting the transaction when needed.
    Firebird::ITransaction *handle();
    // Changes whenever the transaction ends; cursors opened before are gone then.
    unsigned generation() const { return generation_; }

    // Rolls back; a broken connection's transaction is only dropped. Never throws.
    void releaseBeforeDetach() noexcept override;

private:
    void ended()
    {
        ++generation_;
        statementRun_ = false;
    }

    TransactionOptions options_;
    Handle<Firebird::ITransaction> handle_;
    unsigned generation_ = 0;
    bool statementRun_ = false;
};

} // namespace fb
