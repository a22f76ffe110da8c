#pragma once
#include <functional>

class QProgressBar;
class QWidget;
class QString;
namespace fb {
class Attachment;
}

struct MnnLoadLinks
{
    QProgressBar *progressBar = nullptr;         // the main window's bar
    std::function<void(const QString &)> status; // panel 0 of the status bar
    QWidget *window = nullptr;                   // repainted after each name
};

namespace desk {

// "Загрузить МНН" (sBitBtn2Click): asks the web service for every trade name without an
// MNN, with the progress bar and the name in the status bar, processing pending events
// after each name. Holds the long-task guard: a second press while it runs does nothing.
// A database error leaves it (what was stored stays).
void runMnnLoad(fb::Attachment &db, const MnnLoadLinks &links);

}
