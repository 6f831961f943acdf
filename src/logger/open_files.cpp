/*
 * Keeps a linked list of open files, each entry heading a list of its users. An opening reserves
 * an entry's memory first, then joins; leaving unlinks the user and frees an entry that has none
 * left. The use nodes belong to the callers.
 */
#include "logger/open_files.h"

#include <cstdlib>

#include "platform/no_code_at_load.h"

namespace quillet {

namespace {

struct Table {
    OpenFile* first;
    // Had by reserveOpenFile for the joinOpenFile that follows, which takes it or frees it.
    OpenFile* reserved;
};
static_assert(kNoCodeAtLoadOrUnload<Table>);
// Static storage starts zeroed: an empty list and no reserve.
Table table;

}  // namespace

OpenFile* findOpenFile(const platform::FileIdentity& identity) {
    for (OpenFile* file = table.first; file; file = file->next) {
        if (file->identity == identity) return file;
    }
    return nullptr;
}

bool reserveOpenFile() {
    if (!table.reserved) table.reserved = static_cast<OpenFile*>(std::malloc(sizeof(OpenFile)));
    return table.reserved != nullptr;
}

void releaseOpenFileReserve() {
    std::free(table.reserved);
    table.reserved = nullptr;
}

void joinOpenFile(OpenFileUse& use, const platform::FileIdentity& identity, uint64_t size) {
    OpenFile* file = findOpenFile(identity);
    if (file) {
        // The entry's running count stands; `size` is ignored here.
        releaseOpenFileReserve();
    } else {
        // Needs a successful reserveOpenFile before it: a null reserve would be written through
        // below.
        file = table.reserved;
        table.reserved = nullptr;
        *file = {identity, size, nullptr, table.first};
        table.first = file;
    }
    use.file = file;
    use.next = file->firstUse;
    file->firstUse = &use;
}

void leaveOpenFile(OpenFileUse& use) {
    OpenFile* const file = use.file;
    if (!file) return;
    // `link` addresses the pointer leading to each node, so unlinking the first needs no special
    // case.
    for (OpenFileUse** link = &file->firstUse; *link; link = &(*link)->next) {
        if (*link == &use) {
            *link = use.next;
            break;
        }
    }
    use.file = nullptr;
    use.next = nullptr;
    if (file->firstUse) return;
    for (OpenFile** link = &table.first; *link; link = &(*link)->next) {
        if (*link == file) {
            *link = file->next;
            break;
        }
    }
    std::free(file);
}

}  // namespace quillet
