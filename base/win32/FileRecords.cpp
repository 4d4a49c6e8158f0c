#include "base/FileRecords.h"

#include <windows.h>

#include "base/Files.h"
#include "base/win32/TemporaryFile.h"

namespace base {

namespace {

HANDLE OpenForAppend(const std::string& path) {
    return ::CreateFileA(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Cuts the file back to size (a line that did not fit is taken back whole).
void CutBackTo(const std::string& path, LARGE_INTEGER size) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    if (::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file)) {
        ::FlushFileBuffers(file);
    }
    ::CloseHandle(file);
}

}  // namespace

bool AppendLineToFile(const std::string& path, const std::string& text) {
    HANDLE file = OpenForAppend(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER before;
    if (!::GetFileSizeEx(file, &before)) {
        ::CloseHandle(file);
        return false;
    }
    // A line cut by an earlier failure is ended first, so that this one stands
    // on its own.
    char last = '\n';
    if (before.QuadPart > 0) {
        OVERLAPPED at = {};
        const uint64_t offset = uint64_t(before.QuadPart - 1);
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(file, &last, 1, &got, &at) || got != 1) last = '\n';
    }
    const std::string line = (last != '\n' ? "\n" : "") + text;
    const bool ok = WriteAllTo(file, reinterpret_cast<const uint8_t*>(line.data()), line.size()) &&
                    ::FlushFileBuffers(file);
    const bool closed = ::CloseHandle(file) != 0;
    if (!ok) CutBackTo(path, before);
    return closed && ok;
}

// The complete file is put in place by a rename that does not replace: it
// fails when a file of that name appeared meanwhile. Windows has no mode bits.
NewFileResult WriteNewFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                                     uint32_t) {
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return NewFileResult::Exists;
    }
    std::string temp;
    HANDLE file = CreateTemporaryBeside(path, temp);
    if (file == INVALID_HANDLE_VALUE) return NewFileResult::Failed;
    const bool written = WriteAllTo(file, data, size) && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    if (!written) {
        ::DeleteFileA(temp.c_str());
        return NewFileResult::Failed;
    }
    if (::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return NewFileResult::Written;
    }
    const DWORD error = ::GetLastError();
    ::DeleteFileA(temp.c_str());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? NewFileResult::Exists
                                                                       : NewFileResult::Failed;
}

}  // namespace base
