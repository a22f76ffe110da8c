#pragma once
#include <QString>
#include <functional>

namespace desk {

// Where the stock list's picks go.
enum class PickDirection { Receipt, Invoice };

// What the screens ask of each other. The main window fills these in when it
// links its screens; a screen asks here and never reaches another's widgets.
struct DeskServices
{
    PickDirection pickDirection = PickDirection::Receipt;
    // Recounts the stock snapshot (the stock screen's "Пересчитать").
    std::function<void()> recount;
    // Runs the invoice import now (the settings form's "Выполнить импорт данных").
    std::function<void()> importNow;
};

}
