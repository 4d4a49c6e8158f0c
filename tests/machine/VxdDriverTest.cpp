// The 9x virtual device driver "\\.\TKVXD.VXD": register blocks of 32 bytes,
// physical mappings of 12 bytes, programming blocks of 40 bytes.

#include <cstring>
#include <filesystem>
#include <fstream>

#include "machine/DriverFile.h"
#include "machine/images/ImageBuilder.h"
#include "tests/machine/NotebookFixture.h"

namespace machine_test {
namespace {

constexpr uint32_t kRomSize = 0x80000;
constexpr uint32_t kRomPhysical = 0xFFF80000;

class VxdDriverTest : public NotebookTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine.ready());
        prepareVxd();
    }

    // Maps a physical range; the linear address, or 0 when the call failed.
    uint32_t physMap(platform::Handle handle, uint32_t physical, uint32_t length) {
        Bytes block(12, 0);
        Put(block, 0, physical);
        Put(block, 4, length);
        if (!send(handle, machine::kIoctlVxdPhysMap, block)) return 0;
        return Get(block, 8);
    }
};

TEST_F(VxdDriverTest, LoadsOnlyOnThe9xRouteFromAGenuineFile) {
    struct Case {
        const char* name;
        const char* os;
        const char* fileText;  // null: no file in the working directory
        bool opens;
    } cases[] = {
        {"win98 with the driver", "win98", "", true},
        {"win95 with the driver", "win95", "", true},
        {"winme with the driver", "winme", "", true},
        {"NT route", "win2000", "", false},
        {"no driver file", "win98", nullptr, false},
        {"foreign file", "win98", "MZ not our driver", false},
    };
    for (const Case& c : cases) {
        machine.setMachineKey("os", c.os);
        std::filesystem::remove(machine.workDir() + "/TKVXD.VXD");
        Bytes genuine = machine::DriverFileContent("TKVXD.VXD");
        if (c.fileText) {
            machine.writeFile("TKVXD.VXD", *c.fileText
                                               ? std::string(c.fileText)
                                               : std::string(genuine.begin(), genuine.end()));
        }
        platform::Handle handle = platform::CreateFileA(
            "\\\\.\\TKVXD.VXD", 0, 0, platform::kCREATE_NEW, platform::kFILE_FLAG_DELETE_ON_CLOSE);
        EXPECT_EQ(handle != platform::kINVALID_HANDLE_VALUE, c.opens) << c.name;
        if (handle != platform::kINVALID_HANDLE_VALUE) {
            EXPECT_TRUE(platform::CloseHandle(handle));
        }
    }
}

TEST_F(VxdDriverTest, DriverFileInTheSystemDirectoryIsFoundToo) {
    std::filesystem::rename(machine.workDir() + "/TKVXD.VXD",
                            machine.windowsDir() + "/system32/TKVXD.VXD");
    EXPECT_NE(openVxd(), platform::kINVALID_HANDLE_VALUE);
}

TEST_F(VxdDriverTest, ClosedHandleTakesNoMoreRequests) {
    platform::Handle handle = platform::CreateFileA("\\\\.\\TKVXD.VXD", 0, 0, platform::kCREATE_NEW,
                                                    platform::kFILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    ASSERT_TRUE(platform::CloseHandle(handle));
    Bytes block(32, 0);
    EXPECT_FALSE(send(handle, machine::kIoctlVxdCall, block));
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_INVALID_HANDLE);
    EXPECT_FALSE(platform::CloseHandle(handle));
}

TEST_F(VxdDriverTest, FSegmentMapReachesTheTopOfTheRom) {
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    uint32_t linear = physMap(handle, 0xF0000, 0xFFFF);
    ASSERT_NE(linear, 0u);
    const uint8_t* bytes = platform::ResolveAddress(linear, 0x10000);
    ASSERT_NE(bytes, nullptr);
    Bytes image = rom();
    EXPECT_EQ(0, std::memcmp(bytes, &image[kRomSize - 0x10000], 0x10000));
}

TEST_F(VxdDriverTest, RomMapReachesTheRomAndNothingBeyond) {
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    uint32_t linear = physMap(handle, kRomPhysical, kRomSize);
    ASSERT_NE(linear, 0u);
    const uint8_t* bytes = platform::ResolveAddress(linear, kRomSize);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Bytes(bytes, bytes + kRomSize), rom());
    EXPECT_EQ(platform::ResolveAddress(linear, kRomSize + 1), nullptr);
    EXPECT_EQ(physMap(handle, kRomPhysical - 16, 32), 0u);
    EXPECT_EQ(physMap(handle, 0x100000, 16), 0u);
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_INVALID_PARAMETER);
}

TEST_F(VxdDriverTest, RomDataFaultRefusesTheRomMapButNotTheFSegment) {
    machine.setMachineKey("fail", "rom_data");
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    EXPECT_NE(physMap(handle, 0xF0000, 0xFFFF), 0u);
    EXPECT_EQ(physMap(handle, kRomPhysical, kRomSize), 0u);
}

TEST_F(VxdDriverTest, RomInfoAndStatusOfUnsupportedCalls) {
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    Mapped workArea(68), type(27);
    Bytes reply = vxdRomInfo(handle, workArea, type);
    EXPECT_EQ(Get(reply, 28), 0u);
    Regs out = GetRegs(reply, 0);
    EXPECT_EQ(Ah(out), 0);
    EXPECT_EQ(out.ecx & 0xFF, 8u);
    EXPECT_EQ(out.edx & 0xFF, 2u);
    EXPECT_EQ(out.edi, kRomPhysical);
    EXPECT_STREQ(reinterpret_cast<const char*>(type.bytes.data()), "SST 39SF040");

    Bytes unsupported(32, 0);
    PutRegs(unsupported, 0, Regs{0x9655, 0, 0, 0, 0, 0});
    ASSERT_TRUE(send(handle, machine::kIoctlVxdCall, unsupported));
    EXPECT_NE(Get(unsupported, 28), 0u);
    EXPECT_NE(Ah(GetRegs(unsupported, 0)), 0);

    machine.setMachineKey("fail", "rom_info");
    reply = vxdRomInfo(handle, workArea, type);
    EXPECT_NE(Get(reply, 28), 0u);
}

TEST_F(VxdDriverTest, WrongSizesAndNtCodesAreNotDelivered) {
    platform::Handle handle = openVxd();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    struct Case {
        uint32_t code;
        uint32_t size;
        uint32_t error;
    } cases[] = {
        {machine::kIoctlVxdCall, 80, platform::kERROR_INVALID_PARAMETER},
        {machine::kIoctlVxdPhysMap, 32, platform::kERROR_INVALID_PARAMETER},
        {machine::kIoctlVxdProgram, 32, platform::kERROR_INVALID_PARAMETER},
        {machine::kIoctlBiosCall, 80, platform::kERROR_NOT_SUPPORTED},
        {machine::kIoctlProgram, 80, platform::kERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        Bytes block(c.size, 0);
        EXPECT_FALSE(send(handle, c.code, block)) << std::hex << c.code;
        EXPECT_EQ(platform::GetLastError(), c.error) << std::hex << c.code;
    }
}

class VxdProgramTest : public VxdDriverTest, public DemoProgramming {
  protected:
    void SetUp() override {
        VxdDriverTest::SetUp();
        if (HasFatalFailure()) return;
        handle = openVxd();
        ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
        vxdRomInfo(handle, workArea, type);
        ASSERT_TRUE(mapDemoImage(workArea.address()));
        before = rom();
    }

    Bytes programBlock(uint32_t flags, uint32_t moduleAddress) {
        Bytes block(40, 0);
        PutRegs(block, 0, Regs{0x9616, 1, flags, 0, list->address(), 0});
        Put(block, 32, moduleAddress);
        Put(block, 36, workArea.address());
        return block;
    }

    platform::Handle handle = platform::kINVALID_HANDLE_VALUE;
    Mapped workArea{68}, type{27};
    Bytes before;
};

TEST_F(VxdProgramTest, ProgrammingWritesTheImageAndReportsAhZero) {
    Bytes block = programBlock(1, image.address() + uint32_t(module));
    ASSERT_TRUE(send(handle, machine::kIoctlVxdProgram, block));
    EXPECT_EQ(Get(block, 28), 0u);
    EXPECT_EQ(Ah(GetRegs(block, 0)), 0);
    EXPECT_EQ(rom(), image.bytes);
}

TEST_F(VxdProgramTest, ModuleNotAtTheTagIsRefused) {
    Bytes block = programBlock(1, image.address() + uint32_t(module) + 1);
    ASSERT_TRUE(send(handle, machine::kIoctlVxdProgram, block));
    EXPECT_NE(Get(block, 28), 0u);
    EXPECT_NE(Ah(GetRegs(block, 0)), 0);
    EXPECT_EQ(rom(), before);
}

TEST_F(VxdProgramTest, ModuleInTheRomCopyIsAccepted) {
    Mapped romCopy(0);
    romCopy.bytes = before;
    romCopy.map =
        std::make_unique<platform::MappedBuffer>(romCopy.bytes.data(), romCopy.bytes.size());
    long romModule = FindModule(before);
    ASSERT_GE(romModule, 0);
    Bytes block = programBlock(0, romCopy.address() + uint32_t(romModule));
    ASSERT_TRUE(send(handle, machine::kIoctlVxdProgram, block));
    EXPECT_EQ(Get(block, 28), 0u);
    Bytes expected = image.bytes;
    std::copy(before.end() - 0x4000, before.end(), expected.end() - 0x4000);
    EXPECT_EQ(rom(), expected);
}

}  // namespace
}  // namespace machine_test
