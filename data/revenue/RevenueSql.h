#pragma once
#include <QDate>

namespace fb {
class Dataset;
}

// SQLPays of the revenue window: one EXECUTE BLOCK over a date range. Its group
// statistics query is put together inside the block from fixed fragments that
// the detail flags choose; only dates and ids reach it, as parameters.
namespace revenuesql {
extern const char *const kPays;  // :DS, :DE, :DETAIL_BY_*, :USER_ID
extern const char *const kUsers; // SQLUsers: the "all users" row, then every user
}

// What one opening of SQLPays asks for.
struct RevenueQuery
{
    QDate from;              // DS
    QDate to;                // DE
    bool byDate = false;     // detail_by_date
    bool byDiscount = false; // detail_by_discount
    bool byTypePay = false;  // detail_by_type_pay
    int userId = 0;          // 0: all users, broken down by user; else only that user's receipts
};

// Sets the statement's parameters from the query.
void bindRevenueQuery(fb::Dataset &pays, const RevenueQuery &query);
