/*
 * Turns the read-back of a programming call that did not end verified into words. ReportRomState
 * shows a Verify ROM box and adds a Program Status line, and RomStateWords gives the short form
 * for the history line. Both pick their text by the read-back state, and NotReadBack, like any
 * value outside the listed states, falls to the last return.
 */
#include "update/RomStateReport.h"

#include <cstdio>

#include "core/GeneralPage.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

constexpr char kCaption[] = "Verify ROM";
constexpr char kNothingLine[] = "Nothing was programmed.";
constexpr char kPartlyWrittenLine[] =
    "ROM partly written: do not restart, run the program again !!";
constexpr char kNotVerifiedLine[] = "ROM not verified: do not restart, run the program again !!";
constexpr char kRunAgainText[] = "Do not restart the system: run the program again.";

// An empty path means no backup was written, and the box says so rather than naming a file.
std::string BackupSentence(const std::string& backupPath) {
    if (backupPath.empty()) return "No backup of the old BIOS was written.";
    return "The old BIOS is saved in " + backupPath + ".";
}

// Hex in capitals behind 0x: offset 0x1f000 prints as 0x1F000.
std::string Offset(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(offset));
    return text;
}

// What the box says of the ROM, before the advice.
std::string Finding(const ReadBackResult& readBack, bool biosReportedSuccess) {
    // AsBefore with a reported success means the BIOS claimed a write that the ROM does not show.
    switch (readBack.state) {
        case RomReadBack::AsBefore:
            return biosReportedSuccess ? "The BIOS reported success, but the flash ROM still "
                                         "holds the old BIOS."
                                       : "The flash ROM still holds the old BIOS.";
        case RomReadBack::Changed:
            return "The flash ROM is partly written !\nIt differs from the new BIOS at offset " +
                   Offset(readBack.firstDifference) + ".";
        case RomReadBack::AsProgrammed:
            return "The BIOS reported a failure, although the flash ROM reads back as the new "
                   "BIOS.";
        case RomReadBack::NotReadBack:
            break;
    }
    return "The flash ROM could not be read back: it may be partly written.";
}

}  // namespace

void ReportRomState(GeneralPage& page, const ReadBackResult& readBack, bool biosReportedSuccess,
                    const std::string& backupPath) {
    // The heading appears only when the BIOS answered success, so the box opens by saying the
    // check disagrees with that answer.
    const std::string heading = biosReportedSuccess ? "Read-back verification failed !\n" : "";
    // An untouched ROM gets neither the run-again advice nor the backup sentence, since nothing
    // needs repair.
    if (readBack.state == RomReadBack::AsBefore) {
        page.showBox(heading + kNothingLine + "\n" + Finding(readBack, biosReportedSuccess),
                     kCaption, platform::kMB_OK);
        page.appendStatusLine(kNothingLine);
        return;
    }
    page.showBox(heading + Finding(readBack, biosReportedSuccess) + "\n" + kRunAgainText + "\n" +
                     BackupSentence(backupPath),
                 kCaption, platform::kMB_OK);
    // Changed gets the partly-written line, while AsProgrammed and NotReadBack both get the
    // not-verified line.
    page.appendStatusLine(readBack.state == RomReadBack::Changed ? kPartlyWrittenLine
                                                                 : kNotVerifiedLine);
}

std::string RomStateWords(const ReadBackResult& readBack) {
    switch (readBack.state) {
        case RomReadBack::AsBefore:
            return "nothing programmed";
        case RomReadBack::Changed:
            return "partly written, differs at " + Offset(readBack.firstDifference);
        case RomReadBack::AsProgrammed:
            return "BIOS reported a failure, ROM reads back as the new BIOS";
        case RomReadBack::NotReadBack:
            break;
    }
    return "not read back, may be partly written";
}

}  // namespace tarvik
