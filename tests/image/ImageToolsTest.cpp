// The image builder, the tarvik-image command line and the package tool.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/ImageFile.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/TestMachine.h"
#include "tests/support/ToolRun.h"
#include "tools/imagebuilder/ImageToolArguments.h"
#include "tools/package/Package.h"

namespace tarvik::testing {
namespace {

using namespace imagebuilder;

// The bounds check runs before memcmp, so a match near the end never reads past the vector.
bool BytesAre(const std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
    return at + text.size() <= bytes.size() &&
           std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// The demo image is 0x80000 bytes, eight 64 KiB segments. Its tags, version and date sit at fixed
// offsets, and its 16-bit byte sum is 0x7400.
TEST(ImageBuilderTest, DemoImageHasItsFieldsAtTheirOffsets) {
    const std::vector<uint8_t> demo = BuildDemoImage();
    ASSERT_EQ(demo.size(), 524288u);
    // 0x70008 is 7 * 0x10000 + 8, eight bytes into segment 7, the position
    // FillerFormsNoTagByChance checks for each segment.
    EXPECT_TRUE(BytesAre(demo, 0x70008, "A!F0"));
    EXPECT_TRUE(BytesAre(demo, 0x7E005, std::string_view("V3.3\0", 5)));
    EXPECT_TRUE(BytesAre(demo, 0x7FFF5, std::string_view("07/09/01\0", 9)));
    EXPECT_TRUE(BytesAre(demo, 0x20020, "A!FR"));
    EXPECT_TRUE(BytesAre(demo, 0x3FFE0, std::string_view("A!PS\x20\0", 6)));
    EXPECT_TRUE(BytesAre(demo, 0x74567, "A!F0"));
    EXPECT_EQ(ByteSum16(demo.data(), demo.size()), 0x7400);
    EXPECT_EQ(BuildDemoImage(), demo);  // deterministic
    // The demo ROM is built from other settings and must differ from the demo image.
    EXPECT_NE(BuildDemoRom(), demo);
}

// Apart from the fields placed on purpose, no tag appears at a 16-byte step and
// the package header code appears nowhere.
TEST(ImageBuilderTest, FillerFormsNoTagByChance) {
    // Every tag the scan below looks for, each four bytes long.
    const std::array<const char*, 8> tags = {"A!F0", "A!MI", "DMA!", "BUA!",
                                             "A!FR", "_SM_", "A!PS", "A!SC"};
    // The image and the ROM are checked alike; SCOPED_TRACE names the one that fails.
    for (const auto& [name, image] :
         {std::pair{"image", BuildDemoImage()}, std::pair{"rom", BuildDemoRom()}}) {
        SCOPED_TRACE(name);
        std::vector<size_t> found;
        // Only offsets on 16-byte steps are scanned, and p + 4 <= size keeps each 4-byte compare
        // inside the image.
        for (size_t p = 0; p + 4 <= image.size(); p += 16) {
            for (const char* tag : tags) {
                if (std::memcmp(image.data() + p, tag, 4) == 0) found.push_back(p);
            }
        }
        // Only the two fields placed on purpose at 16-byte steps may match. A!F0 at 0x70008 and
        // 0x74567 is not on a step (0x70008 % 16 is 8), so it is not found here.
        EXPECT_EQ(found, (std::vector<size_t>{0x20020, 0x3FFE0}));
        for (size_t segment = 0; segment < 8; ++segment) {
            // A!F0 eight bytes into a segment may appear only in segment 7, so just one segment
            // can be taken for the F segment.
            EXPECT_EQ(BytesAre(image, segment * 0x10000 + 8, "A!F0"), segment == 7) << segment;
        }
        // Offset 0 means no header code was found anywhere in the bytes, so the image starts at
        // the first byte.
        EXPECT_EQ(LocateImage(image.data(), image.size()).offset, 0u);
    }
}

// Every target sum, including 0x0000 and 0xFFFF, must come out exactly for 128 KiB images built
// from two different seeds.
TEST(ImageBuilderTest, ChecksumComesOutAsAsked) {
    for (uint16_t target : {0x0000, 0x7400, 0xFF00, 0xFFFF, 0x1234}) {
        for (uint32_t seed : {1u, 99u}) {
            ImageSpec spec;
            spec.size = 0x20000;
            spec.fSegment = 1;
            spec.seed = seed;
            spec.checksum = target;
            const std::vector<uint8_t> image = BuildImage(spec);
            ASSERT_EQ(image.size(), 0x20000u);
            EXPECT_EQ(ByteSum16(image.data(), image.size()), target);
        }
    }
}

TEST(ImageBuilderTest, ImpossibleSpecsGiveNoImage) {
    ImageSpec tooSmall;
    // 16 * 255 is 4080, well short of the 0x8000 asked for, so no filler can reach the sum.
    tooSmall.size = 16;  // 16 filler bytes reach at most 16 * 255
    tooSmall.fSegment.reset();
    tooSmall.checksum = 0x8000;
    EXPECT_TRUE(BuildImage(tooSmall).empty());

    ImageSpec badTag;
    badTag.areaTableOffset = 0x100;
    // The tag "DMA" has three characters where tags have four, as "DMA!" does, so the builder
    // returns no bytes.
    badTag.tableEntries = {{"DMA", 0, 0}};
    EXPECT_TRUE(BuildImage(badTag).empty());
}

TEST(ImageToolArgumentsTest, CommandsAndOptions) {
    ImageToolCommand command;
    std::string error;
    // Sizes and offsets are accepted in hex, the F segment and seed in decimal. --entry takes
    // TAG:OFFSET:SIZE, while --password and --sc take OFFSET:SIZE.
    ASSERT_TRUE(ParseImageToolArguments({"build",          "out.bin",
                                         "--size",         "0x40000",
                                         "--fsegment",     "3",
                                         "--version",      "V9.0",
                                         "--model-id",     "ZZ",
                                         "--release-date", "12/31/99",
                                         "--checksum",     "0x5500",
                                         "--area-table",   "0x100",
                                         "--entry",        "DMA!:0x20000:2048",
                                         "--flash-module", "0x10020",
                                         "--sm",           "0x30000",
                                         "--password",     "0x3FFE0:32",
                                         "--sc",           "0x3FF00:64",
                                         "--seed",         "7"},
                                        command, error))
        << error;
    const ImageSpec& s = command.spec;
    EXPECT_EQ(command.outputPath, "out.bin");
    EXPECT_EQ(s.size, 0x40000u);
    EXPECT_EQ(s.fSegment, 3u);
    EXPECT_EQ(s.version, "V9.0");
    EXPECT_EQ(s.modelId, "ZZ");
    EXPECT_EQ(s.releaseDate, "12/31/99");
    EXPECT_EQ(s.checksum, 0x5500);
    EXPECT_EQ(s.areaTableOffset, 0x100);
    ASSERT_EQ(s.tableEntries.size(), 1u);
    EXPECT_EQ(s.tableEntries[0].tag, "DMA!");
    EXPECT_EQ(s.tableEntries[0].offset, 0x20000u);
    EXPECT_EQ(s.tableEntries[0].size, 2048u);
    EXPECT_EQ(s.flashModules, std::vector<uint32_t>{0x10020});
    EXPECT_EQ(s.smAnchors, std::vector<uint32_t>{0x30000});
    ASSERT_EQ(s.passwordAreas.size(), 1u);
    EXPECT_EQ(s.passwordAreas[0].size, 32);
    ASSERT_EQ(s.scAreas.size(), 1u);
    EXPECT_EQ(s.scAreas[0].offset, 0x3FF00u);
    EXPECT_EQ(s.seed, 7u);

    // The command is reused from the parse above; demo-rom's own release date shows that its spec
    // replaced the one built before.
    ASSERT_TRUE(ParseImageToolArguments({"demo-rom", "rom.bin"}, command, error));
    EXPECT_EQ(command.spec.releaseDate, "03/15/01");
}

TEST(ImageToolArgumentsTest, MistakesAreRefused) {
    // Refused, in order: no arguments, no output path, an unknown command, --size 1 given to
    // demo-image, an unknown option, a missing value, a "12k" suffix, a checksum over 16 bits,
    // area table 0x108, a three-letter tag, a password area without a size and a three-letter
    // model id.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"build"},
        {"make", "x.bin"},
        {"demo-image", "x.bin", "--size", "1"},
        {"build", "x.bin", "--colour", "red"},
        {"build", "x.bin", "--size"},
        {"build", "x.bin", "--size", "12k"},
        {"build", "x.bin", "--checksum", "0x10000"},
        {"build", "x.bin", "--area-table", "0x108"},
        {"build", "x.bin", "--entry", "DMA:1:2"},
        {"build", "x.bin", "--password", "0x100"},
        {"build", "x.bin", "--model-id", "QNX"},
    };
    for (const auto& args : wrong) {
        SCOPED_TRACE(args.empty() ? "(none)" : args.back());
        ImageToolCommand command;
        std::string error;
        EXPECT_FALSE(ParseImageToolArguments(args, command, error));
        // Each refusal must also give a message for the user.
        EXPECT_FALSE(error.empty());
    }
}

// A package is the program's bytes, then the 10-byte header code, then the image, and it is marked
// executable for its owner.
TEST(PackageTest, ProgramHeaderAndImage) {
    TestMachine machine;
    const std::vector<uint8_t> image = BuildDemoImage();
    machine.writeFile("prog", "MZ\x90program");
    machine.writeFile("image.bin", std::string(image.begin(), image.end()));
    std::string error;
    ASSERT_TRUE(package::WritePackage("prog", "image.bin", "Tarvik.exe", error)) << error;

    std::ifstream in("Tarvik.exe", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // "MZ\x90program" is 10 bytes and the header code another 10, so the image starts at byte 20.
    ASSERT_EQ(bytes.size(), 10 + 10 + image.size());
    EXPECT_TRUE(BytesAre(bytes, 0, "MZ\x90programQUILLMAR\r\n"));
    const ImageSpan span = LocateImage(bytes.data(), bytes.size());
    EXPECT_EQ(span.offset, 20u);
    EXPECT_EQ(span.length, image.size());
    const auto perms = std::filesystem::status("Tarvik.exe").permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

TEST(PackageTest, MissingInputsWriteNothing) {
    TestMachine machine;
    machine.writeFile("prog", "MZ");
    std::string error;
    EXPECT_FALSE(package::WritePackage("prog", "no-image.bin", "out.exe", error));
    EXPECT_NE(error.find("no-image.bin"), std::string::npos);
    // Here the image path names a file that exists, so the failure comes from the missing program.
    EXPECT_FALSE(package::WritePackage("no-prog", "prog", "out.exe", error));
    EXPECT_FALSE(std::filesystem::exists("out.exe"));
    // Neither the output nor a .partial file may be left behind after a failure.
    EXPECT_FALSE(std::filesystem::exists("out.exe.partial"));
}

// Inputs that cannot make a package the program would load are refused by the
// built tool with a message naming what is wrong, exit status 1, and no package.
TEST(PackageTest, ToolRefusesWhatCannotMakeAPackage) {
    TestMachine machine;
    const std::vector<uint8_t> demo = BuildDemoImage();
    const std::string demoText(demo.begin(), demo.end());
    machine.writeFile("prog", "MZ\x90program");
    machine.writeFile("demo.bin", demoText);
    machine.writeFile("empty.bin", "");
    machine.writeFile("notes.txt", "#KEEPDMIDATA=1#\r\nmy BIOS notes\n");
    machine.writeFile("text64k.bin", std::string(0x10000, 'A'));
    machine.writeFile("short.bin", demoText.substr(0, 1000));
    // 256 segments of 64 KiB make 16777216 bytes, past the 16711680 (255 segments) the message
    // names as the largest size.
    machine.writeFile("huge.bin", std::string(256 * 0x10000, '\xFF'));
    // One byte over the program limit. 2097142 plus the 10-byte header code makes exactly 2 MiB.
    machine.writeFile("big-prog", std::string(package::MaxProgramBytes() + 1, '\0'));
    // A directory with an image file's name, used both as the image and as the program.
    std::filesystem::create_directory("folder.bin");

    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    // Bad inputs exit with status 1 and a message naming the file; a wrong argument count exits
    // with 2 and the usage line.
    const Case cases[] = {
        {"prog folder.bin out.exe", 1, "folder.bin is not a regular file"},
        {"prog missing.bin out.exe", 1, "cannot read missing.bin: no such file"},
        {"prog empty.bin out.exe", 1, "empty.bin is empty, not a BIOS image"},
        {"prog notes.txt out.exe", 1, "notes.txt is a text file, not a BIOS image"},
        {"prog text64k.bin out.exe", 1, "text64k.bin is a text file, not a BIOS image"},
        {"prog short.bin out.exe", 1,
         "short.bin is 1000 bytes, not a BIOS image size (a multiple of 64 KiB, from 64 KiB to "
         "16320 KiB)"},
        {"prog huge.bin out.exe", 1, "huge.bin is over 16711680 bytes, not a BIOS image size"},
        {"big-prog demo.bin out.exe", 1,
         "big-prog is over 2097142 bytes: the program reads at most the ROM size plus 2 MiB of "
         "its own file"},
        {"folder.bin demo.bin out.exe", 1, "folder.bin is not a regular file"},
        {"prog demo.bin", 2, "usage: tarvik-package PROGRAM IMAGE OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(TARVIK_PACKAGE_TOOL, c.arguments);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // After each refused run, no output file and no .partial file may exist.
        EXPECT_FALSE(std::filesystem::exists("out.exe"));
        EXPECT_FALSE(std::filesystem::exists("out.exe.partial"));
    }
    // The same program with a good image must succeed, showing that the refusals above came from
    // the inputs.
    const ToolRun good = RunTool(TARVIK_PACKAGE_TOOL, "prog demo.bin out.exe");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_EQ(std::filesystem::file_size("out.exe"), 10 + 10 + demo.size());
}

}  // namespace
}  // namespace tarvik::testing
