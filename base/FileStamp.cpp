/*
 * Compares both change times strictly, so a change stamped in the very nanosecond of the read
 * still counts as unsettled.
 */
#include "base/FileStamp.h"

namespace base {

bool StampSettledBefore(const FileStamp& stamp, int64_t readAtNs) {
    return stamp.modifiedNs < readAtNs && stamp.changedNs < readAtNs;
}

}  // namespace base
