#pragma once
// The process-wide choices that steer an update. Flags hold 0 or 1 only.

#include <cstdint>

namespace tarvik {

inline constexpr int kCommandFileNameChars = 29;
inline constexpr int kFtpTextChars = 79;
inline constexpr int kImageKeyBytes = 32;

struct UpdateOptions {
    int32_t showUsage = 0;
    int32_t autoRunPending = 0;
    int32_t skipAllData = 0;
    int32_t keepDmiData = 0;
    int32_t keepBuCodeData = 0;
    int32_t keepPasswordData = 0;
    int32_t keepBootBlock = 0;
    int32_t rebootAfterUpdate = 0;
    int32_t unattended = 0;
    int32_t loadCmosDefault = 0;
    int32_t checkPassword = 0;
    int32_t checkPower = 0;
    int32_t verifyReleaseDate = 1;
    int32_t verifyModelId = 1;
    int32_t verifySize = 1;
    int32_t verifyChecksum = 1;
    int32_t showLogo = 1;
    char commandFileName[kCommandFileNameChars + 1] = {};
    char ftpFile[kFtpTextChars + 1] = {};
    char ftpServer[kFtpTextChars + 1] = {};
    int32_t ftpFileGiven = 0;
    int32_t ftpServerGiven = 0;
    int32_t pollingTime = 5;
    int32_t startupMode = 0;
    // A word beginning with "-" that is no help word: the usage is shown and
    // nothing runs.
    int32_t unknownOption = 0;
    // IMAGEKEY: given once an item named it; valid when that item held 64
    // hexadecimal digits, which imageKey then holds (an Ed25519 public key).
    int32_t imageKeyGiven = 0;
    int32_t imageKeyValid = 0;
    uint8_t imageKey[kImageKeyBytes] = {};
};

// areaMask bits.
enum AreaMaskBit : uint32_t {
    kKeepDmi = 0x001,
    kKeepBuCode = 0x002,
    kKeepPassword = 0x004,
    kVerifySize = 0x008,
    kVerifyModelId = 0x010,
    kVerifyChecksum = 0x020,
    kKeepBootBlock = 0x040,
    kModuleFromNewBios = 0x080,
    kLoadCmosDefault = 0x100,
    kVerifyReleaseDate = 0x200,
};

// Bits of the shared word: areasFound (low four) and startupStatus.
enum StatusBit : uint32_t {
    kFoundDmi = 0x01,
    kFoundBuCode = 0x02,
    kFoundPassword = 0x04,
    kFoundSc = 0x08,
    kDriverOpenFailed = 0x10,
    kRomInfoFailed = 0x20,
    kPasswordRefused = 0x40,
};
inline constexpr uint32_t kStartupFailureBits = 0x70;

}  // namespace tarvik
