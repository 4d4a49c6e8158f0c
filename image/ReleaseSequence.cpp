/*
 * Reads and raises the stored sequence in the registry; StoreAcceptedSequence reads the stored
 * value first, so it never lowers it.
 */
#include "image/ReleaseSequence.h"

#include <string>

#include "os/Registry.h"

namespace tarvik {

namespace {

constexpr char kKeyPath[] = "Software\\Tarvik";
constexpr char kValueName[] = "ReleaseSequence";

}  // namespace

std::optional<uint32_t> LastAcceptedSequence() {
    platform::RegKey key;
    const long opened = key.open(platform::RegRoot::LocalMachine, kKeyPath);
    // A missing key, or a queryValue that gives nothing, counts as no stored release and gives 0;
    // any other open failure, or a value that is not a four-byte DWORD, gives nothing.
    if (opened == platform::kERROR_FILE_NOT_FOUND) return 0;
    if (opened != platform::kERROR_SUCCESS) return std::nullopt;
    const std::optional<platform::RegValue> value = key.queryValue(kValueName);
    if (!value) return 0;
    if (value->type != platform::kREG_DWORD || value->data.size() != 4) return std::nullopt;
    const std::vector<uint8_t>& d = value->data;
    // The bytes are assembled little-endian; d[3] is widened first so that its 24-bit shift stays
    // unsigned.
    return static_cast<uint32_t>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24);
}

bool StoreAcceptedSequence(uint32_t sequence) {
    const std::optional<uint32_t> last = LastAcceptedSequence();
    // When the stored value cannot be read, last is empty and the sequence is written anyway.
    if (last && *last >= sequence) return true;
    platform::RegKey key;
    if (key.create(platform::RegRoot::LocalMachine, kKeyPath) != platform::kERROR_SUCCESS) {
        return false;
    }
    return key.setDword(kValueName, sequence) == platform::kERROR_SUCCESS;
}

}  // namespace tarvik
