// The registered loggers by name: a hash table from a name to one logger bearing it, the
// first in registry order (the registry keeps it so). Open addressing with linear probing,
// at most half full, so a lookup hashes the name once and compares it with about one entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/logger.h"

namespace quillet {

class NameIndex {
  public:
    constexpr NameIndex() = default;

    // The logger indexed under `name` (NUL-terminated), or null.
    Logger* find(const char* name) const;
    // The same for a name that is a logger's own.
    Logger* find(const ScriptText& name) const;

    // Room for `names` names; false, changing nothing, when memory runs out.
    bool reserve(int32_t names);
    // `logger` becomes the one indexed under its name, in place of any other; room has been
    // reserved.
    void put(Logger* logger);
    // Forgets `name` and the logger indexed under it.
    void remove(const ScriptText& name);
    // Forgets every name; keeps the table.
    void clear();
    // Forgets every name and frees the table.
    void release();

  private:
    struct Entry {
        Logger* logger;  // null: the entry is free
        uint32_t hash;
    };

    // The entry holding `name`, or the free entry where probing for it ends.
    Entry& probe(const char* name, std::size_t length, uint32_t hash) const;
    void place(Entry entry);

    Entry* entries_ = nullptr;
    uint32_t mask_ = 0;  // the table has mask_ + 1 entries, a power of two
};

}  // namespace quillet
