/*
 * Holds every mapping in an ordered map keyed by start address, guarded by one mutex, and checks
 * each driver-side access against it. map gives a program buffer the first aligned free place in
 * the program range, with kGuardGap unmapped bytes after its predecessor and before its successor;
 * mapWindow pins part of shared storage at a fixed address at or above kProgramLimit. resolve and
 * resolveUpTo look up the mapping that holds an address and bound the requested length by it.
 */
#include "base/AddressSpace.h"

#include <algorithm>
#include <iterator>

namespace base {

namespace {

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Every mapping occupies at least one address so that each has its own.
uint64_t Span(size_t size) { return size == 0 ? 1 : size; }

}  // namespace

AddressSpace& AddressSpace::instance() {
    static AddressSpace space;
    return space;
}

uint32_t AddressSpace::map(uint8_t* p, size_t size) {
    // A null buffer, or one larger than the whole program range, gets 0.
    if (p == nullptr || size > kProgramLimit - kProgramBase) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t candidate = kProgramBase;
    for (const auto& [start, mapping] : mappings_) {
        if (start >= kProgramLimit) break;
        uint64_t end = uint64_t(start) + Span(mapping.size);
        if (end + kGuardGap <= candidate) continue;
        if (candidate + Span(size) + kGuardGap <= start) break;
        // No room before this mapping: move past it plus the guard gap, aligned; e.g. a mapping at
        // 0x10000 of 0x100 bytes moves the candidate to AlignUp(0x11100) = 0x12000.
        candidate = AlignUp(end + kGuardGap, kAlignment);
    }
    if (candidate + Span(size) > kProgramLimit) return 0;
    uint32_t address = uint32_t(candidate);
    mappings_[address] = Mapping{p, size, nullptr};
    return address;
}

bool AddressSpace::mapWindow(uint32_t address, std::shared_ptr<std::vector<uint8_t>> owner,
                             size_t offset, size_t size) {
    if (!owner || address < kProgramLimit || offset > owner->size() ||
        size > owner->size() - offset || uint64_t(address) + Span(size) > 0x100000000ull) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = mappings_.lower_bound(address);
    // A window already starting here is dropped before the overlap checks.
    if (next != mappings_.end() && next->first == address) next = mappings_.erase(next);
    if (next != mappings_.end() && uint64_t(address) + Span(size) > next->first) return false;
    if (next != mappings_.begin()) {
        auto previous = std::prev(next);
        if (uint64_t(previous->first) + Span(previous->second.size) > address) return false;
    }
    uint8_t* bytes = owner->data() + offset;
    mappings_[address] = Mapping{bytes, size, std::move(owner)};
    return true;
}

bool AddressSpace::unmap(uint32_t address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return mappings_.erase(address) == 1;
}

std::map<uint32_t, AddressSpace::Mapping>::const_iterator AddressSpace::find(
    uint32_t address) const {
    // upper_bound then one step back gives the last mapping starting at or before address; an
    // address beyond its span is unmapped.
    auto it = mappings_.upper_bound(address);
    if (it == mappings_.begin()) return mappings_.end();
    --it;
    if (uint64_t(address) - it->first >= Span(it->second.size)) return mappings_.end();
    return it;
}

uint8_t* AddressSpace::resolve(uint32_t address, size_t size) const {
    if (address == 0) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(address);
    if (it == mappings_.end()) return nullptr;
    size_t offset = address - it->first;
    // Compared by subtraction so offset plus size cannot overflow; a range crossing the mapping's
    // end fails.
    if (offset > it->second.size || size > it->second.size - offset) return nullptr;
    return it->second.bytes + offset;
}

uint8_t* AddressSpace::resolveUpTo(uint32_t address, size_t maxSize, size_t& available) const {
    available = 0;
    if (address == 0) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = find(address);
    if (it == mappings_.end()) return nullptr;
    size_t offset = address - it->first;
    if (offset > it->second.size) return nullptr;
    available = std::min(maxSize, it->second.size - offset);
    return it->second.bytes + offset;
}

size_t AddressSpace::mappingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mappings_.size();
}

}  // namespace base
