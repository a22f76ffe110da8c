#pragma once
#include "data/receipt/FiscalRegister.h"
#include "data/receipt/PrintMark.h"
#include "data/receipt/PrintedJournal.h"
#include "data/receipt/PrintedReceipt.h"
#include "data/receipt/ReceiptNumbers.h"
#include "data/receipt/ReceiptSettings.h"

#include <QString>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}
namespace receipt {
class RegisterSession;
}

// How a return of a paid receipt went.
struct ReturnResult
{
    enum Kind {
        Returned,         // printed (now or before) and the receipt is in state 4
        RegisterOff,      // the settings do not use the register
        NotClosed,        // the receipt is not closed (returned already, deleted)
        NoRegisterNumber, // sold without the register: nothing to refund through it
        NotConnected,     // no driver, or it did not connect
        Busy,             // another long task runs
        DeviceFailed,     // the register did not print: deviceCode
        DeviceThrew,      // the driver raised an error: error
        StateNotStored,   // printed, but the state change failed: error
        ReadFailed,       // the receipt row could not be read or locked: error
        MarkedElsewhere,  // another workstation prints its sale or return: error names it
    };
    Kind kind = ReadFailed;
    int deviceCode = 0;
    QString error;
};

// The return of a closed receipt through the register: the receipt row is locked
// and re-checked to be closed, the return receipt is printed, and only then is the
// state set to 4 and committed. A return that printed but whose state change failed
// is remembered in `refunded`, so the next try only stores the state; `journal`
// keeps it across a crash (started before the print, printed after it).
class ReceiptReturn
{
public:
    ReceiptReturn(fb::Attachment &db, PrintedReceiptMemo &refunded, PrintedJournal journal = PrintedJournal())
        : db_(db), refunded_(refunded), journal_(std::move(journal))
    {}

    ReturnResult run(int checkId, const ReceiptSettings &settings, const FiscalRegisterFactory &registers);

private:
    struct LockedReceipt;
    // The receipt row, locked for the transaction; none when there is no such row.
    std::optional<LockedReceipt> lockReceipt(fb::Transaction &tr, int checkId);
    // Marks the locked receipt as returned by this workstation, commits the mark and
    // locks the row again; the result when the return cannot go on.
    std::optional<ReturnResult> markForReturn(fb::Transaction &tr, int checkId);
    // Clears the mark of a return that was not printed.
    void unmark(fb::Transaction &tr, int checkId);
    // The return receipt through the session, journalled before and after the
    // print; the result when it was not printed.
    std::optional<ReturnResult> print(receipt::RegisterSession &session, int checkId, const LockedReceipt &receipt, const QString &password);
    PrintedJournal::Entry journalEntry(PrintedJournal::State state, int checkId, Kopecks sum, int payType, const QString &numKKM) const;

    fb::Attachment &db_;
    PrintedReceiptMemo &refunded_;
    PrintedJournal journal_;
    receipt::Workstation workstation_;
};

namespace receipt {

// Sets a closed receipt (state 3) to returned (4, its lines moving to a new held
// receipt) and commits; false when no row was in state 3 without another computer's
// mark (the return finishes a print of this computer, receipt::OwnMarks::OfComputer).
bool storeReturned(fb::Attachment &db, fb::Transaction &transaction, int checkId);

}

// The text a result is shown with ("Сообщение" for RegisterOff and NoRegisterNumber,
// "Ошибка" for the rest); empty when nothing is shown.
QString returnResultText(const ReturnResult &result, int checkId);

// The first question of a return.
QString returnQuestionText(int checkId, Kopecks sum);
