// Helpers of the blank database tests: the blank winners database, little-endian reads of raw
// pages, and the rows and index entries a page holds, read straight from its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "byte_order.h"
#include "jet_builder/blank_database.h"
#include "test_support.h"

namespace jet::testing {

// The winners table as the programs define it: 中奖信息 with the one Text(255) column 中奖号码. The
// engine's tests know no program, so it is written out here.
inline builder::BlankTable WinnersTable() { return {u"中奖信息", {{u"中奖号码", 255}}}; }

// The blank winners database as the build makes it; empty when it could not be built, which the
// tests then report.
inline Bytes BlankWinnersDatabase() {
  Result<Bytes> built = builder::BuildBlankDatabase(WinnersTable());
  return built ? std::move(built).value() : Bytes{};
}

constexpr std::size_t kPage = 4096;

inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return LoadU16(b.subspan(at, 2).data());
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return LoadU32(b.subspan(at, 4).data());
}

inline Bytes PageOf(const Bytes& file, std::size_t number) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(number * kPage),
               file.begin() + static_cast<std::ptrdiff_t>((number + 1) * kPage));
}

// The rows of a data page, slot 0 first (flag bits of the offsets masked off).
inline std::vector<Bytes> DataRows(const Bytes& page) {
  std::vector<Bytes> rows;
  std::size_t end = kPage;
  for (std::size_t slot = 0; slot < U16(page, 12); ++slot) {
    const std::size_t start = U16(page, 14 + 2 * slot) & 0x1FFF;
    rows.emplace_back(page.begin() + static_cast<std::ptrdiff_t>(start),
                      page.begin() + static_cast<std::ptrdiff_t>(end));
    end = start;
  }
  return rows;
}

// The entries of an index leaf page, found through its entry-end bitmap (no prefix compression).
inline std::vector<Bytes> LeafEntries(const Bytes& page) {
  std::vector<Bytes> entries;
  std::size_t start = 0;
  for (std::size_t bit = 0; bit < (0x1E0 - 27) * 8; ++bit) {
    if ((page[27 + bit / 8] >> (bit % 8)) & 1) {
      entries.emplace_back(page.begin() + 0x1E0 + static_cast<std::ptrdiff_t>(start),
                           page.begin() + 0x1E0 + static_cast<std::ptrdiff_t>(bit));
      start = bit;
    }
  }
  return entries;
}

}  // namespace jet::testing
