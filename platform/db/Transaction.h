#pragma once
#include "AttachmentDependent.h"
#include <firebird/Interface.h>

namespace fb {

class Attachment;

struct TransactionOptions
{
    bool readOnly = false;
};

// A transaction on an attachment: read committed, record versions, wait on conflicts.
// Starts on start() or on first use by a statement. Several may run on one attachment.
// An active transaction is rolled back by the destructor and when the attachment
// disconnects.
class Transaction final : public AttachmentDependent
{
public:
    explicit Transaction(Attachment &attachment, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();                 // throws when already active
    void ensureStarted();
    bool isActive() const { return handle_ != nullptr; }

    void commit();
    void commitRetaining();       // writes become visible; stays active with its context
    void rollback();
    void rollbackRetaining();

    Attachment &attachment() const { return attachment_; }
    // The engine's handle, starting the transaction when needed.
    Firebird::ITransaction *handle();
    // Changes whenever the transaction ends; cursors opened before are gone then.
    unsigned generation() const { return generation_; }

    void releaseBeforeDetach() override;

private:
    void end();

    Attachment &attachment_;
    TransactionOptions options_;
    Firebird::ITransaction *handle_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace fb
