#pragma once
// The flash route: the driver flavour the running system needs, as one object.
// The NT route talks to the kernel driver "\\.\flash" (run as the service
// "flash") with 80-byte blocks; the 9x route loads the virtual device driver
// "\\.\TKVXD.VXD" and talks to it with its own smaller blocks. Each route
// builds and sends its requests in one place; the channel's operations
// (OpenFlashDriver, CallBios, GetROMInfo, GetROMData, ProgramFlashROM) and the
// run's steps ask the route of the program and never the OS class.

#include <cstdint>
#include <optional>
#include <string>

#include "flash/BiosCallBlock.h"
#include "os/Device.h"

namespace tarvik {

// What a programming request carries besides function and sub-function.
struct ProgramRequest {
    uint32_t flags = 0;            // ECX: the flag word of the area mask
    uint32_t listAddress = 0;      // ESI: the five-entry address list
    uint32_t imageAddress = 0;     // the mapped new image
    uint32_t romSize = 0;          // bytes of the flash ROM
    uint32_t moduleAddress = 0;    // the programming module handed to the BIOS
    uint32_t workAreaAddress = 0;  // the ROM's flash work area
    uint32_t romFlags = 0;         // the ROM flags of the flash report
};

// The 9x route's driver file, loaded from the current or the system directory.
inline constexpr char kNineXDriverFile[] = "TKVXD.VXD";

class FlashRoute {
  public:
    virtual ~FlashRoute() = default;

    // "NT" or "9x".
    virtual const char* name() const = 0;

    // Opens the route's driver device: the handle, or the invalid handle.
    virtual platform::Handle openDriver() const = 0;
    // The name of the route's driver file when it is found nowhere the route
    // loads it from; empty when it is there.
    virtual std::string missingDriverFile() const = 0;

    // One BIOS register call on the open device; true when it reached the
    // BIOS, whose verdict is then reply.status(). The caption names the call
    // in a failure report (the NT route reports one when the request cannot
    // be delivered; the 9x route reports none).
    virtual bool callBios(const BiosCallBlock& request, BiosCallBlock& reply,
                          const char* caption) const = 0;

    // The route's verdict on a reply of the flash function: on the NT route a
    // refused reply reports "Function not supported, Status: %d"; on the 9x
    // route the reply also needs AH = 0, and nothing is reported.
    virtual bool flashReplyAccepted(const BiosCallBlock& reply) const = 0;

    // The address through which the BIOS F segment is reached; none when it
    // cannot be had.
    virtual std::optional<uint32_t> fSegmentBase(const char* caption) const = 0;

    // Copies length bytes of physical memory from physAddr into dest. Stores in
    // mappedAddress the address at which the driver made the range readable,
    // as soon as the driver reports it.
    virtual bool copyPhysical(uint32_t physAddr, uint32_t length, uint8_t* dest,
                              uint32_t& mappedAddress, const char* caption) const = 0;

    // Has the BIOS program the flash ROM; true when it reported success.
    virtual bool program(const ProgramRequest& request, const char* caption) const = 0;

    // Whether a restart forces the programs to close, which on this route also
    // needs the shutdown privilege and reports its failures.
    virtual bool forcedRestart() const = 0;

    // Puts the driver in place before the first request: the kernel driver
    // service on the NT route; nothing on the 9x route, whose driver loads
    // when the device opens.
    virtual void installService() const = 0;

    // Whether the programming runs on a worker thread while a progress bar
    // moves (NT), or directly under the wait window (9x).
    virtual bool programsInBackground() const = 0;
};

// The two routes.
const FlashRoute& NtFlashRoute();
const FlashRoute& NineXFlashRoute();

// The route of the program, held in one process-wide slot. The start-up work
// chooses it from the OS class of the running system; until then the first use
// chooses it. ResetFlashRoute forgets the choice (with the rest of the process
// state).
const FlashRoute& ChooseFlashRoute();
const FlashRoute& CurrentFlashRoute();
void ResetFlashRoute();

}  // namespace tarvik
