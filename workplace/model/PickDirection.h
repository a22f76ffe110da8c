#pragma once
#include <QObject>

namespace desk {

// Where the stock list's picks go; the values are the items of the stock
// screen's direction combo "Направление записи".
enum class PickDirection {
    None = -1,
    Receipt = 0,
    Invoice = 1,
    Inventory = 2,
    Defects = 3,
    PrintList = 4,
};

// The pick direction: the main window sets it per tab, the stock screen's combo
// shows it and sets it when the user changes it.
class PickDirectionValue final : public QObject
{
    Q_OBJECT
public:
    PickDirection get() const { return value_; }
    // `changed` follows only a real change.
    void set(PickDirection direction);

signals:
    void changed();

private:
    PickDirection value_ = PickDirection::None;
};

}
