#pragma once
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QObject>
#include <QString>
#include <functional>

namespace stock {

// The recount of every balance (RECALC_BALANCE) and the snapshot rebuild after it, as
// one long task: the stock screen's "Пересчитать остатки", the outgoing invoice, the
// documents, the end of a stock count and the invoice import ask for it. The recount
// runs on a statement and a transaction of its own, processing pending events (but
// user input) at each report of its progress.
class RecountJob final : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(int position, int count)>;
    using SnapshotFill = std::function<void()>;

    // `fill`: the snapshot rebuild (the data module's SQLFillAssortiment, committed
    // retaining before and after).
    RecountJob(fb::Attachment &db, SnapshotFill fill, QObject *parent = nullptr);

    // Every 30th position with the count of stock lines, then (0, 0) once the query is
    // closed.
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    const SnapshotFill &snapshotFill() const { return fill_; }
    void setSnapshotFill(SnapshotFill fill) { fill_ = std::move(fill); }

    // Holds the long-task guard and does nothing without it. The rebuild runs whether or
    // not the recount succeeded; the lists over the snapshot are read again after it
    // (rebuilding(), rebuilt()). Answers the first failure (of the recount, the rebuild
    // or a list's reading, see addFailure), empty when there was none.
    QString run();
    // Set from the start of the recount to the end of the rebuild.
    bool isBusy() const { return busy_; }
    // A list read again after the rebuild failed: kept for run()'s answer unless an
    // earlier step failed.
    void addFailure(const QString &failure);

signals:
    void started();
    // The rebuild starts: the lists over the snapshot remember their place.
    void rebuilding();
    // The rebuild is over: the lists read the snapshot again.
    void rebuilt();

private:
    fb::Transaction tr_;
    fb::Statement recalc_;
    SnapshotFill fill_;
    Progress progress_;
    bool busy_ = false;
    QString failure_;
};

} // namespace stock
