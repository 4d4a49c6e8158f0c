#pragma once
// Start at logon: the Run value "Tarvik" and the directory remembered in
// Tarvik.ini in the Windows directory.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

inline constexpr std::string_view kIniFileName = "Tarvik.ini";
inline constexpr std::string_view kIniSection = "Tarvik";
inline constexpr std::string_view kIniPathKey = "TarvikPath";
inline constexpr std::string_view kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValueName = "Tarvik";
inline constexpr std::string_view kRunProgramName = "Tarvik.exe";
inline constexpr std::string_view kRunArguments = " /sysb";
// The Run value is stored in this many bytes: the command, then zero bytes.
inline constexpr size_t kRunValueBytes = 260;
// readStartupDirectory reads into a buffer of this many characters.
inline constexpr size_t kStartupDirectoryBuffer = 60;

// The ini file's path: the Windows directory joined with "Tarvik.ini".
std::string StartupIniPath();

// The directory stored by registerStartupRun, at most 59 characters; empty
// when the file, section or key is missing.
std::string readStartupDirectory();

// The Run command for a program directory: "<dir>/Tarvik.exe /sysb", the
// program path in double quotes when it holds a blank.
std::string StartupRunCommand(const std::string& directory);

// Stores the current directory (ending in '/') in the ini file and the Run
// command under the Run key. Silent; a command longer than 259 characters is
// not written.
void registerStartupRun();

// Deletes the Run value; the ini file stays. Silent.
void unregisterStartupRun();

}  // namespace tarvik
