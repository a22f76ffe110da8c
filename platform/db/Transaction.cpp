/*
 * Implements the transaction lifecycle declared in Transaction.h. The engine handle is created
 * lazily, by start() or by handle(). commit, rollback and releaseBeforeDetach end it through the
 * handle's end call, and ended() then bumps the generation and clears the run flag. The retaining
 * variants keep the handle and only clear the run flag. Moves transfer the handle and the
 * generation, and the source is marked ended, so anything keyed on the source's generation no
 * longer matches.
 */
#include "platform/db/Transaction.h"
#include "platform/db/Attachment.h"
#include "platform/db/ParameterBlock.h"
#include <algorithm>

namespace fb {

Transaction::Transaction(Attachment &attachment, TransactionOptions options) : AttachmentDependent(attachment), options_(options) {}

Transaction::~Transaction() { releaseBeforeDetach(); }

Transaction::Transaction(Transaction &&other) noexcept
    : AttachmentDependent(other), options_(other.options_), handle_(std::move(other.handle_)), generation_(other.generation_),
      statementRun_(other.statementRun_)
{
    other.ended(); // its statements' cursors are not its own any more
}

Transaction &Transaction::operator=(Transaction &&other) noexcept
{
    if (this == &other)
        return *this;
    // Rolls back whatever this object still has active before its handle is replaced by the
    // source's, so that work is not carried over or lost silently.
    releaseBeforeDetach();
    AttachmentDependent::operator=(other);
    options_ = other.options_;
    handle_ = std::move(other.handle_);
    // The result is above both this object's and the source's generation, so cursors recorded
    // against either number stop matching; e.g. this 3 after the release and source 5 give 6.
    generation_ = std::max(generation_, other.generation_) + 1;
    statementRun_ = other.statementRun_;
    other.ended();
    return *this;
}

void Transaction::start()
{
    if (handle_)
        throw Error(QStringLiteral("Транзакция уже запущена"));
    Status &status = attachment().status();
    ParameterBlock tpb(attachment().client(), status, Firebird::IXpbBuilder::TPB);
    // The TPB asks for read or write by options_, read committed with record versions, and waiting
    // on lock conflicts.
    tpb.tag(options_.readOnly ? isc_tpb_read : isc_tpb_write).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_wait);
    // A timeout of 0 or less adds no lock-timeout tag, so a conflict is waited for as long as it
    // lasts.
    if (options_.lockTimeoutSeconds > 0)
        tpb.number(isc_tpb_lock_timeout, options_.lockTimeoutSeconds);
    handle_.reset(attachment().handle()->startTransaction(&status, tpb.length(), tpb.data()));
}

void Transaction::ensureStarted()
{
    if (!handle_)
        start();
}

Firebird::ITransaction *Transaction::handle()
{
    ensureStarted();
    return handle_.get();
}

void Transaction::commit()
{
    if (!handle_)
        return;
    // The handle's end runs the engine commit; ended() afterwards invalidates the cursors opened
    // under this generation.
    handle_.end([this](Firebird::ITransaction *transaction) { transaction->commit(&attachment().status()); });
    ended();
}

void Transaction::commitRetaining()
{
    // handle() starts the transaction when none is active, so this also works on a fresh object.
    handle()->commitRetaining(&attachment().status());
    statementRun_ = false;
}

void Transaction::commitRetainingIfRun()
{
    // The !handle_ case starts and commits an empty transaction, as the header describes.
    if (statementRun_ || !handle_)
        commitRetaining();
}

void Transaction::rollback()
{
    if (!handle_)
        return;
    handle_.end([this](Firebird::ITransaction *transaction) { transaction->rollback(&attachment().status()); });
    ended();
}

void Transaction::rollbackRetaining()
{
    handle()->rollbackRetaining(&attachment().status());
    statementRun_ = false;
}

void Transaction::releaseBeforeDetach() noexcept
{
    if (!handle_)
        return;
    // A broken connection cannot roll back: the handle is dropped then.
    handle_.endOrDrop([this](Firebird::ITransaction *transaction) { transaction->rollback(&attachment().status()); });
    // The generation changes even when only the handle was dropped.
    ended();
}

} // namespace fb
