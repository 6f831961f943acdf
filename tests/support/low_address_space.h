// The address space below 2 GiB taken whole, for as long as the object lives: storage the
// plugin asks for there (for an engine that keeps 32 bits of a result) then cannot be had.
// Reserved without access and without backing, so it costs no memory; given back when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "support/windows_memory.h"
#else
#include <sys/mman.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace quillet::test_support {

class LowAddressSpaceTaken {
  public:
    // Nothing in a 32-bit process, which would have no room left at all.
    LowAddressSpaceTaken() {
        if (sizeof(void*) < 8) return;
#ifdef _WIN32
        // Every free range, at the system's granularity of 64 KiB. Wine refuses parts of some
        // ranges it reports as free: a range refused whole is taken in halves.
        for (const auto& [base, end] : freeGranules()) take(base, end);
#else
        // Each gap between the mappings the system lists, taken at its very place (a hint is
        // taken where the range is free); twice, for what the first round's own reading of
        // the list mapped meanwhile.
        for (int round = 0; round < 2; ++round) {
            for (const auto& [start, end] : gapsBelow2GiB()) {
                void* at = reinterpret_cast<void*>(start);
                const std::size_t bytes = static_cast<std::size_t>(end - start);
                void* block =
                    mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (block == at) {
                    blocks_.emplace_back(block, bytes);
                } else if (block != MAP_FAILED) {
                    munmap(block, bytes);
                }
            }
        }
#endif
    }
    ~LowAddressSpaceTaken() {
        for (const auto& [block, bytes] : blocks_) {
#ifdef _WIN32
            VirtualFree(block, 0, kMemRelease);
#else
            munmap(block, bytes);
#endif
        }
    }
    LowAddressSpaceTaken(const LowAddressSpaceTaken&) = delete;
    LowAddressSpaceTaken& operator=(const LowAddressSpaceTaken&) = delete;

    // Whether the window is full: a page more cannot be had there.
    bool whole() const {
#ifdef _WIN32
        // No granule of what is left free can be had.
        for (const auto& [base, end] : freeGranules()) {
            for (std::uintptr_t at = base; at < end; at += kGranule) {
                if (void* block = VirtualAlloc(reinterpret_cast<void*>(at), kGranule, kMemReserve,
                                               kPageNoAccess)) {
                    VirtualFree(block, 0, kMemRelease);
                    return false;
                }
            }
        }
        return !blocks_.empty();
#else
        return !blocks_.empty() && gapsBelow2GiB().empty();
#endif
    }

  private:
    static constexpr std::uintptr_t kTwoGiB = std::uintptr_t{1} << 31;
#ifdef _WIN32
    static constexpr std::uintptr_t kGranule = 64 * 1024;

    // The free ranges below 2 GiB as VirtualQuery describes them, cut to whole granules.
    static std::vector<std::pair<std::uintptr_t, std::uintptr_t>> freeGranules() {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
        std::uintptr_t at = kGranule;
        MemoryRegion region{};
        while (at < kTwoGiB &&
               VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != 0) {
            const auto start = reinterpret_cast<std::uintptr_t>(region.base);
            std::uintptr_t end = start + region.size;
            if (end <= at) break;
            if (end > kTwoGiB) end = kTwoGiB;
            const std::uintptr_t base = (at + kGranule - 1) / kGranule * kGranule;
            const std::uintptr_t last = end / kGranule * kGranule;
            if (region.state == kMemFree && base < last) ranges.emplace_back(base, last);
            at = end;
        }
        return ranges;
    }

    void take(std::uintptr_t base, std::uintptr_t end) {
        const std::size_t bytes = static_cast<std::size_t>(end - base);
        if (void* block =
                VirtualAlloc(reinterpret_cast<void*>(base), bytes, kMemReserve, kPageNoAccess)) {
            blocks_.emplace_back(block, bytes);
            return;
        }
        if (bytes <= kGranule) return;
        const std::uintptr_t middle = base + (bytes / kGranule / 2) * kGranule;
        take(base, middle);
        take(middle, end);
    }
#else
    // Below it the system maps nothing for a process (vm.mmap_min_addr, as Linux sets it).
    static constexpr std::uintptr_t kLowestMapping = 64 * 1024;

    // The free ranges from kLowestMapping to 2 GiB, as /proc/self/maps shows the mappings.
    static std::vector<std::pair<std::uintptr_t, std::uintptr_t>> gapsBelow2GiB() {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> gaps;
        std::ifstream maps("/proc/self/maps");
        std::string line;
        std::uintptr_t free = kLowestMapping;
        for (int lines = 0; lines < 100000 && free < kTwoGiB && std::getline(maps, line); ++lines) {
            std::istringstream fields(line);
            uint64_t start = 0;
            uint64_t end = 0;
            char dash = 0;
            fields >> std::hex >> start >> dash >> end;
            if (start > free) gaps.emplace_back(free, std::min<uint64_t>(start, kTwoGiB));
            if (end > free) free = static_cast<std::uintptr_t>(end);
        }
        if (free < kTwoGiB) gaps.emplace_back(free, kTwoGiB);
        return gaps;
    }
#endif
    std::vector<std::pair<void*, std::size_t>> blocks_;
};

}  // namespace quillet::test_support
