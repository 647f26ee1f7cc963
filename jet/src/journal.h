// The rollback journal beside a database file: the original images of the pages a transaction
// overwrites, checksums of the images it is about to write, and the file's original and new
// sizes, written and flushed before the database changes.
//
// Layout (little-endian): an 8-byte magic, format version, page size, the device and inode of
// the database file it belongs to, the original and the new page count, the number of
// overwritten pages; then per overwritten page its number, the checksums of the new image's
// sectors and the page's original image; then per appended page the checksums of its new
// image's sectors; then a CRC-64 of everything before it.
//
// A journal is usable only whole: a torn one was never completely written, so the database was
// not touched yet. A whole one is replayed only onto the file it was written for, as that
// file's content proves: each sector of a page the transaction covers holds its original or its
// new bytes (a write cut off halfway leaves some of each), and the size lies between the
// original and the new one. Anything else means the file was changed or replaced since (a
// restored backup, another program's writes): the journal is then set aside, never replayed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "jet/result.h"
#include "os/file_system.h"
#include "page.h"

namespace jet::journal {

std::filesystem::path PathFor(const std::filesystem::path& database);

// The journal for a transaction that started with `original_page_count` pages and writes
// `pages` (numbers at or above the original count are new pages, which need no original image:
// the journal's original size cuts them off). The original images are read from `file`.
Result<std::vector<std::uint8_t>> Encode(os::FileSystem& fs, const os::FileIdentity& database,
                                         std::uint32_t original_page_count, const PageWrites& pages,
                                         const os::File& file);

enum class Kind {
  kNone,      // no journal file
  kUnusable,  // torn, damaged or not a journal: the database was never touched by it
  kForeign,   // a whole journal this file's content does not prove its own, or of another format
  kHot,       // whole and belonging to this file: an interrupted transaction to undo
};

struct Examined {
  Kind kind = Kind::kNone;
  std::vector<std::uint8_t> bytes;  // the whole journal when hot
};

// Looks at the journal beside `database`, whose open (locked) file is `file`, or which has no
// file when `file` is null.
Result<Examined> Examine(os::FileSystem& fs, const std::filesystem::path& database,
                         const os::File* file);

// Puts the original pages and size back into `file` and flushes it. `bytes` is a hot journal.
Status Undo(os::FileSystem& fs, const os::File& file, const std::vector<std::uint8_t>& bytes);

// Renames the journal beside `database` to a name of its own that no Open looks for
// ("<journal>.stale-<UTC time>[-n]"), keeping it for whoever wants to know what happened, and
// flushes the folder.
Status SetAside(os::FileSystem& fs, const std::filesystem::path& database);

}  // namespace jet::journal
