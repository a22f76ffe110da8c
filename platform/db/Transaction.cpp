#include "Transaction.h"
#include "Attachment.h"

namespace fb {

Transaction::Transaction(Attachment &attachment, TransactionOptions options)
    : attachment_(attachment), options_(options)
{
    attachment_.addDependent(this);
}

Transaction::~Transaction()
{
    releaseBeforeDetach();
    attachment_.removeDependent(this);
}

void Transaction::start()
{
    if (handle_)
        throw Error(QStringLiteral("Транзакция уже запущена"));
    Status &status = attachment_.status();
    Firebird::IXpbBuilder *tpb = attachment_.client().util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0);
    try {
        tpb->insertTag(&status, options_.readOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_wait);
        handle_ = attachment_.handle()->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    } catch (...) {
        tpb->dispose();
        throw;
    }
    tpb->dispose();
}

void Transaction::ensureStarted()
{
    if (!handle_)
        start();
}

Firebird::ITransaction *Transaction::handle()
{
    ensureStarted();
    return handle_;
}

void Transaction::end()
{
    handle_ = nullptr;
    ++generation_;
}

void Transaction::commit()
{
    if (!handle_)
        return;
    handle_->commit(&attachment_.status());
    end();
}

void Transaction::commitRetaining()
{
    handle()->commitRetaining(&attachment_.status());
}

void Transaction::rollback()
{
    if (!handle_)
        return;
    handle_->rollback(&attachment_.status());
    end();
}

void Transaction::rollbackRetaining()
{
    handle()->rollbackRetaining(&attachment_.status());
}

void Transaction::releaseBeforeDetach()
{
    if (!handle_)
        return;
    try {
        rollback();
    } catch (const Error &) {
        handle_->release(); // connection broken: drop the handle
        end();
    }
}

} // namespace fb
