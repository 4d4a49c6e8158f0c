#pragma once
// The Windows error numbers the platform layer returns and sets as the last
// error, in one place.

#include <cstdint>

namespace platform {

inline constexpr uint32_t kERROR_SUCCESS = 0;
inline constexpr uint32_t kERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t kERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t kERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t kERROR_GEN_FAILURE = 31;
inline constexpr uint32_t kERROR_NOT_SUPPORTED = 50;
inline constexpr uint32_t kERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t kERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr uint32_t kERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t kERROR_BAD_EXE_FORMAT = 193;
inline constexpr uint32_t kERROR_BADDB = 1009;        // registry file unreadable or not a registry
inline constexpr uint32_t kERROR_KEY_DELETED = 1018;  // the open key was deleted meanwhile
inline constexpr uint32_t kERROR_SERVICE_DATABASE_LOCKED = 1055;
inline constexpr uint32_t kERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr uint32_t kERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr uint32_t kERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr uint32_t kERROR_SERVICE_EXISTS = 1073;
inline constexpr uint32_t kERROR_NOT_ALL_ASSIGNED = 1300;
inline constexpr uint32_t kERROR_NO_SUCH_PRIVILEGE = 1313;
inline constexpr uint32_t kERROR_PRIVILEGE_NOT_HELD = 1314;

}  // namespace platform
