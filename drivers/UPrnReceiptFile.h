#pragma once
// PrnReceiptFile: the file printer's text files. Each line starts with an
// alignment mark ("^@" centred wide, "^" centred, "<" left, ">" right);
// stored in Windows-1251 with CR LF after every line.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace prn {

struct ReceiptHeader
{
    QString OrgName;
    QString INN;
    QString PointAddress;
    QString CheckNumber;
};

// Lines of a sale receipt; lines with an empty name are left out, also from the total.
QStringList receiptLines(const ReceiptHeader &header, const QStringList &Names, const QList<double> &Prices, const QList<double> &Quantities,
                         const QStringList &Footer, const QDateTime &now);
// Lines of an X (kind 'X') or Z (kind 'Z') report.
QStringList reportLines(char kind, const QDateTime &now);

// "ddMMyysszzz" (day, month, year, seconds, milliseconds), without ".prn".
QString receiptBaseName(const QDateTime &now);
// "XOtch" or "ZOtch" + "ddMMyyyy" + ".prn".
QString reportFileName(char kind, const QDate &day);

}
