// The item-list building blocks that the library and collection records share, by memory-map names.
#pragma once

#include "console/engine/ccollectionbase.h"
#include "console/engine/librarymapnames_p.h"

// The item of element `e` over `ch` channels and its parameters `first` to `last`, with the item
// flags `flags` (NS_CollectionItem bits).
#define COLLECTION_ITEM(e, ch, first, last, flags) \
    CollectionItem{NS_LibMap::e, ch, NS_LibMap::P_##e::first, NS_LibMap::P_##e::last, 0, std::uint16_t(flags)}

// Every record starts with the title, version, attribute and extra items at the slot channel and
// ends with the checksum item.
#define COLLECTION_HEADER_ITEMS                                                        \
    COLLECTION_ITEM(kBackupLibraryTitle, 1, kTitle1, kTitle4, 0xD800),                 \
        COLLECTION_ITEM(kBackupLibraryVersion, 1, kVersion, kVersion, 0x9800),         \
        COLLECTION_ITEM(kBackupLibraryAttribute, 1, kAttribute, kAttribute, 0x9800),   \
        COLLECTION_ITEM(kBackupLibraryExtra, 1, kExtra, kExtra, 0xD800)
#define COLLECTION_CHECKSUM_ITEM COLLECTION_ITEM(kBackupLibraryCheckSum, 1, kCheckSum, kCheckSum, 0x1800)
