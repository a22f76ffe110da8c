#pragma once
#include <QList>
#include <QString>

namespace invoice {

// A file whose import failed, with the reason.
struct ImportFailure
{
    QString fileName;
    QString error;
    bool operator==(const ImportFailure &) const = default;
};

// Where a run shows its progress: KvironDesk's status bar, KvironSync's label and log.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    // Before a file's rows are written.
    virtual void loading(const QString &text) = 0;
    // At the end of a run that imported at least one file or deleted one for the closed
    // period: the count, then which invoices were deleted and why.
    virtual void loaded(const QString &text) = 0;
    // At the end of a run in which files failed, once for all of them.
    virtual void failed(const QList<ImportFailure> &failures) = 0;
};

// "Загружаю накладную " + the supplier's document number.
QString loadingText(const QString &distribNum);
// "Загружено " + count + " накладных".
QString loadedText(int count);
// The failures one per line: file name, colon, the error.
QString failuresText(const QList<ImportFailure> &failures);

}
