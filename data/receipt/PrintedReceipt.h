#pragma once
#include <QString>
#include <optional>

// A receipt that the register printed but whose closing statement failed even
// when retried: it must not be printed again, only closed with its register
// number. Logout warns while one is remembered.
class PrintedReceiptMemo
{
public:
    struct Entry
    {
        int checkId = 0;
        QString numKKM;
    };

    void remember(int checkId, const QString &numKKM) { entry_ = Entry{checkId, numKKM}; }
    void forget() { entry_.reset(); }
    // The register number when this receipt was printed already.
    std::optional<QString> printedNumber(int checkId) const
    {
        if (entry_ && entry_->checkId == checkId)
            return entry_->numKKM;
        return std::nullopt;
    }
    bool hasEntry() const { return entry_.has_value(); }
    const std::optional<Entry> &entry() const { return entry_; }

private:
    std::optional<Entry> entry_;
};

namespace receipt {

// The logout warning while a printed receipt is not closed.
QString printedReceiptLogoutText(int checkId);
// The refusal of a change to a receipt printed and not closed.
QString printedReceiptFrozenText(int checkId);
// The report of a close or hold that changed no row.
QString noRowChangedText(int checkId);

}
