// The BIOS refuses what firmware would refuse, each check shown through the
// request bytes: registers the call does not define, addresses that are not
// the ones handed out, a module outside the image and the ROM copy, and a
// physical copy into the driver's own windows. A refusal leaves the ROM, the
// CMOS flag and the driver's windows as they were.

#include <cstring>

#include "machine/FlashDriver.h"
#include "machine/PhysicalMemory.h"
#include "machine/images/ImageBuilder.h"
#include "tests/machine/NotebookFixture.h"

namespace machine_test {
namespace {

constexpr uint32_t kRomSize = 0x80000;
constexpr uint32_t kRomPhysical = 0xFFF80000;
constexpr uint32_t kFSegmentWindow = machine::PhysicalMemory::kFSegmentWindow;
constexpr uint32_t kRomWindow = machine::PhysicalMemory::kRomWindow;

// A programming request as the program builds it, with every part open to change.
struct ProgramParts {
    Regs regs;
    uint32_t image = 0;
    uint32_t length = kRomSize;
    uint32_t module = 0;
    uint32_t workArea = 0;
};

class StrictBiosTest : public NotebookTest, public DemoProgramming {
  public:  // the cases of a table change the request through the fixture
    void SetUp() override {
        ASSERT_TRUE(machine.ready());
        startFlashService();
        handle = openNt();
        ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
        Bytes reply = ntRomInfo(handle, workArea, type);
        ASSERT_EQ(Get(reply, 0), 0u);
        ASSERT_TRUE(mapDemoImage(workArea.address()));
        before = rom();
    }

    ProgramParts goodRequest() const {
        ProgramParts parts;
        parts.regs = Regs{0x9616, 1, 0x01, 4096, list->address(), 0};
        parts.image = image.address();
        parts.module = image.address() + uint32_t(module);
        parts.workArea = workArea.address();
        return parts;
    }

    // Sends the request; true when the BIOS carried it out.
    bool program(const ProgramParts& parts) {
        Bytes block(80, 0);
        PutRegs(block, 4, parts.regs);
        Put(block, 48, parts.image);
        Put(block, 60, parts.length);
        Put(block, 64, parts.module);
        Put(block, 68, parts.workArea);
        Put(block, 76, 0x02);
        EXPECT_TRUE(send(handle, machine::kIoctlProgram, block));
        return Get(block, 0) == 0 && Ah(GetRegs(block, 4)) == 0;
    }

    platform::Handle handle = platform::kINVALID_HANDLE_VALUE;
    Mapped workArea{68};
    Mapped type{27};
    Bytes before;
};

TEST_F(StrictBiosTest, TheRequestAsBuiltIsCarriedOut) {
    ASSERT_TRUE(program(goodRequest()));
    EXPECT_EQ(rom(), image.bytes);
}

TEST_F(StrictBiosTest, ProgrammingRequestsFirmwareWouldRefuse) {
    Mapped strayModule(16);
    std::memcpy(strayModule.bytes.data(), "A!FR", 4);
    Mapped otherBase(4);
    Put(otherBase.bytes, 0, kFSegmentWindow + 0x10);
    struct Case {
        const char* name;
        void (*change)(ProgramParts&, StrictBiosTest&, uint32_t strayModule, uint32_t otherBase);
    };
    const Case cases[] = {
        {"entry 0 is not the image",
         [](ProgramParts&, StrictBiosTest& t, uint32_t, uint32_t) {
             Put(t.list->list.bytes, 0, t.image.address() + 0x10);
         }},
        {"entry 1 is not the mapped ROM", [](ProgramParts&, StrictBiosTest& t, uint32_t,
                                             uint32_t) { Put(t.list->list.bytes, 4, 0x12345678); }},
        {"entry 1 is the F segment window",
         [](ProgramParts&, StrictBiosTest& t, uint32_t, uint32_t) {
             Put(t.list->list.bytes, 4, kFSegmentWindow);
         }},
        {"entry 2 is not the work area",
         [](ProgramParts&, StrictBiosTest& t, uint32_t, uint32_t) {
             Put(t.list->list.bytes, 8, t.type.address());
         }},
        {"entry 3 holds another F-segment base",
         [](ProgramParts&, StrictBiosTest& t, uint32_t, uint32_t other) {
             Put(t.list->list.bytes, 12, other);
         }},
        {"entry 3 is not mapped", [](ProgramParts&, StrictBiosTest& t, uint32_t,
                                     uint32_t) { Put(t.list->list.bytes, 12, 0x1000); }},
        {"the list has a fifth entry",
         [](ProgramParts&, StrictBiosTest& t, uint32_t, uint32_t) {
             Put(t.list->list.bytes, 16, t.image.address());
         }},
        {"module outside the image and any ROM copy",
         [](ProgramParts& p, StrictBiosTest&, uint32_t stray, uint32_t) { p.module = stray; }},
        {"module tag reaching past the image",
         [](ProgramParts& p, StrictBiosTest& t, uint32_t, uint32_t) {
             p.module = t.image.address() + kRomSize - 2;
         }},
        {"ECX all ones",
         [](ProgramParts& p, StrictBiosTest&, uint32_t, uint32_t) { p.regs.ecx = 0xFFFFFFFF; }},
        {"ECX bit 2",
         [](ProgramParts& p, StrictBiosTest&, uint32_t, uint32_t) { p.regs.ecx = 0x05; }},
        {"EAX above AX",
         [](ProgramParts& p, StrictBiosTest&, uint32_t, uint32_t) { p.regs.eax = 0x00019616; }},
        {"EBX above BL",
         [](ProgramParts& p, StrictBiosTest&, uint32_t, uint32_t) { p.regs.ebx = 0x0101; }},
        {"EDI set",
         [](ProgramParts& p, StrictBiosTest&, uint32_t, uint32_t) { p.regs.edi = 0x1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = std::make_unique<ProgramList>(image.address(), workArea.address());
        ProgramParts parts = goodRequest();
        parts.regs.esi = list->address();
        c.change(parts, *this, strayModule.address(), otherBase.address());
        EXPECT_FALSE(program(parts));
        EXPECT_EQ(rom(), before);
        EXPECT_EQ(biosSetting("load_cmos_defaults"), "0");
    }
    EXPECT_EQ(machine.clock().sleptMs(), 0u) << "no refused request reached the flash";
}

TEST_F(StrictBiosTest, ModuleInsideACopyOfTheRomIsAccepted) {
    Mapped romCopy(0);
    romCopy.bytes = before;
    romCopy.map =
        std::make_unique<platform::MappedBuffer>(romCopy.bytes.data(), romCopy.bytes.size());
    long romModule = FindModule(before);
    ASSERT_GE(romModule, 0);
    ProgramParts parts = goodRequest();
    parts.module = romCopy.address() + uint32_t(romModule);
    EXPECT_TRUE(program(parts));
    EXPECT_EQ(rom(), image.bytes);
}

TEST_F(StrictBiosTest, RomInformationRequestsFirmwareWouldRefuse) {
    struct Case {
        const char* name;
        Regs regs;  // ESI and EDI are filled in
        uint32_t base;
    };
    const Case cases[] = {
        {"base not the one handed out", {0x9616, 0, 0, 0, 0, 0}, kFSegmentWindow + 0x1000},
        {"base of the base query", {0x9616, 0, 0, 0, 0, 0}, 0xFFFFFFFE},
        {"ECX set", {0x9616, 0, 1, 0, 0, 0}, kFSegmentWindow},
        {"EDX set", {0x9616, 0, 0, 0x100, 0, 0}, kFSegmentWindow},
        {"EBX above BL", {0x9616, 0x0100, 0, 0, 0, 0}, kFSegmentWindow},
        {"EAX above AX", {0x10009616, 0, 0, 0, 0, 0}, kFSegmentWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mapped area(68, 0xEE);
        Mapped part(27, 0xEE);
        Mapped fSegmentBase(4);
        Mapped partPointer(4);
        Put(partPointer.bytes, 0, part.address());
        Mapped infoList(12);
        Put(infoList.bytes, 0, fSegmentBase.address());
        Put(infoList.bytes, 4, partPointer.address());
        Regs regs = c.regs;
        regs.esi = area.address();
        regs.edi = infoList.address();
        Bytes block(80, 0);
        PutRegs(block, 4, regs);
        Put(block, 72, c.base);
        ASSERT_TRUE(send(handle, machine::kIoctlBiosCall, block));
        EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu);
        EXPECT_NE(Ah(GetRegs(block, 4)), 0);
        EXPECT_EQ(area.bytes, Bytes(68, 0xEE)) << "no work area handed out";
        EXPECT_EQ(part.bytes, Bytes(27, 0xEE));
    }
}

TEST_F(StrictBiosTest, PhysicalCopyNeverWritesIntoTheDriversWindows) {
    const uint32_t romBaseQueryWindow = kFSegmentWindow;
    struct Case {
        const char* name;
        uint32_t destination;
    };
    const Case cases[] = {
        {"the ROM window", kRomWindow},
        {"inside the ROM window", kRomWindow + 0x40000},
        {"the F segment window", romBaseQueryWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block(80, 0);
        Put(block, 44, kRomPhysical);  // the ROM's first segment, over the window
        Put(block, 56, c.destination);
        Put(block, 60, 0x10000);
        ASSERT_TRUE(send(handle, machine::kIoctlPhysicalCopy, block));
        EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu);
    }
    // A later read of the ROM still gives the ROM.
    Mapped destination(kRomSize);
    Bytes block(80, 0);
    Put(block, 44, kRomPhysical);
    Put(block, 56, destination.address());
    Put(block, 60, kRomSize);
    ASSERT_TRUE(send(handle, machine::kIoctlPhysicalCopy, block));
    EXPECT_EQ(Get(block, 0), 0u);
    EXPECT_EQ(destination.bytes, before);
}

// The 9x route hands the same list and registers to the same BIOS.
TEST_F(NotebookTest, VxdProgrammingRequestsFirmwareWouldRefuse) {
    ASSERT_TRUE(machine.ready());
    prepareVxd();
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    Mapped workArea(68), type(27);
    ASSERT_EQ(Get(vxdRomInfo(handle, workArea, type), 28), 0u);
    Mapped image(0);
    image.bytes = tarvik::imagebuilder::BuildDemoImage();
    image.map = std::make_unique<platform::MappedBuffer>(image.bytes.data(), image.bytes.size());
    const uint32_t module = image.address() + uint32_t(FindModule(image.bytes));
    const Bytes before = rom();
    struct Case {
        const char* name;
        uint32_t ecx;
        uint32_t romEntry;
        bool carriedOut;
    };
    const Case cases[] = {
        {"as the program builds it", 0x01, kRomWindow, true},
        {"entry 1 not the mapped ROM", 0x01, 0x12345678, false},
        {"ECX all ones", 0xFFFFFFFF, kRomWindow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRom(before);
        ProgramList list(image.address(), workArea.address());
        Put(list.list.bytes, 4, c.romEntry);
        Bytes block(40, 0);
        PutRegs(block, 0, Regs{0x9616, 1, c.ecx, 0, list.address(), 0});
        Put(block, 32, module);
        Put(block, 36, workArea.address());
        ASSERT_TRUE(send(handle, machine::kIoctlVxdProgram, block));
        EXPECT_EQ(Get(block, 28) == 0, c.carriedOut);
        EXPECT_EQ(rom() == image.bytes, c.carriedOut);
        EXPECT_EQ(biosSetting("load_cmos_defaults"), "0");
    }
}

}  // namespace
}  // namespace machine_test
