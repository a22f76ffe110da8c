#pragma once

// A unit count of a pack split into whole packs and the units beyond them.
struct PortionSplit
{
    int units = 0;
    int packSize = 1;
    int wholePacks = 0; // units div packSize
    int restUnits = 0;  // units mod packSize
    // The quantity in packs the line takes: whole packs + rest / pack size.
    double packs() const { return wholePacks + double(restUnits) / packSize; }
};

// packSize above 1; a negative unit count counts as 0.
PortionSplit splitPortion(int units, int packSize);
