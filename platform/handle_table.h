// A backend's windows and controls behind small numbers from 1, so that the
// app never holds a toolkit pointer. Entries live until the program ends.
#pragma once
#include <memory>
#include <vector>

#include "platform/toolkit.h"

namespace platform {

template <class Entry>
class HandleTable {
public:
    Handle Add(std::unique_ptr<Entry> entry) {
        entries_.push_back(std::move(entry));
        return static_cast<Handle>(entries_.size());
    }
    Entry* Find(Handle h) const {
        return h >= 1 && static_cast<size_t>(h) <= entries_.size() ? entries_[static_cast<size_t>(h - 1)].get()
                                                                  : nullptr;
    }
    template <class Match>
    Entry* FindIf(Match match) const {
        for (const auto& entry : entries_)
            if (match(*entry)) return entry.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The one table of a backend's entries. Each backend's Entry is its own type,
// so each backend has its own table.
template <class Entry>
HandleTable<Entry>& Registry() {
    static HandleTable<Entry> table;
    return table;
}

}  // namespace platform
