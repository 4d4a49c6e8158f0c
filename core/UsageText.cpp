/*
 * Keeps the usage text as one constant and hands it out as a string_view onto static storage, so a
 * caller may hold the view for the whole run.
 */
#include "core/UsageText.h"

namespace tarvik {

namespace {
// Every line ends in a line feed, the last included, which the header's count of nineteen lines
// depends on; options are parted from their descriptions by tabs.
constexpr std::string_view kUsageText =
    "Tarvik BIOS Update Program   Version 1.01.06, 04/26/2001\n"
    "Writes a new system BIOS into the flash ROM of this notebook\n"
    "\n"
    "Usage:\n"
    "\n"
    " Tarvik [ option ] [FileName] \n"
    "\n"
    " option:\n"
    "            /?\t\tShow this help usage\n"
    "            /sall\tSkip All Data (DMI, BU code,...)\n"
    "            /sbuc\tSkip BU code\n"
    "            /sdmi\tSkip DMI Data\n"
    "            /sbbk\tSkip Boot Block\n"
    "            /spsw\tSkip Password Area\n"
    "            /sreb\tReboot system after programming\n"
    "\n"
    "Example:\n"
    "    Tarvik BIOS.bin\n"
    "\tThe default is updating all data and verify all check point\n";
}  // namespace

std::string_view UsageText() { return kUsageText; }

}  // namespace tarvik
