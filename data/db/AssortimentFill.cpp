/*
 * Runs the snapshot fill statement only when a fill is due, then clears it.
 */
#include "data/db/AssortimentFill.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

void AssortimentFill::ensureFilled()
{
    if (due_)
        fill();
}

void AssortimentFill::fill()
{
    fill_.execute();
    fill_.transaction().commitRetaining();
    due_ = false;
}
