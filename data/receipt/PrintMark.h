#pragma once
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace fb {
class Attachment;
class Statement;
class Transaction;
}

// The mark a workstation puts in a receipt row before it asks the register to print
// the sale or the return of it: committed before the print and cleared by the
// close's own commit, it keeps every other workstation off the row, and the server's
// disconnect rule keeps a marked open receipt. The workstation's name and instance
// stay in the row after the close, so a start can tell its own close from another's.
namespace receipt {

// This program instance: the computer's name and a digest of the instance slot of
// its journals on the database (so two instances on one computer differ and a
// restarted one finds its own marks).
struct Workstation
{
    QString computer; // PRINT_COMPUTER
    QString instance; // PRINT_INSTANCE
};
Workstation thisWorkstation(const QString &databaseName);

// Whose marks count as this workstation's own. A mark is the instance's that set it
// (OfInstance): only that instance marks the row again, lists or takes it, or clears
// it, so two instances of one computer keep off each other's print. A print recorded
// in a journal this start holds is finished whichever instance of this computer
// marked it (OfComputer): the journal shows it was printed here, and the instance that
// marked it may be gone (a journal taken over from the earlier version, a program
// folder or a database moved with its journals). Another computer's mark is never
// this workstation's.
enum class OwnMarks {
    OfInstance,
    OfComputer
};

// The SQL condition "marked by this workstation" on the TBL_CHECK row of the
// statement (`alias` its qualifier, as "C."), with the parameter bindOwnMarks binds.
QString ownMarkSql(OwnMarks whose, const QString &alias = {});
// "Not marked, or marked by this workstation".
QString notMarkedByOthersSql(OwnMarks whose, const QString &alias = {});
// The parameter ownMarkSql names and its value for `workstation`.
std::pair<QString, QString> ownMarkParam(OwnMarks whose, const Workstation &workstation);
void bindOwnMarks(fb::Statement &statement, OwnMarks whose, const Workstation &workstation);

enum class MarkKind {
    None = 0,
    Sale = 1,
    Return = 2
};

// The mark columns of a row: the kind (None when not marked) and who marked or
// closed it last.
struct PrintMark
{
    MarkKind kind = MarkKind::None;
    QString computer;
    QString instance;

    bool marked() const { return kind != MarkKind::None; }
    bool isOf(const Workstation &workstation, OwnMarks whose = OwnMarks::OfInstance) const
    {
        return whose == OwnMarks::OfInstance ? !instance.isEmpty() && instance == workstation.instance
                                             : !computer.isEmpty() && computer == workstation.computer;
    }
};

// The row's mark; none when there is no such row.
std::optional<PrintMark> printMarkOf(fb::Attachment &db, fb::Transaction &transaction, int checkId);
// The same in a transaction of its own.
std::optional<PrintMark> printMarkOf(fb::Attachment &db, int checkId);

// Marks the receipt for `kind` by `workstation` in `transaction` (not committed): a
// sale only on this connection's open receipt, a return only on a closed one, and
// neither when another workstation's mark is there. False when no row was marked.
bool setPrintMark(fb::Attachment &db, fb::Transaction &transaction, int checkId, MarkKind kind, const Workstation &workstation);
// The same with the statement of one kind prepared at its first use and kept, for a
// screen that marks every receipt it pays.
class PrintMarker
{
public:
    PrintMarker(fb::Attachment &db, fb::Transaction &transaction, MarkKind kind);
    ~PrintMarker();
    PrintMarker(const PrintMarker &) = delete;
    PrintMarker &operator=(const PrintMarker &) = delete;

    bool set(int checkId, const Workstation &workstation);

private:
    std::unique_ptr<fb::Statement> mark_; // none for MarkKind::None
};
// Clears the workstation's own mark of `kind` on the receipt and commits `transaction`
// retaining; when that fails, rolls it back retaining and clears in a transaction of
// its own. A mark still left is cleared by the workstation's next start.
void clearPrintMark(fb::Attachment &db, fb::Transaction &transaction, int checkId, MarkKind kind, const Workstation &workstation);
// The same committed in a transaction of its own; false when it failed.
bool clearPrintMark(fb::Attachment &db, int checkId, MarkKind kind, const Workstation &workstation, OwnMarks whose = OwnMarks::OfInstance);

// Clears the workstation's marks of `kind` on receipts other than `keep` and commits:
// those a start finds without a journal record were never printed. Answers how many.
int releaseOwnMarks(fb::Attachment &db, MarkKind kind, const Workstation &workstation, const QList<int> &keep);

// What a workstation is told when it may not take, hand off, delete or return a
// marked receipt; empty when the row is not marked.
QString markedReceiptText(int checkId, const PrintMark &mark);
// The same read from the row when another workstation marked it; empty when the
// row is not marked, gone, or marked by this workstation.
QString markedElsewhereText(fb::Attachment &db, int checkId);

// Why a statement on the receipt changed no row: another workstation's mark (as
// markedElsewhereText), else receipt::noRowChangedText.
QString rowNotChangedText(fb::Attachment &db, int checkId);

// The workstation as a text names it after "на": "рабочем месте «<computer>»", or
// "другом рабочем месте" when not known.
QString workstationName(const PrintMark &mark);

}
