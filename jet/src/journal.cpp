/*
 * Builds, classifies and replays the rollback journal that lets an interrupted transaction be
 * undone. Encode saves the original images of the pages about to change, Examine decides whether a
 * journal found beside the database is whole and belongs to it, and Undo writes a hot one back.
 * All three depend on the same fixed layout of header, records and trailer, so a change to one
 * field must be made in writer and parser alike.
 */
#include "journal.h"

#include <array>
#include <cstring>

namespace jet::journal {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'J', 'E', 'T', 'J', 'R', 'N', 'L', '\n'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 4 + 4;
constexpr std::size_t kRecordSize = 4 + kPageSize;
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

// Writes the low byte first, whatever the machine's byte order: 0x1234 with size 4 becomes 34 12
// 00 00. Get is its inverse.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t Get(const std::uint8_t* in, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

struct Header {
  os::FileIdentity identity;
  std::uint32_t original_page_count = 0;
  std::uint32_t record_count = 0;
};

bool ParseHeader(std::span<const std::uint8_t> bytes, Header& header) {
  if (bytes.size() < kHeaderSize) return false;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return false;
  const std::uint8_t* p = bytes.data() + kMagic.size();
  // Another format version or page size makes the header unreadable, because the record size used
  // everywhere else assumes kPageSize.
  if (Get(p, 4) != kVersion || Get(p + 4, 4) != kPageSize) return false;
  header.identity = {Get(p + 8, 8), Get(p + 16, 8)};
  header.original_page_count = static_cast<std::uint32_t>(Get(p + 24, 4));
  header.record_count = static_cast<std::uint32_t>(Get(p + 28, 4));
  return true;
}

// Widened to 64 bits before multiplying, so a huge record count from a damaged header cannot wrap
// to a small size. Two records give 40 + 2 * 4100 + 8 = 8248 bytes.
std::uint64_t ExpectedSize(std::uint32_t record_count) {
  return kHeaderSize + std::uint64_t{record_count} * kRecordSize + kTrailerSize;
}

}  // namespace

std::filesystem::path PathFor(const std::filesystem::path& database) {
  std::filesystem::path journal = database;
  // Appends to the file name without a separator and keeps the extension: "a.mdb" gives
  // "a.mdb-journal".
  journal += "-journal";
  return journal;
}

Result<std::vector<std::uint8_t>> Encode(const os::FileIdentity& database,
                                         std::uint32_t original_page_count,
                                         const std::map<std::uint32_t, Page>& changed,
                                         const os::File& file) {
  std::uint32_t records = 0;
  // Must count by the same test that the record loop uses to skip pages, or the stored count would
  // disagree with the journal's length and Examine would reject it.
  for (const auto& entry : changed) records += entry.first < original_page_count ? 1 : 0;

  std::vector<std::uint8_t> out;
  out.reserve(ExpectedSize(records));
  out.insert(out.end(), kMagic.begin(), kMagic.end());
  Put(out, kVersion, 4);
  Put(out, kPageSize, 4);
  Put(out, database.device, 8);
  Put(out, database.inode, 8);
  Put(out, original_page_count, 4);
  Put(out, records, 4);
  for (const auto& [number, page] : changed) {
    if (number >= original_page_count) continue;
    Put(out, number, 4);
    const std::size_t at = out.size();
    // The page is read straight into the grown buffer. `at` is an offset because resizing may move
    // the storage. The image comes from the file as it is now, so Encode has to run before the new
    // pages are written.
    out.resize(at + kPageSize);
    if (Status read = os::ReadAt(file, std::uint64_t{number} * kPageSize,
                                 std::span(out.data() + at, kPageSize));
        !read) {
      return Error{read.message()};
    }
  }
  // The checksum is computed before Put appends it, so it covers everything but itself.
  Put(out, Crc64(out), 8);
  return out;
}

Result<Examined> Examine(const std::filesystem::path& database, const os::FileIdentity& identity,
                         std::uint64_t size) {
  const std::filesystem::path path = PathFor(database);
  if (!os::Exists(path)) return Examined{};
  bool read_only = true;
  Result<os::File> file = os::OpenExisting(path, os::Access::kReadOnly, read_only);
  if (!file) return Error{"cannot read the journal: " + file.message()};
  Result<std::uint64_t> journal_size = os::SizeOf(*file);
  if (!journal_size) return Error{"cannot read the journal: " + journal_size.message()};

  Examined result;
  // The result stays unusable until every check below has passed.
  result.kind = Kind::kUnusable;
  std::vector<std::uint8_t> head(kHeaderSize);
  Header header;
  // The length must match the record count exactly before the whole file is loaded, which catches
  // a journal cut short. More records than original pages cannot be right, as each page has at
  // most one image.
  if (*journal_size < kHeaderSize || !os::ReadAt(*file, 0, head) || !ParseHeader(head, header) ||
      *journal_size != ExpectedSize(header.record_count) ||
      header.record_count > header.original_page_count) {
    return result;
  }
  std::vector<std::uint8_t> bytes(*journal_size);
  if (Status read = os::ReadAt(*file, 0, bytes); !read) {
    return Error{"cannot read the journal: " + read.message()};
  }
  const std::size_t body = bytes.size() - kTrailerSize;
  if (Crc64(std::span(bytes.data(), body)) != Get(bytes.data() + body, 8)) return result;
  for (std::uint32_t i = 0; i < header.record_count; ++i) {
    // An image for a page past the original end would make Undo write outside the original file.
    if (Get(bytes.data() + kHeaderSize + i * kRecordSize, 4) >= header.original_page_count) {
      return result;
    }
  }
  // The database only ever grows during a transaction, so a file now shorter than the journal's
  // original size was rewritten by someone else, whatever its identity says.
  const bool ours =
      header.identity == identity && size >= std::uint64_t{header.original_page_count} * kPageSize;
  result.kind = ours ? Kind::kHot : Kind::kForeign;
  if (ours) result.bytes = std::move(bytes);
  return result;
}

// Restores the images first, then the length, then flushes, and reports success only if the flush
// succeeds. Each step gives the same result when repeated, so an interrupted undo can be run again
// from the same bytes.
Status Undo(const os::File& file, const std::vector<std::uint8_t>& bytes) {
  Header header;
  if (!ParseHeader(bytes, header)) return Error{"the journal is damaged"};
  for (std::uint32_t i = 0; i < header.record_count; ++i) {
    const std::uint8_t* record = bytes.data() + kHeaderSize + i * kRecordSize;
    const std::uint64_t number = Get(record, 4);
    if (Status written = os::WriteAt(file, number * kPageSize, std::span(record + 4, kPageSize));
        !written) {
      return written;
    }
  }
  // Cutting at the original size removes the pages the transaction added: 10 original pages give
  // 40,960 bytes.
  const std::uint64_t original_size = std::uint64_t{header.original_page_count} * kPageSize;
  Result<std::uint64_t> size = os::SizeOf(file);
  if (!size) return size.status();
  if (*size != original_size) {
    if (Status cut = os::Truncate(file, original_size); !cut) return cut;
  }
  return os::Flush(file);
}

}  // namespace jet::journal
