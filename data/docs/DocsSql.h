#pragma once
#include <QDate>
#include <QString>

namespace fb {
class Dataset;
}

// The statements of the documents journal: the four lists, the lines of the current
// document and the choice lists, with their named conditions.
namespace docssql {

inline const QString kAllDistribs = QStringLiteral("<Все поставщики>");

// Incoming documents; conditions FromData, ToData, ByDistrib.
void setUpPrihodDocs(fb::Dataset &docs);
// Stock lines of the document :ID with their names and calculated sums.
void setUpPrihodTovars(fb::Dataset &lines);
// "<Все поставщики>" and every distinct supplier (DISTRIB_NAME).
QString prihodDistribList();

// Closed outgoing documents; conditions FromData, ToData, ByUser, ByTypePayOnKKM,
// ByTypePayNoKKM, ByTypePay. Only the state is written back.
void setUpRashodDocs(fb::Dataset &docs);
// Lines of the outgoing document :ID.
void setUpRashodTovars(fb::Dataset &lines);
// ID, NAME_USER: -1 "<Все пользователи>" and every user, by id.
QString userList();
// ID, NAME_PAY, USE_KKM: the payment kinds.
QString typeCheckList();

// Cash-in and cash-out orders, edited in place.
void setUpInOrders(fb::Dataset &orders);
void setUpOutOrders(fb::Dataset &orders);

// The incoming filters as the controls hold them; an invalid date sets no bound.
struct PrihodFilter
{
    QDate from, to;
    QString distrib = kAllDistribs;
};

// The outgoing filters: user -1 for all; payment kind -1 all, -2 register types,
// -3 the others, above 0 that type.
struct RashodFilter
{
    QDate from, to;
    int userId = -1;
    int payKind = -1;
};

// Which filter pages show their close button.
struct FilterMarks
{
    bool dates = false;
    bool second = false; // supplier, or user
    bool third = false;  // payment kind
};

// Switches the conditions and sets their parameters; the caller reopens the list.
FilterMarks applyPrihodFilter(fb::Dataset &docs, const PrihodFilter &filter);
FilterMarks applyRashodFilter(fb::Dataset &docs, const RashodFilter &filter);

}
