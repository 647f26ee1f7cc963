// The rollback journal beside a database file: the original images of the pages a transaction
// overwrites and the file's original size, written and flushed before the database changes.
//
// Layout (little-endian): an 8-byte magic, format version, page size, the device and inode of
// the database file it belongs to, the original page count, the number of records; then per
// record the page number and the page's original image; then a CRC-64 of everything before it.
// A journal is usable only whole: a torn one was never completely written, so the database was
// not touched yet. One whose identity does not match the database (the file was replaced since)
// is stale and must never be replayed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "jet/result.h"
#include "os.h"
#include "page_file.h"

namespace jet::journal {

std::filesystem::path PathFor(const std::filesystem::path& database);

// The journal for a transaction that started with `original_page_count` pages and changes the
// pages in `changed` (numbers at or above the original count are new pages, which need no
// image: the journal's original size cuts them off). The images are read from `file`.
Result<std::vector<std::uint8_t>> Encode(const os::FileIdentity& database,
                                         std::uint32_t original_page_count,
                                         const std::map<std::uint32_t, Page>& changed,
                                         const os::File& file);

enum class Kind {
  kNone,      // no journal file
  kUnusable,  // torn, damaged or not a journal: the database was never touched by it
  kForeign,   // whole, but written for another file (or a file since shrunk)
  kHot,       // whole and belonging to this file: an interrupted transaction to undo
};

struct Examined {
  Kind kind = Kind::kNone;
  std::vector<std::uint8_t> bytes;  // the whole journal when hot
};

// Looks at the journal beside `database`, whose open file has `identity` and `size` bytes.
Result<Examined> Examine(const std::filesystem::path& database, const os::FileIdentity& identity,
                         std::uint64_t size);

// Puts the original pages and size back into `file` and flushes it. `bytes` is a hot journal.
Status Undo(const os::File& file, const std::vector<std::uint8_t>& bytes);

}  // namespace jet::journal
