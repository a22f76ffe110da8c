#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace fb {
class Attachment;
class Transaction;
}

// One sold line of a stock line of the document, with its replacement.
struct PositionToChange
{
    QDateTime dtCheck;
    int checkId = 0;
    QString tradeName, fabrName;
    QVariant qntSale, priceWithDiscount;
    QString newTradeName, newFabrName; // TradeName, FabrName
    int newPrihodId = 0;               // NewPrihodID, 0 for none
    int salesId = 0;                   // the receipt line
    int prihodDocTovar = 0;            // its current stock line
};

// The rows of "Позиции для замены" and their work: filled for one document, which is
// remembered so that the deletion takes that document whatever the selector shows later.
class PositionsToChange
{
public:
    enum class Outcome {
        Deleted,
        NoReplacement,
        SameLine,
        NotFilled
    };

    PositionsToChange(fb::Attachment &db, fb::Transaction &tr) : db_(db), tr_(tr) {}

    // SQLListToUpdate for the document: every receipt line, of any state, on its stock lines.
    // Any id is a document, 0 included.
    void fill(int docId);
    void clear();
    int filledDocId() const { return docId_; }
    const QList<PositionToChange> &rows() const { return rows_; }

    // Sets NewPrihodID of a row and, when the stock line exists (SQLGetTN), its names.
    void setNewPrihodId(int row, int stockLineId);

    // Re-points every row to its replacement and deletes the filled document; stops
    // without a change when a row has no replacement or points to its own line.
    // Commits (retaining) in every case; a database error is thrown after that commit,
    // so the re-pointings done before it stay.
    Outcome deleteDocument();

private:
    fb::Attachment &db_;
    fb::Transaction &tr_;
    int docId_ = 0;
    bool filled_ = false;
    QList<PositionToChange> rows_;
};
