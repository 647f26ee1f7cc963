/*
 * Turns the bytes of a table row into column values and back. A row holds a column count, the
 * fixed-size values, the variable-size values, an offset table and a null mask, and decoding works
 * from its end: the mask leads to the table, the table to the variable values. Both ways to decode
 * share one loop over the columns; one starts from nulls, the other reuses the storage of the row
 * before. Encoding first turns texts into stored bytes, then lays those out as a row.
 */
#include "row_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "byte_order.h"
#include "data_page.h"
#include "long_value.h"
#include "text_codec.h"

namespace jet {
namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

std::u16string FormatGuid(const std::uint8_t* b) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(LoadU32(b)), LoadU16(b + 4), LoadU16(b + 6), b[8], b[9],
                b[10], b[11], b[12], b[13], b[14], b[15]);
  return Ascii(text);
}

Error DamagedRow(const std::string& what) {
  return Error{"damaged row: " + what, ErrorCode::kDamaged};
}

bool IsTextType(const ColumnDefinition& column) {
  const auto type = static_cast<ColumnType>(column.type);
  return type == ColumnType::kText || type == ColumnType::kMemo;
}

// Makes `value` null, keeping the storage of a text or byte string it held in `spare`.
void SetAside(Value& value, ReusableRow::Storage& spare) {
  if (auto* text = std::get_if<std::u16string>(&value)) {
    spare.text = std::move(*text);
  } else if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
    spare.bytes = std::move(*bytes);
  }
  value.emplace<std::monostate>();
}

// The buffer a text value is decoded into: the text `out` holds, else the storage an earlier
// value of the column left in `spare`, when there is one.
std::u16string& TextValue(Value& out, std::u16string* spare) {
  // The returned text can still hold an earlier row's characters, so whoever fills it must replace
  // them, not append.
  if (auto* text = std::get_if<std::u16string>(&out)) return *text;
  return spare ? out.emplace<std::u16string>(std::move(*spare)) : out.emplace<std::u16string>();
}

// Decodes one present (not null) value from its bytes into `out`, which is null on entry or,
// for a text, may hold the text of an earlier row. Texts and byte strings take over the storage
// of `spare` when it is given.
Status DecodeValue(const PageStore& store, const ColumnDefinition& column,
                   std::span<const std::uint8_t> bytes, std::uint64_t& long_value_budget,
                   Value& out, ReusableRow::Storage* spare) {
  const auto type = static_cast<ColumnType>(column.type);
  const bool numeric_type =
      type == ColumnType::kByte || type == ColumnType::kInt16 || type == ColumnType::kInt32 ||
      type == ColumnType::kMoney || type == ColumnType::kFloat || type == ColumnType::kDouble ||
      type == ColumnType::kDateTime || type == ColumnType::kGuid || type == ColumnType::kNumeric;
  // One length check covers the fixed-size cases below, which load their bytes unchecked. Extra
  // bytes are ignored, and an empty value leaves `out` null.
  if (numeric_type) {
    if (bytes.empty()) return {};  // a variable column of a fixed-size type, left empty
    if (bytes.size() < FixedSize(column)) return DamagedRow("a value is shorter than its type");
  }
  const std::uint8_t* p = bytes.data();
  switch (type) {
    case ColumnType::kByte:
      out = std::int64_t{p[0]};
      return {};
    case ColumnType::kInt16:
      out = std::int64_t{static_cast<std::int16_t>(LoadU16(p))};
      return {};
    case ColumnType::kInt32:
      out = std::int64_t{static_cast<std::int32_t>(LoadU32(p))};
      return {};
    case ColumnType::kFloat:
      out = double{LoadFloat(p)};
      return {};
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      out = LoadDouble(p);
      return {};
    case ColumnType::kMoney: {
      const std::uint64_t raw = LoadU64(p);
      const bool negative = (raw >> 63) != 0;
      // Negating in unsigned arithmetic also works for the lowest value, whose magnitude 2^63 fits
      // no signed 64-bit integer. All bits set gives magnitude 1, printed as -0.0001.
      out = FormatDecimal(negative ? (~raw + 1) : raw, negative, 4);
      return {};
    }
    case ColumnType::kNumeric: {
      unsigned __int128 magnitude = 0;
      for (int word = 0; word < 4; ++word) {
        magnitude = (magnitude << 32) | LoadU32(p + 1 + 4 * word);
      }
      out = FormatDecimal(magnitude, (p[0] & 0x80) != 0, column.scale);
      return {};
    }
    case ColumnType::kGuid:
      out = FormatGuid(p);
      return {};
    case ColumnType::kText:
      DecodeText(bytes, TextValue(out, spare ? &spare->text : nullptr));
      return {};
    case ColumnType::kMemo: {
      auto data = ReadLongValue(store, bytes, long_value_budget);
      if (!data) return data.status();
      DecodeText(*data, TextValue(out, spare ? &spare->text : nullptr));
      return {};
    }
    case ColumnType::kOle: {
      auto data = ReadLongValue(store, bytes, long_value_budget);
      if (!data) return data.status();
      out = std::move(*data);
      return {};
    }
    default: {  // Binary and types we do not interpret
      auto& data = spare ? out.emplace<std::vector<std::uint8_t>>(std::move(spare->bytes))
                         : out.emplace<std::vector<std::uint8_t>>();
      data.assign(bytes.begin(), bytes.end());
      return {};
    }
  }
}

}  // namespace

// The bytes a value takes in the fixed area, and the least a numeric type needs when decoded. A
// Boolean takes none: its value is its bit in the null mask.
std::size_t FixedSize(const ColumnDefinition& column) {
  switch (static_cast<ColumnType>(column.type)) {
    case ColumnType::kBoolean:
      return 0;
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInt16:
      return 2;
    case ColumnType::kInt32:
    case ColumnType::kFloat:
      return 4;
    case ColumnType::kMoney:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kNumeric:
      return 17;
    default:
      return column.length;
  }
}

std::u16string FormatDecimal(unsigned __int128 magnitude, bool negative, unsigned scale) {
  std::string digits;
  // Digits come out lowest first. The loop runs at least once, so zero gives one digit, and
  // padding to scale + 1 leaves a digit before the point: 5 with scale 2 becomes "500", reversed
  // "005", then "0.05".
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  while (digits.size() < std::size_t{scale} + 1) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (scale > 0) digits.insert(digits.end() - scale, '.');
  if (negative) digits.insert(digits.begin(), '-');
  return std::u16string(digits.begin(), digits.end());
}

namespace {

// DecodeRow, with `spare` (one entry per column) holding storage the values may take over.
Status DecodeRowInto(const PageStore& store, const TableDefinition& tdef,
                     std::span<const std::uint8_t> row, std::vector<Value>& values,
                     std::uint64_t& long_value_budget, const std::vector<bool>* wanted,
                     std::vector<ReusableRow::Storage>* spare) {
  const std::size_t length = row.size();
  if (length < 2) return DamagedRow("too short");
  const std::uint8_t* r = row.data();
  const std::size_t column_count = LoadU16(r);
  const std::size_t mask_length = (column_count + 7) / 8;
  // Checked before anything is subtracted from the length: the sizes are unsigned, and a negative
  // result would wrap to a huge position.
  if (2 + mask_length > length) return DamagedRow("null mask past the row");
  const std::uint8_t* mask = r + length - mask_length;

  // The offset table sits before the mask: slot count, then slot starts last slot first, then
  // the end of the variable data.
  std::size_t slot_count = 0;
  std::size_t table_start = length - mask_length;  // first byte of the offset table
  if (tdef.variable_slots > 0) {
    if (length - mask_length < 4) return DamagedRow("no room for the offset table");
    slot_count = LoadU16(r + length - mask_length - 2);
    const std::size_t table_bytes = 4 + 2 * slot_count;
    if (table_bytes + 2 + mask_length > length) return DamagedRow("offset table past the row");
    table_start = length - mask_length - table_bytes;
  }

  for (std::size_t i = 0; i < tdef.columns.size(); ++i) {
    if (wanted && !(*wanted)[i]) continue;
    const ColumnDefinition& column = tdef.columns[i];
    Value& value = values[i];
    ReusableRow::Storage* storage = spare ? &(*spare)[i] : nullptr;
    // Column 10 is bit 2 of mask byte 1. A number past the row's own column count is absent, and
    // that test comes first so the mask is not read beyond its end.
    const bool present =
        column.number < column_count && (mask[column.number / 8] & (1u << (column.number % 8)));
    if (column.type == static_cast<std::uint8_t>(ColumnType::kBoolean)) {
      value = present;
      continue;
    }
    std::optional<std::span<const std::uint8_t>> bytes;  // none: null
    if (present && column.fixed()) {
      const std::size_t start = 2 + std::size_t{column.fixed_offset};
      const std::size_t size = FixedSize(column);
      if (!InRange(table_start, start, size)) return DamagedRow("fixed value past the row");
      bytes = row.subspan(start, size);
    } else if (present && column.variable_index < slot_count) {
      // A row written before this column existed has no slot for it, and holds null.
      const std::size_t k = column.variable_index;
      // Positions count back from the mask. In a 20-byte row with a 1-byte mask and 2 slots, the
      // slot count is at 17, slot 0 has its start at 15 and its end at 13, which is also the start
      // of slot 1, and slot 1 has its end at 11, where the table begins.
      const std::size_t start = LoadU16(r + length - mask_length - 4 - 2 * k);
      const std::size_t end = LoadU16(r + length - mask_length - 6 - 2 * k);
      // Equal start and end are valid: the value is present but empty, unlike null. The lower
      // bound keeps a value off the column count, the upper one off the offset table.
      if (start < 2 || start > end || end > table_start) {
        return DamagedRow("variable value outside the row");
      }
      bytes = row.subspan(start, end - start);
    }
    // A text decodes into the text the row before left in place; any other value starts from
    // null, its storage kept aside.
    if (storage &&
        !(bytes && IsTextType(column) && std::holds_alternative<std::u16string>(value))) {
      SetAside(value, *storage);
    }
    if (!bytes) continue;
    // A failure leaves the columns before this one decoded and those after it untouched, so the
    // values do not form a row after an error.
    if (Status decoded = DecodeValue(store, column, *bytes, long_value_budget, value, storage);
        !decoded) {
      return decoded;
    }
  }
  return {};
}

}  // namespace

Status DecodeRow(const PageStore& store, const TableDefinition& tdef,
                 std::span<const std::uint8_t> row, std::vector<Value>& values,
                 std::uint64_t& long_value_budget, const std::vector<bool>* wanted) {
  // Fresh nulls, so columns left out by `wanted` come back null instead of holding an earlier row.
  values.assign(tdef.columns.size(), Value{});
  return DecodeRowInto(store, tdef, row, values, long_value_budget, wanted, nullptr);
}

Status DecodeRow(const PageStore& store, const TableDefinition& tdef,
                 std::span<const std::uint8_t> row, ReusableRow& into,
                 std::uint64_t& long_value_budget) {
  // Values stay as the last row set them, because DecodeRowInto takes over their storage. A caller
  // that keeps a text past the next call needs its own copy.
  if (into.values.size() != tdef.columns.size()) {
    into.values.resize(tdef.columns.size());
    into.spare.resize(tdef.columns.size());
  }
  return DecodeRowInto(store, tdef, row, into.values, long_value_budget, nullptr, &into.spare);
}

Result<std::vector<std::uint8_t>> EncodeRow(
    const TableDefinition& tdef, const std::vector<std::optional<std::u16string>>& texts) {
  std::vector<std::optional<std::vector<std::uint8_t>>> stored(tdef.columns.size());
  for (std::size_t i = 0; i < tdef.columns.size() && i < texts.size(); ++i) {
    const ColumnDefinition& column = tdef.columns[i];
    const std::optional<std::u16string>& text = texts[i];
    if (!text) continue;
    if (column.type != static_cast<std::uint8_t>(ColumnType::kText) || column.fixed()) {
      return Error{"only variable-length Text columns take values", ErrorCode::kUnsupported};
    }
    // The limit is in bytes of uncompressed UTF-16 and is tested before encoding, so compression
    // does not let a longer text through: a length of 100 allows 50 characters.
    if (text->size() * 2 > column.length) {
      return Error{"the text is longer than the column allows (" +
                       std::to_string(column.length / 2) + " characters)",
                   ErrorCode::kUnsupported};
    }
    const bool compression = (column.extended_flags & kColumnCompressionFlag) != 0;
    std::vector<std::uint8_t> bytes = EncodeText(*text, compression);
    // U+FEFF in little-endian UTF-16 is FF FE, the same bytes that mark a compressed text, so it
    // would be misread. The first character is tested too, because a compressed text rightly
    // begins with them.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE && text->front() == u'\uFEFF') {
      return Error{"a text starting with U+FEFF cannot be stored", ErrorCode::kUnsupported};
    }
    stored[i] = std::move(bytes);
  }
  return EncodeStoredRow(tdef, stored);
}

Result<std::vector<std::uint8_t>> EncodeStoredRow(
    const TableDefinition& tdef,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& stored) {
  const std::size_t column_count = tdef.max_columns;
  std::size_t fixed_length = 0;
  std::vector<std::span<const std::uint8_t>> slots(tdef.variable_slots);
  std::vector<std::uint8_t> mask((column_count + 7) / 8, 0);

  for (std::size_t i = 0; i < tdef.columns.size(); ++i) {
    const ColumnDefinition& column = tdef.columns[i];
    if (column.number >= column_count)
      return Error{"damaged table definition: column number", ErrorCode::kDamaged};
    if (column.fixed()) {
      // Null columns count too, so the fixed area has the same size whichever values are present:
      // offsets 0 and 4 with sizes 4 and 8 give 12 bytes, and variable data starts at 14.
      fixed_length = std::max(fixed_length, std::size_t{column.fixed_offset} + FixedSize(column));
    } else if (column.variable_index >= tdef.variable_slots) {
      return Error{"damaged table definition: variable column index", ErrorCode::kDamaged};
    }
    if (i >= stored.size() || !stored[i]) continue;
    // Slots are views into `stored`, not copies. A slot that no value fills stays empty, and the
    // mask alone tells null from empty.
    if (!column.fixed()) slots[column.variable_index] = *stored[i];
    // For a Boolean this bit is the value: anything stored, even no bytes, reads back as true, and
    // false is written by storing nothing.
    mask[column.number / 8] |= static_cast<std::uint8_t>(1u << (column.number % 8));
  }

  std::vector<std::uint8_t> row(2 + fixed_length, 0);
  StoreU16(row.data(), static_cast<std::uint16_t>(column_count));
  for (std::size_t i = 0; i < tdef.columns.size() && i < stored.size(); ++i) {
    const ColumnDefinition& column = tdef.columns[i];
    if (!column.fixed() || !stored[i]) continue;
    std::copy_n(stored[i]->begin(), std::min(stored[i]->size(), FixedSize(column)),
                row.begin() + 2 + column.fixed_offset);
  }
  if (tdef.variable_slots > 0) {
    std::vector<std::size_t> starts;
    for (const auto& slot : slots) {
      starts.push_back(row.size());
      row.insert(row.end(), slot.begin(), slot.end());
    }
    const std::size_t table_length = 2 + 2 * slots.size() + 2;
    // Keeping the row within a page also keeps every offset below 65536, so the casts to 16 bits
    // below lose nothing.
    if (row.size() + table_length + mask.size() > kPageSize)
      return Error{"the row is too long", ErrorCode::kUnsupported};
    std::size_t at = row.size();
    row.resize(row.size() + table_length);
    // The table mirrors what DecodeRowInto reads backwards: with 4 fixed bytes and slots of 2 and
    // 3 bytes, the starts are 6 and 8 and the data ends at 11, so it holds 11, 8, 6, 2.
    StoreU16(row.data() + at, static_cast<std::uint16_t>(at));  // end of the variable data
    at += 2;
    for (std::size_t k = slots.size(); k-- > 0; at += 2) {
      StoreU16(row.data() + at, static_cast<std::uint16_t>(starts[k]));
    }
    StoreU16(row.data() + at, static_cast<std::uint16_t>(slots.size()));
  }
  // The mask goes last because the decoder finds it, and through it the offset table, from the
  // row's end.
  row.insert(row.end(), mask.begin(), mask.end());
  return row;
}

}  // namespace jet
