#pragma once
#include <QList>
#include <QString>

// SQLInfoKKM: today's closed and returned receipts of register payment types on
// one register, by user, payment type and state.
namespace kkminfosql {
extern const char *const kInfoKKM; // :NUM_KKM
}

// One line of the information block printed after a Z report.
struct InfoLine
{
    QString text;
    qint16 align = 0; // 0 left, 1 right, 2 centre
    bool wide = false;
};

// A group of SQLInfoKKM.
struct InfoGroup
{
    QString user, payType, state;
    double fullSum = 0, discountSum = 0;
};

// The lines between the title and the closing feed: each group, then the total
// discount when there is one. Sums as "%.2f" with the workstation's separator.
QList<InfoLine> infoBlockLines(const QList<InfoGroup> &groups);
