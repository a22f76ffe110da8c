#pragma once
#include "platform/ui/MessageService.h"

namespace ui {

// Message boxes over QMessageBox and QInputDialog, parented to the active window.
class QtMessageService final : public MessageService
{
public:
    std::optional<Button> ask(const Message &message) override;
    std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial) override;
};

// Makes QtMessageService the process's message service (tests' fakes still
// take its place for as long as they live).
void installWidgetMessages();

}
