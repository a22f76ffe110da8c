/*
 * Test message service: each call is recorded first, then answered from the scripted queue and,
 * once that is empty, from the fallbacks.
 */
#include "platform/ui/RecordingMessageService.h"

namespace ui {

std::optional<Button> RecordingMessageService::ask(const Message &message)
{
    shown.append(message);
    if (!answers.isEmpty())
        return answers.dequeue();
    if (defaultAnswer)
        return *defaultAnswer;
    // The fallbacks in order are defaultAnswer, then the box's default button, then the first of
    // buttonList, and Ok when the set is empty.
    if (message.defaultButton != Button::NoButton)
        return message.defaultButton;
    const QList<Button> list = buttonList(message.buttons);
    return list.isEmpty() ? Button::Ok : list.first();
}

std::optional<QString> RecordingMessageService::askText(const QString &caption, const QString &label, const QString &initial)
{
    // Text questions are recorded the same way; an empty queue answers defaultTextAnswer, which
    // unset means cancelled.
    textQuestions.append({caption, label, initial});
    if (!textAnswers.isEmpty())
        return textAnswers.dequeue();
    return defaultTextAnswer;
}

QStringList RecordingMessageService::texts() const
{
    QStringList list;
    for (const Message &message : shown)
        list.append(message.text);
    return list;
}

}
