#pragma once

// Where the sheet of a new stock count comes from (TYPE_LIST_TOVARS).
enum class SheetSource {
    FromFile = 0,
    FromBase = 1,
    FromServer = 2,
    Empty = 3
};

// A stock count's source and options, as its header row holds them.
struct InventoryOptions
{
    SheetSource source = SheetSource::FromBase;
    bool zaprosQnt = false;     // QNT_TOVARS_ZAPROS
    bool findPrihod = false;    // FIND_PRIHOD
    bool addIfFind = false;     // ADD_IF_FIND
    bool addFromPrihod = false; // ADD_FROM_PRIHOD

    bool operator==(const InventoryOptions &) const = default;
};
