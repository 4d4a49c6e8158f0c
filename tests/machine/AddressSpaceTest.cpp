// The simulated 32-bit address space: addresses never 0, a gap between
// mappings, bounds-checked resolution, and safe use from several threads.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "base/AddressSpace.h"
#include "os/AddressSpace.h"

namespace machine_test {
namespace {

using base::AddressSpace;

// Two live 100-byte mappings must lie at least 100 bytes plus the guard gap apart. The byte just
// after the lower mapping therefore falls in unmapped space, and resolving it fails.
TEST(AddressSpaceTest, MappingsGetDistinctNonZeroAddressesWithAGapBetween) {
    std::vector<uint8_t> a(100), b(100);
    platform::MappedBuffer first(a.data(), a.size());
    platform::MappedBuffer second(b.data(), b.size());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.address(), second.address());
    uint32_t low = std::min(first.address(), second.address());
    uint32_t high = std::max(first.address(), second.address());
    EXPECT_GE(high - low, 100u + AddressSpace::kGuardGap);
    // low + 100 is the first byte past the lower 100-byte mapping, so it lies inside the gap.
    EXPECT_EQ(platform::ResolveAddress(low + 100, 1), nullptr) << "the gap is not mapped";
}

TEST(AddressSpaceTest, ResolutionStaysInsideOneMapping) {
    std::vector<uint8_t> bytes(64);
    platform::MappedBuffer map(bytes.data(), bytes.size());
    uint32_t a = map.address();
    // Each row resolves a range against one 64-byte mapping at a. A hit returns the host pointer
    // at the same offset; a range reaching outside the mapping returns nullptr. Example: a + 10
    // with size 20 covers offsets 10 to 29 and yields bytes.data() + 10, while a + 60 with size 8
    // would need offsets up to 67 and fails.
    struct Case {
        const char* name;
        uint32_t address;
        size_t size;
        const uint8_t* expected;
    } cases[] = {
        {"whole buffer", a, 64, bytes.data()},
        {"inside", a + 10, 20, bytes.data() + 10},
        {"last byte", a + 63, 1, bytes.data() + 63},
        {"empty range inside", a + 5, 0, bytes.data() + 5},
        {"empty range just past the end", a + 64, 0, nullptr},
        {"one byte too many", a, 65, nullptr},
        {"crossing the end", a + 60, 8, nullptr},
        {"before the start", a - 1, 2, nullptr},
        {"address zero", 0, 0, nullptr},
        {"huge size", a, size_t(-1), nullptr},
        {"top of the space", 0xFFFFFFFF, 1, nullptr},
    };
    // The two empty-range rows show that a zero-length range resolves only when its start lies
    // inside the mapping, so a + 64 fails while a + 5 succeeds. The huge-size row must fail rather
    // than wrap around when the size is added to the address.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveAddress(c.address, c.size), c.expected) << c.name;
    }
}

// Once unmapped, an address stops resolving, and the next mapping of the same size gets that
// address back. This holds only while no other mapping is made in between.
TEST(AddressSpaceTest, UnmappedAddressesNoLongerResolveAndAreReused) {
    std::vector<uint8_t> bytes(16);
    uint32_t address = platform::MapBuffer(bytes.data(), bytes.size());
    ASSERT_NE(address, 0u);
    platform::UnmapBuffer(address);
    EXPECT_EQ(platform::ResolveAddress(address, 1), nullptr);
    uint32_t again = platform::MapBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(again, address) << "first fit";
    platform::UnmapBuffer(again);
}

// Address 0 is the refusal value, returned here both for null data and for a size of 0x90000000
// bytes.
TEST(AddressSpaceTest, NullOrOversizedBuffersAreNotMapped) {
    EXPECT_EQ(platform::MapBuffer(nullptr, 4), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(platform::MapBuffer(&byte, size_t(0x90000000)), 0u);
}

// A window mapped at 0xC0000000 directly through AddressSpace survives the program-level
// UnmapBuffer and still shows its fill byte 7. Only space.unmap removes it, which the test does
// last so later tests start without it.
TEST(AddressSpaceTest, ProgramCannotUnmapADriverWindow) {
    auto storage = std::make_shared<std::vector<uint8_t>>(32, 7);
    AddressSpace& space = AddressSpace::instance();
    ASSERT_TRUE(space.mapWindow(0xC0000000, storage, 0, 32));
    platform::UnmapBuffer(0xC0000000);
    ASSERT_NE(platform::ResolveAddress(0xC0000000, 32), nullptr);
    EXPECT_EQ(platform::ResolveAddress(0xC0000000, 32)[5], 7);
    EXPECT_FALSE(space.mapWindow(0xC0000010, storage, 0, 8)) << "overlapping window";
    EXPECT_FALSE(space.mapWindow(0x40000000, storage, 0, 8)) << "in the program's range";
    // Offset 30 plus length 8 would reach byte 38 of the 32-byte storage.
    EXPECT_FALSE(space.mapWindow(0xC0001000, storage, 30, 8)) << "past its storage";
    EXPECT_TRUE(space.unmap(0xC0000000));
}

// Each thread writes only its own failures slot, so the counters need no locking. The count
// afterwards must equal the count before, which shows that every mapping made during the run was
// removed.
TEST(AddressSpaceTest, ManyThreadsMapResolveAndUnmapSafely) {
    AddressSpace& space = AddressSpace::instance();
    size_t before = space.mappingCount();
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<uint8_t> bytes(256, uint8_t(t));
            for (int i = 0; i < 500; ++i) {
                uint32_t address = platform::MapBuffer(bytes.data(), bytes.size());
                const uint8_t* seen = platform::ResolveAddress(address, bytes.size());
                // Checking seen[255] against the thread's fill byte shows the address led to this
                // thread's buffer and not to one mapped concurrently by another thread.
                if (address == 0 || seen != bytes.data() || seen[255] != uint8_t(t)) ++failures[t];
                platform::UnmapBuffer(address);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_EQ(space.mappingCount(), before);
}

}  // namespace
}  // namespace machine_test
