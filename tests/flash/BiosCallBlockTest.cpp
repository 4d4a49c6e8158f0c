/*
 * Checks the byte layout of the BIOS call blocks by writing fields through set32, set8 and setReg
 * and reading the raw bytes back from data(). Fields are little-endian 32-bit words at fixed
 * offsets, and an access that would not fit inside the block is dropped on write and reads as
 * zero. The last test pins how ProgramFlagWord folds an area mask into a two-bit flag word.
 */
#include <gtest/gtest.h>

#include "flash/BiosCallBlock.h"
#include "flash/FlashChannel.h"

namespace tarvik {
namespace {

TEST(BiosCallBlock, FieldsAreLittleEndianAtTheirOffsets) {
    struct Case {
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {bios_call::kStatus, 0xFFFFFFFFu},        {bios_call::kEax, 0x00009616u},
        {bios_call::kEbx, 0x01020304u},           {bios_call::kEdi, 0xA1B2C3D4u},
        {bios_call::kPhysAddress, 0xFFF80000u},   {bios_call::kImageAddress, 0x10000000u},
        {bios_call::kDestAddress, 0x20000000u},   {bios_call::kLength, 0x00080000u},
        {bios_call::kModuleAddress, 0x10020020u}, {bios_call::kWorkAreaAddress, 0x30000000u},
        {bios_call::kFSegmentBase, 0xFFFFFFFFu},  {bios_call::kRomFlags, 0x00000002u},
    };
    for (const Case& c : cases) {
        BiosCallBlock block;
        block.set32(c.offset, c.value);
        EXPECT_EQ(block.data()[c.offset], c.value & 0xFF) << c.offset;
        EXPECT_EQ(block.data()[c.offset + 3], c.value >> 24) << c.offset;
        EXPECT_EQ(block.get32(c.offset), c.value) << c.offset;
        size_t nonZero = 0;
        for (size_t i = 0; i < BiosCallBlock::kSize; ++i) nonZero += block.data()[i] != 0;
        // A new block is all zero, so more than four nonzero bytes means the write changed bytes
        // outside its own field.
        EXPECT_LE(nonZero, 4u) << "a field spilled over at " << c.offset;
    }
}

TEST(BiosCallBlock, RegistersFollowEachOtherFromOffsetFour) {
    BiosCallBlock block;
    const Reg regs[] = {Reg::Eax, Reg::Ebx, Reg::Ecx, Reg::Edx, Reg::Esi, Reg::Edi};
    // Register i gets 0x11111111 * (i + 1), so EDX (i = 3) holds 0x44444444 at offset 4 + 4 * 3 =
    // 16.
    for (size_t i = 0; i < kRegisterCount; ++i) block.setReg(regs[i], 0x11111111u * (i + 1));
    for (size_t i = 0; i < kRegisterCount; ++i) {
        EXPECT_EQ(block.get32(4 + 4 * i), 0x11111111u * (i + 1));
    }
    EXPECT_EQ(block.status(), 0u);
    block.set32(bios_call::kStatus, bios_call::kRefused);
    EXPECT_TRUE(block.refused());
}

TEST(BiosCallBlock, AccessOutsideTheBlockReadsZeroAndWritesNothing) {
    VxdCallBlock block;
    block.set32(29, 0xFFFFFFFFu);  // would end past byte 31
    block.set8(32, 0xFF);
    // A write that does not fit is dropped whole, so bytes 29 to 31 stay zero too.
    for (size_t i = 0; i < VxdCallBlock::kSize; ++i) EXPECT_EQ(block.data()[i], 0) << i;
    block.set32(28, 0x01020304u);
    EXPECT_EQ(block.get32(29), 0u);
    EXPECT_EQ(block.get8(40), 0u);
    // VxdCallBlock keeps its status in its last whole word, at offset 28.
    EXPECT_EQ(block.status(), 0x01020304u);
}

TEST(BiosCallBlock, NineXBlocksHaveTheirLayouts) {
    VxdProgramBlock program;
    program.setReg(Reg::Eax, 0x9616);
    program.setReg(Reg::Edi, 0x55);
    program.set32(vxd_program::kModuleAddress, 0xAABBCCDD);
    program.set32(vxd_program::kWorkAreaAddress, 0x11223344);
    // In the program block the registers start at offset 0, so EDI, the sixth, starts at byte 20;
    // the module address starts at byte 32 and the work-area address ends at byte 39.
    EXPECT_EQ(program.data()[0], 0x16);
    EXPECT_EQ(program.data()[20], 0x55);
    EXPECT_EQ(program.data()[32], 0xDD);
    EXPECT_EQ(program.data()[39], 0x11);

    PhysMapBlock map;
    map.set32(phys_map::kPhysAddress, 0xF0000);
    map.set32(phys_map::kLength, 0xFFFF);
    EXPECT_EQ(map.data()[2], 0x0F);
    EXPECT_EQ(map.data()[4], 0xFF);
    EXPECT_EQ(map.data()[6], 0x00);
}

TEST(ProgramFlagWord, BootBlockAndCmosBits) {
    struct Case {
        uint32_t areaMask;
        uint32_t flags;
    };
    const Case cases[] = {
        {0x000, 1}, {0x040, 0}, {0x100, 3}, {0x140, 2}, {0x3BF, 3}, {0x3FF, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramFlagWord(c.areaMask), c.flags) << c.areaMask;
}

}  // namespace
}  // namespace tarvik
