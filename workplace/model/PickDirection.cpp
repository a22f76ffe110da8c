/*
 * Stores the pick direction and emits changed only when it differs.
 */
#include "workplace/model/PickDirection.h"

namespace desk {

void PickDirectionValue::set(PickDirection direction)
{
    if (direction == value_)
        return;
    value_ = direction;
    emit changed();
}

}
