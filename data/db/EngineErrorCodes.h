#pragma once
#include <cstdint>

// The engine's error codes the data module tells apart at the open and the creation.
namespace enginecodes {

inline constexpr std::intptr_t kIoError = 335544344;         // isc_io_error
inline constexpr std::intptr_t kBadDbFormat = 335544323;     // isc_bad_db_format
inline constexpr std::intptr_t kBadOds = 335544379;          // isc_wrong_ods
inline constexpr std::intptr_t kCorrupt = 335544335;         // isc_db_corrupt
inline constexpr std::intptr_t kLogin = 335544472;           // isc_login
inline constexpr std::intptr_t kNetworkError = 335544721;    // isc_network_error
inline constexpr std::intptr_t kCharsetNotFound = 335544509; // isc_charset_not_found

}
