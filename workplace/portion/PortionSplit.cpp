/*
 * Splits a unit count into whole packs and leftover units; e.g. 7 units of 3 give 2 packs and 1
 * unit.
 */
#include "workplace/portion/PortionSplit.h"

#include <algorithm>

PortionSplit splitPortion(int units, int packSize)
{
    PortionSplit split;
    split.packSize = std::max(1, packSize);
    split.units = std::max(0, units);
    split.wholePacks = split.units / split.packSize;
    split.restUnits = split.units % split.packSize;
    return split;
}
