/*
 * Runs a balance recount and then the snapshot rebuild under the long-task guard, keeping the
 * first failure of either step. Progress reports go to the caller and also process pending events,
 * but not user input. The signals started, rebuilding and rebuilt bracket the work, and failures
 * that rebuilt's handlers add are included in run's answer.
 */
#include "data/stock/RecountJob.h"
#include "data/stock/BalanceRecount.h"
#include "data/stock/StockListSql.h"
#include "platform/db/Error.h"
#include "platform/sys/LongTaskGuard.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace stock {

RecountJob::RecountJob(fb::Attachment &db, SnapshotFill fill, QObject *parent)
    : QObject(parent), tr_(db), recalc_(db, tr_, stocklistsql::recalcBalance()), fill_(std::move(fill))
{}

void RecountJob::addFailure(const QString &failure)
{
    if (failure_.isEmpty())
        failure_ = failure;
}

QString RecountJob::run()
{
    LongTaskGuard guard;
    // Without the guard nothing runs and the answer is empty, as for success.
    if (!guard.acquired())
        return {};
    failure_.clear();
    busy_ = true;
    // Clears busy_ even if something other than fb::Error leaves run.
    const auto notBusy = qScopeGuard([this] { busy_ = false; });
    emit started();
    const auto progress = [this](int position, int count) {
        if (progress_)
            progress_(position, count);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        tr_.ensureStarted();
        runBalanceRecount(recalc_, progress);
        tr_.commitRetaining();
    } catch (const fb::Error &e) {
        addFailure(e.message());
    }
    emit rebuilding();
    try {
        if (fill_)
            fill_();
    } catch (const fb::Error &e) {
        addFailure(e.message());
    }
    busy_ = false;
    emit rebuilt();
    // Copied after rebuilt so failures added by its handlers are included; then cleared for the
    // next run.
    const QString failure = failure_;
    failure_.clear();
    return failure;
}

} // namespace stock
