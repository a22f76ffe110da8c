#pragma once
#include <QString>

namespace fb {
class Attachment;
}

// Receipts set aside (state 2) and brought back, each change in a transaction of
// its own made permanent at once.
namespace heldreceipts {

// The list of held and open receipts with positions, without the caller's own
// (:CUR_CHECK) and those another workstation is printing (marked by another than
// this instance, receipt::OwnMarks::OfInstance, bound by receipt::ownMarkParam), with the cashier's name, the sum after discount and the payment
// type's USE_KKM.
extern const char *const kReservedDocs;
// The lines of one receipt (:ID) in database order.
extern const char *const kReservedTovars;

// Sets this connection's open receipt aside. False when no row changed (no such
// receipt any more, or it is not this connection's open receipt now).
bool holdReceipt(fb::Attachment &db, int checkId);

// Makes a held or open receipt this connection's open receipt. False when it is
// neither any more (sold, deleted meanwhile), a workstation is printing it, or another
// workstation holds its row.
bool recallReceipt(fb::Attachment &db, int checkId);

// Why a hold changed nothing, and why a recall was refused (for the message box).
QString holdFailedText(int checkId);
QString recallRefusedText(int checkId);

// The picture of the held-receipt count: n - 1 for 1..9, 9 for ten and more, -1 for none.
int heldCountPicture(int count);

}
