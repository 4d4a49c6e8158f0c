#pragma once
// A test machine ready for the whole program: the driver files and the program's
// package (a stand-in program followed by "QUILLMAR", CR LF and the demo image)
// in the working directory, the own image name set, and no logo unless a test
// asks for it.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "app/StartRoutine.h"
#include "core/ProcessState.h"
#include "machine/DriverFile.h"
#include "machine/images/ImageBuilder.h"
#include "tools/package/Package.h"

namespace tarvik::testing {

// Writes the driver files and the package into the machine's working
// directory and prepares the options; returns the image the package carries.
inline std::vector<uint8_t> PrepareProgramFiles(TestMachine& machine) {
    for (const char* name : {"flash.sys", "TKVXD.VXD"}) {
        const std::vector<uint8_t> driver = machine::DriverFileContent(name);
        machine.writeFile(name, std::string(driver.begin(), driver.end()));
    }
    std::vector<uint8_t> image = imagebuilder::BuildDemoImage();
    const std::string stub = "stand-in program bytes";
    const std::vector<uint8_t> package =
        package::PackageBytes(std::vector<uint8_t>(stub.begin(), stub.end()), image);
    machine.writeFile("Tarvik.exe", std::string(package.begin(), package.end()));
    SetOwnImageFileName();
    process.options.showLogo = 0;
    return image;
}

inline std::vector<uint8_t> RomBytes(const TestMachine& machine) {
    std::ifstream file(machine.machineDir() + "/rom.bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

class ProgramFixture : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        newImage_ = PrepareProgramFiles(machine_);
        romBefore_ = Rom();
    }

    std::vector<uint8_t> Rom() const { return RomBytes(machine_); }

    platform::ScriptedDesktop& Desktop() { return machine_.desktop(); }

    // Boxes shown so far with the text.
    int BoxesWithText(const std::string& text) {
        int count = 0;
        for (const auto& box : Desktop().boxes()) count += box.text == text ? 1 : 0;
        return count;
    }

    std::vector<uint8_t> newImage_;
    std::vector<uint8_t> romBefore_;
};

}  // namespace tarvik::testing
