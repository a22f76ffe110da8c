#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The statements of the outgoing-invoice screen (lines: the receipt's own).
namespace naklad_sql {
extern const char *const kHeader;      // SQLHeader: :ID
extern const char *const kSetClient;   // the header's only write: CLIENT_ID by :ID
extern const char *const kSave;        // closes: :TYPE_PAY, :ID
extern const char *const kReserve;     // holds: :ID
}

// One item of the write-off type menu.
struct WriteOffType
{
    QString name;
    int id = 0;
};

// The payment types of PayTypeIds ("NAME=ID" lines) the menu offers: every named
// type but the four of the receipt's pay buttons; an id that is not a number is 0.
QList<WriteOffType> WriteOffTypes(const QStringList &payTypeIds, const std::array<QString, 4> &payButtonTypes);
