#pragma once
// Files that keep a record (base/FileRecords.h): a directory made on demand, a
// line appended to a log, a write-once file and the time stamp of a line.

#include "base/FileRecords.h"

namespace platform {

using base::AppendLineToFile;
using base::MakeDirectory;
using base::NewFileResult;
using base::UtcTimeText;
using base::WriteNewFileAtomically;

}  // namespace platform
