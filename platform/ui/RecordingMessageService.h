#pragma once
#include "platform/ui/MessageService.h"
#include <QList>
#include <QQueue>

namespace ui {

// Records every box and question and answers them from scripts (tests).
class RecordingMessageService : public MessageService
{
public:
    struct TextQuestion
    {
        QString caption;
        QString label;
        QString initial;
        bool operator==(const TextQuestion &) const = default;
    };

    std::optional<Button> ask(const Message &message) override;
    std::optional<QString> askText(const QString &caption, const QString &label, const QString &initial) override;

    // Queues the next answers, used in order.
    void answer(Button button) { answers.enqueue(button); }
    // Queues a box closed without an answer (Escape, its close button, the program quitting).
    void closeUnanswered() { answers.enqueue(std::nullopt); }
    void answerText(std::optional<QString> text) { textAnswers.enqueue(std::move(text)); }

    QList<Message> shown;              // every box, in order
    QList<TextQuestion> textQuestions; // every text question, in order
    QQueue<std::optional<Button>> answers;
    QQueue<std::optional<QString>> textAnswers;
    // Answer once `answers` is empty; unset: the box's default button, else its first button.
    std::optional<Button> defaultAnswer;
    // Answer to a text question once `textAnswers` is empty (unset: cancelled).
    std::optional<QString> defaultTextAnswer;

    // The texts of every box, in order.
    QStringList texts() const;
};

// A recording message service in place for the lifetime of the object.
using ScopedMessageFake = sys::ScopedFake<MessageServiceSlot, RecordingMessageService>;

}
