// Large winners databases for the benchmarks, made in one go: the rows are packed into data
// pages and the pages added in one change, where AppendRow would commit each row on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The bytes of a blank winners database, as the settings tool writes it; empty when it cannot be
// built.
std::vector<std::uint8_t> BlankWinnersDatabase();

// Writes to `path` the blank winners database holding `count` distinct winners drawn at random
// from 1..`largest` (decimal texts, in the order drawn). Returns an empty text, or what failed.
std::string MakeWinnersFile(const std::filesystem::path& path, std::int64_t count,
                            std::int64_t largest, std::uint32_t seed = 1);

}  // namespace bench
