/*
 * Lists a set's buttons in display order, with Ok first and Cancel last, whatever their flag
 * values are.
 */
#include "platform/ui/Message.h"
#include <QList>

namespace ui {

QList<Button> buttonList(Buttons set)
{
    static constexpr Button order[] = {Button::Ok, Button::Yes, Button::No, Button::Abort, Button::Retry, Button::Ignore, Button::Cancel};
    QList<Button> list;
    for (Button button : order)
        if (set.testFlag(button))
            list.append(button);
    return list;
}

}
