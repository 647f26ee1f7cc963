#include "journal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "byte_order.h"

namespace jet::journal {
namespace {

// The journal's layout, all integers little-endian: a header, one record per page overwritten
// (its number, the checksums of its sectors, its old bytes), one record per page appended (the
// checksums of its sectors), and a trailer (the checksum of everything before it).
constexpr std::array<std::uint8_t, 8> kMagic = {'J', 'E', 'T', 'J', 'R', 'N', 'L', '\n'};
// Version 1 named its file by identity alone; its journals cannot prove whose they are.
constexpr std::uint32_t kVersion = 2;
// The header after the magic: u32 version, u32 page size, the database file's identity (u64
// device, u64 inode), u32 page counts before and after the transaction, u32 pages overwritten.
constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kPageSizeOffset = 12;
constexpr std::size_t kDeviceOffset = 16;
constexpr std::size_t kInodeOffset = 24;
constexpr std::size_t kOriginalPageCountOffset = 32;
constexpr std::size_t kNewPageCountOffset = 36;
constexpr std::size_t kOverwrittenCountOffset = 40;
constexpr std::size_t kHeaderSize = 44;
static_assert(kHeaderSize == kOverwrittenCountOffset + 4);
// A disk writes a sector whole or not at all, so a page write cut off by a power loss leaves
// each sector either old or new. 512 bytes is the smallest sector there is.
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectorsPerPage = kPageSize / kSectorSize;
constexpr std::size_t kChecksumsSize = kSectorsPerPage * 8;
constexpr std::size_t kPageNumberSize = 4;  // u32, leads an overwritten page's record
constexpr std::size_t kOverwrittenRecordSize = kPageNumberSize + kChecksumsSize + kPageSize;
constexpr std::size_t kAppendedRecordSize = kChecksumsSize;
constexpr std::size_t kTrailerSize = 8;

// CRC-64/XZ: catches every torn or short write we could meet with near certainty.
std::uint64_t Crc64(std::span<const std::uint8_t> bytes) {
  // Built once, on the first call: entry i is the remainder of byte i after eight shift steps,
  // which lets the loop below take a whole byte at a time.
  static const auto table = [] {
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
      std::uint64_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xC96C5795D7870F42ULL : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint64_t crc = ~0ULL;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutSectorChecksums(std::vector<std::uint8_t>& out, const Page& page) {
  for (std::size_t s = 0; s < kSectorsPerPage; ++s) {
    AppendU64(out, Crc64(std::span(page.data() + s * kSectorSize, kSectorSize)));
  }
}

struct Header {
  os::FileIdentity identity;
  std::uint32_t original_page_count = 0;
  std::uint32_t new_page_count = 0;
  std::uint32_t overwritten_count = 0;

  std::uint32_t appended_count() const { return new_page_count - original_page_count; }
  std::uint64_t journal_size() const {
    return kHeaderSize + std::uint64_t{overwritten_count} * kOverwrittenRecordSize +
           std::uint64_t{appended_count()} * kAppendedRecordSize + kTrailerSize;
  }
};

enum class Format { kNotAJournal, kOtherFormat, kOurs };

Format ParseHeader(std::span<const std::uint8_t> bytes, Header& header) {
  if (bytes.size() < kHeaderSize) return Format::kNotAJournal;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return Format::kNotAJournal;
  const std::uint8_t* p = bytes.data();
  if (LoadU32(p + kVersionOffset) != kVersion || LoadU32(p + kPageSizeOffset) != kPageSize) {
    return Format::kOtherFormat;
  }
  header.identity = {LoadU64(p + kDeviceOffset), LoadU64(p + kInodeOffset)};
  header.original_page_count = LoadU32(p + kOriginalPageCountOffset);
  header.new_page_count = LoadU32(p + kNewPageCountOffset);
  header.overwritten_count = LoadU32(p + kOverwrittenCountOffset);
  if (header.new_page_count < header.original_page_count ||
      header.overwritten_count > header.original_page_count) {
    return Format::kNotAJournal;
  }
  return Format::kOurs;
}

const std::uint8_t* OverwrittenRecord(const std::vector<std::uint8_t>& bytes, std::uint32_t i) {
  return bytes.data() + kHeaderSize + std::size_t{i} * kOverwrittenRecordSize;
}

const std::uint8_t* AppendedRecord(const std::vector<std::uint8_t>& bytes, const Header& header,
                                   std::uint32_t i) {
  return bytes.data() + kHeaderSize +
         std::size_t{header.overwritten_count} * kOverwrittenRecordSize +
         std::size_t{i} * kAppendedRecordSize;
}

bool SectorIsNew(std::span<const std::uint8_t> sector, const std::uint8_t* checksums,
                 std::size_t s) {
  return Crc64(sector) == LoadU64(checksums + 8 * s);
}

// Whether the database file's content is what this journal's transaction left at some moment
// between its first write and the end of an undo: then, and only then, it is ours to undo.
Result<bool> ContentIsOurs(os::FileSystem& fs, const os::File& file,
                           const std::vector<std::uint8_t>& bytes, const Header& header) {
  Result<std::uint64_t> size = fs.SizeOf(file);
  if (!size) return size.status();
  if (*size < std::uint64_t{header.original_page_count} * kPageSize ||
      *size > std::uint64_t{header.new_page_count} * kPageSize) {
    return false;
  }
  Page page;
  for (std::uint32_t i = 0; i < header.overwritten_count; ++i) {
    const std::uint8_t* record = OverwrittenRecord(bytes, i);
    const std::uint64_t number = LoadU32(record);
    const std::uint8_t* checksums = record + kPageNumberSize;
    const std::uint8_t* original = checksums + kChecksumsSize;
    if (Status read = fs.ReadAt(file, number * kPageSize, page); !read) return read;
    for (std::size_t s = 0; s < kSectorsPerPage; ++s) {
      const std::span<const std::uint8_t> sector(page.data() + s * kSectorSize, kSectorSize);
      if (std::memcmp(sector.data(), original + s * kSectorSize, kSectorSize) != 0 &&
          !SectorIsNew(sector, checksums, s)) {
        return false;
      }
    }
  }
  // An appended page may be there in part: the file grew by whole writes, and a power loss can
  // leave sectors of a grown file that were never written as zeros. A last sector cut short
  // cannot be checked; the undo cuts it off with the rest.
  for (std::uint32_t i = 0; i < header.appended_count(); ++i) {
    const std::uint64_t start = (std::uint64_t{header.original_page_count} + i) * kPageSize;
    if (start >= *size) break;
    const std::size_t present =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, *size - start));
    page.fill(0);
    if (Status read = fs.ReadAt(file, start, std::span(page.data(), present)); !read) return read;
    const std::uint8_t* checksums = AppendedRecord(bytes, header, i);
    for (std::size_t s = 0; (s + 1) * kSectorSize <= present; ++s) {
      const std::span<const std::uint8_t> sector(page.data() + s * kSectorSize, kSectorSize);
      const bool zeros = std::all_of(sector.begin(), sector.end(), [](auto b) { return b == 0; });
      if (!zeros && !SectorIsNew(sector, checksums, s)) return false;
    }
  }
  return true;
}

std::string UtcStamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace

std::filesystem::path PathFor(const std::filesystem::path& database) {
  std::filesystem::path journal = database;
  // Appends to the file name without a separator and keeps the extension: "a.mdb" gives
  // "a.mdb-journal".
  journal += "-journal";
  return journal;
}

Result<std::vector<std::uint8_t>> Encode(os::FileSystem& fs, const os::FileIdentity& database,
                                         std::uint32_t original_page_count, const PageWrites& pages,
                                         const os::File& file) {
  std::uint32_t overwritten = 0;
  std::uint32_t new_page_count = original_page_count;
  for (const auto& entry : pages) {
    if (entry.first < original_page_count) {
      ++overwritten;
    } else if (entry.first != new_page_count++) {
      return Error{"the pages a transaction appends must follow each other"};
    }
  }

  std::vector<std::uint8_t> out;
  out.insert(out.end(), kMagic.begin(), kMagic.end());
  AppendU32(out, kVersion);
  AppendU32(out, kPageSize);
  AppendU64(out, database.device);
  AppendU64(out, database.inode);
  AppendU32(out, original_page_count);
  AppendU32(out, new_page_count);
  AppendU32(out, overwritten);
  out.reserve(Header{{}, original_page_count, new_page_count, overwritten}.journal_size());
  for (const auto& [number, page] : pages) {
    if (number >= original_page_count) break;
    AppendU32(out, number);
    PutSectorChecksums(out, page);
    const std::size_t at = out.size();
    out.resize(at + kPageSize);
    if (Status read = fs.ReadAt(file, std::uint64_t{number} * kPageSize,
                                std::span(out.data() + at, kPageSize));
        !read) {
      return read;
    }
  }
  for (auto it = pages.lower_bound(original_page_count); it != pages.end(); ++it) {
    PutSectorChecksums(out, it->second);
  }
  AppendU64(out, Crc64(out));
  return out;
}

Result<Examined> Examine(os::FileSystem& fs, const std::filesystem::path& database,
                         const os::File* file) {
  const std::filesystem::path path = PathFor(database);
  if (!fs.Exists(path)) return Examined{};
  Result<os::File> journal = fs.OpenExisting(path, os::Access::kReadOnly);
  if (!journal) return Error{"cannot read the journal: " + journal.message(), journal.code()};
  Result<std::uint64_t> journal_size = fs.SizeOf(*journal);
  if (!journal_size) {
    return Error{"cannot read the journal: " + journal_size.message(), journal_size.code()};
  }

  Examined result;
  result.kind = Kind::kUnusable;
  std::vector<std::uint8_t> head(std::min<std::uint64_t>(*journal_size, kHeaderSize));
  if (Status read = fs.ReadAt(*journal, 0, head); !read) {
    return Error{"cannot read the journal: " + read.message(), read.code()};
  }
  Header header;
  switch (ParseHeader(head, header)) {
    case Format::kNotAJournal:
      return result;
    case Format::kOtherFormat:
      result.kind = Kind::kForeign;
      return result;
    case Format::kOurs:
      break;
  }
  if (*journal_size != header.journal_size()) return result;
  std::vector<std::uint8_t> bytes(*journal_size);
  if (Status read = fs.ReadAt(*journal, 0, bytes); !read) {
    return Error{"cannot read the journal: " + read.message(), read.code()};
  }
  const std::size_t body = bytes.size() - kTrailerSize;
  if (Crc64(std::span(bytes.data(), body)) != LoadU64(bytes.data() + body)) return result;
  for (std::uint32_t i = 0; i < header.overwritten_count; ++i) {
    const std::uint64_t number = LoadU32(OverwrittenRecord(bytes, i));
    const bool ascending = i == 0 || number > LoadU32(OverwrittenRecord(bytes, i - 1));
    if (number >= header.original_page_count || !ascending) return result;
  }

  result.kind = Kind::kForeign;
  if (file == nullptr) return result;
  Result<os::FileIdentity> identity = fs.IdentityOf(*file);
  if (!identity) return identity.status();
  if (*identity != header.identity) return result;
  Result<bool> ours = ContentIsOurs(fs, *file, bytes, header);
  if (!ours) return Error{"cannot read the database file: " + ours.message(), ours.code()};
  if (!*ours) return result;
  result.kind = Kind::kHot;
  result.bytes = std::move(bytes);
  return result;
}

Status Undo(os::FileSystem& fs, const os::File& file, const std::vector<std::uint8_t>& bytes) {
  Header header;
  if (ParseHeader(bytes, header) != Format::kOurs || bytes.size() != header.journal_size()) {
    return Error{"the journal is damaged", ErrorCode::kDamaged};
  }
  for (std::uint32_t i = 0; i < header.overwritten_count; ++i) {
    const std::uint8_t* record = OverwrittenRecord(bytes, i);
    const std::uint64_t number = LoadU32(record);
    const std::uint8_t* original = record + kPageNumberSize + kChecksumsSize;
    if (Status written = fs.WriteAt(file, number * kPageSize, std::span(original, kPageSize));
        !written) {
      return written;
    }
  }
  const std::uint64_t original_size = std::uint64_t{header.original_page_count} * kPageSize;
  Result<std::uint64_t> size = fs.SizeOf(file);
  if (!size) return size.status();
  if (*size != original_size) {
    if (Status cut = fs.Truncate(file, original_size); !cut) return cut;
  }
  return fs.Flush(file);
}

Status SetAside(os::FileSystem& fs, const std::filesystem::path& database) {
  const std::filesystem::path journal = PathFor(database);
  const std::string stamp = ".stale-" + UtcStamp();
  std::filesystem::path aside = journal;
  aside += stamp;
  // The database's lock keeps every other connection from setting a journal aside meanwhile.
  for (int n = 2; fs.Exists(aside); ++n) {
    if (n > 1000) return Error{"cannot find a free name beside " + journal.string()};
    aside = journal;
    aside += stamp + "-" + std::to_string(n);
  }
  if (Status renamed = fs.Rename(journal, aside); !renamed) return renamed;
  return fs.FlushFolder(database.parent_path());
}

}  // namespace jet::journal
