#pragma once
// A catalogue put together in a test as a scan leaves it: entries linked in
// the given order on the program's heap, counted and totalled.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listen/listen.h"

using namespace listen;

// Sizes count up from 100 unless given, one per name.
inline SoundEntry* link_catalogue(Listen& l, const std::vector<std::string>& names,
                                  const std::vector<int32_t>& sizes = {}) {
    SoundEntry* prev = nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        SoundEntry* e = allocate_entry(l);
        std::snprintf(e->name, sizeof e->name, "%s", names[i].c_str());
        e->size = i < sizes.size() ? sizes[i] : int32_t(100 + i);
        e->prev = prev;
        if (prev) prev->next = e;
        else l.list_head = e;
        prev = e;
        ++l.file_count;
        l.total_bytes += e->size;
    }
    return l.list_head;
}
