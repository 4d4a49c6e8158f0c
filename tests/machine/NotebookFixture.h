#pragma once
// A simulated notebook in a temporary directory, with helpers that build
// request blocks by hand (little-endian, byte by byte) and send them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/FlashDriver.h"
#include "os/AddressSpace.h"
#include "os/Device.h"
#include "tests/support/TestMachine.h"

namespace machine_test {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& block, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

inline uint32_t Get(const Bytes& block, size_t offset) {
    return uint32_t(block[offset]) | uint32_t(block[offset + 1]) << 8 |
           uint32_t(block[offset + 2]) << 16 | uint32_t(block[offset + 3]) << 24;
}

// Registers of a call, as placed in a block from a given offset.
struct Regs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
};

inline void PutRegs(Bytes& block, size_t at, const Regs& r) {
    Put(block, at, r.eax);
    Put(block, at + 4, r.ebx);
    Put(block, at + 8, r.ecx);
    Put(block, at + 12, r.edx);
    Put(block, at + 16, r.esi);
    Put(block, at + 20, r.edi);
}

inline Regs GetRegs(const Bytes& block, size_t at) {
    return Regs{Get(block, at),      Get(block, at + 4),  Get(block, at + 8),
                Get(block, at + 12), Get(block, at + 16), Get(block, at + 20)};
}

inline uint8_t Ah(const Regs& r) { return uint8_t(r.eax >> 8); }

// A buffer mapped into the address space for as long as it lives.
struct Mapped {
    explicit Mapped(size_t size, uint8_t fill = 0) : bytes(size, fill) {
        map = std::make_unique<platform::MappedBuffer>(bytes.data(), bytes.size());
    }
    uint32_t address() const { return map->address(); }
    Bytes bytes;
    std::unique_ptr<platform::MappedBuffer> map;
};

// The programming AddressList a BIOS accepts: the new image, the ROM as the
// driver maps it, the work area and a variable holding the F-segment base the
// driver handed out, then 0. Entries can be changed through list.bytes.
struct ProgramList {
    ProgramList(uint32_t image, uint32_t workArea);
    uint32_t address() const { return list.address(); }
    Mapped fSegmentBase{4};
    Mapped list{20};
};

class NotebookTest : public ::testing::Test {
  protected:
    tarvik::testing::TestMachine machine;

    // Puts a genuine flash.sys into the drivers directory and starts the
    // service "flash" (with no image path, as the program leaves it).
    void startFlashService();
    // Puts a genuine TKVXD.VXD into the working directory and selects os.
    void prepareVxd(const std::string& os = "win98");

    platform::Handle openNt();
    platform::Handle openVxd();

    // Sends a block; the reply replaces it. False when not delivered.
    bool send(platform::Handle handle, uint32_t code, Bytes& block);

    Bytes rom() const;
    void writeRom(const Bytes& bytes) const;
    std::string biosSetting(const std::string& key) const;

    // The NT route's ROM information request: work area and part name come
    // back in the given buffers.
    Bytes ntRomInfo(platform::Handle handle, Mapped& workArea, Mapped& typeBuffer);
    Bytes vxdRomInfo(platform::Handle handle, Mapped& workArea, Mapped& typeBuffer);

    void TearDown() override;

  private:
    std::vector<platform::Handle> handles_;
};

// The offset of the last "A!FR" tag on a 16-byte step, or -1.
long FindModule(const Bytes& image);

// What the programming tests' requests name: the demo image mapped where the
// BIOS reads it, the offset of its flash module and a program list for it.
struct DemoProgramming {
    // Builds and maps the image and the list for workArea; false when the
    // image has no flash module.
    bool mapDemoImage(uint32_t workArea);

    Mapped image{0};
    long module = -1;
    std::unique_ptr<ProgramList> list;
};

}  // namespace machine_test
