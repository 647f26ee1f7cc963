// The blank winners database built into the tool: what a reset writes as zj.mdb, byte for byte.
#pragma once

#include <cstdint>
#include <span>

namespace drawsetup {

// Generated at build time from our own engine's builder; the bytes never change at run time.
std::span<const std::uint8_t> BlankWinnersDatabase();

}  // namespace drawsetup
