/*
 * Rebuilds the key-code-to-action map, keeping the first action seen per code.
 */
#include "workplace/model/HotKeyTable.h"

void desk::HotKeyTable::assign(const QList<Entry> &entries)
{
    actions_.clear();
    for (const Entry &entry : entries) {
        if (!actions_.contains(entry.code))
            actions_.insert(entry.code, entry.action);
    }
}
