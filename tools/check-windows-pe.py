#!/usr/bin/python3
"""Reads back what a Windows program file says about itself and checks it:
the subsystem (Windows GUI), the DLLs it imports (system DLLs only), the
manifest's execution level, the version resource and the first icon group
(the icon Explorer shows). Prints each; exits 1 on a mismatch.
Usage: tools/check-windows-pe.py PROGRAM.exe VERSION ICON.ico"""

import re
import struct
import sys

import pefile

# DLLs every Windows 7 to 11 installation has in its system folder.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "wininet.dll", "ws2_32.dll", "bcrypt.dll", "crypt32.dll",
}


def resources(pe, kind):
    """The (id, data) of every resource of the given type, in directory order."""
    found = []
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for entry in directory.entries if directory else []:
        if entry.id != kind:
            continue
        for item in entry.directory.entries:
            for language in item.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                found.append((item.id if item.id is not None else str(item.name),
                              pe.get_data(rva, size)))
    return found


def directory_sizes(data, entry_bytes):
    """(width, height, bits) of each image a directory of icon images names: an
    .ico file's (16-byte entries) or an RT_GROUP_ICON's (14-byte entries)."""
    count = struct.unpack_from("<HHH", data, 0)[2]
    sizes = []
    for i in range(count):
        w, h, _, _, _, bits = struct.unpack_from("<BBBBHH", data, 6 + entry_bytes * i)
        sizes.append((w or 256, h or 256, bits))
    return sizes


def icon_sizes(ico):
    return directory_sizes(ico, 16)


def group_sizes(group):
    return directory_sizes(group, 14)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, version, icon = sys.argv[1:]
    pe = pefile.PE(program)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    subsystem = pefile.SUBSYSTEM_TYPE.get(pe.OPTIONAL_HEADER.Subsystem, "unknown")
    print(f"subsystem: {subsystem}")
    check(subsystem == "IMAGE_SUBSYSTEM_WINDOWS_GUI", "the subsystem is not Windows GUI")

    dlls = sorted({e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])})
    print("imports: " + ", ".join(dlls))
    for dll in dlls:
        check(dll in SYSTEM_DLLS, f"imports {dll}, not a system DLL")

    manifests = resources(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
    check(len(manifests) == 1, f"{len(manifests)} manifests")
    manifest = manifests[0][1].decode("utf-8") if manifests else ""
    level = re.search(r'requestedExecutionLevel\s+level="([^"]+)"', manifest)
    print(f"manifest execution level: {level.group(1) if level else 'none'}")
    check(level is not None and level.group(1) == "requireAdministrator",
          "the manifest does not require administrator rights")
    for needed, name in [("Microsoft.Windows.Common-Controls", "Common Controls v6"),
                         ("PerMonitorV2", "per-monitor DPI awareness"),
                         ("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "Windows 7"),
                         ("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "Windows 10 and 11")]:
        print(f"manifest {name}: {'yes' if needed in manifest else 'no'}")
        check(needed in manifest, f"the manifest lacks {name}")

    strings = {}
    for info in getattr(pe, "FileInfo", []) or []:
        for block in info:
            for table in getattr(block, "StringTable", []):
                for key, value in table.entries.items():
                    strings[key.decode()] = value.decode()
    for key in ("ProductName", "FileDescription", "FileVersion", "ProductVersion"):
        print(f"version {key}: {strings.get(key, 'none')}")
    check(strings.get("FileVersion") == version, f"FileVersion is not {version}")
    check(strings.get("ProductVersion") == version, f"ProductVersion is not {version}")
    check(bool(strings.get("ProductName")), "no ProductName")
    check(bool(strings.get("FileDescription")), "no FileDescription")
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    if fixed:
        ms, ls = fixed.FileVersionMS, fixed.FileVersionLS
        quad = f"{ms >> 16}.{ms & 0xffff}.{ls >> 16}.{ls & 0xffff}"
        print(f"version fixed: {quad}")
        wanted = ".".join(str(int(p)) for p in version.split(".")) + ".0"
        check(quad == wanted, f"the fixed file version is not {wanted}")
    else:
        check(False, "no fixed version information")

    groups = resources(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    with open(icon, "rb") as f:
        wanted_icon = icon_sizes(f.read())
    first = group_sizes(groups[0][1]) if groups else []
    print(f"first icon group: {groups[0][0] if groups else 'none'}, images {first}")
    check(first == wanted_icon, f"the first icon group is not {icon} {wanted_icon}")

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
