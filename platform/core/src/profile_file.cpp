#include "profile_file.h"

#include <cstddef>
#include <vector>

#include "gbk_scan.h"

namespace platform::profile {

namespace {

constexpr std::string_view kEscapeMark = "\\:";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case, character by character, so that the second
// byte of a double-byte character is never folded as if it were a letter.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t pos = 0;
  while (pos < a.size()) {
    const std::size_t length = gbk::CharLength(a, pos);
    if (length != gbk::CharLength(b, pos)) return false;
    if (length == 1) {
      if (AsciiLower(a[pos]) != AsciiLower(b[pos])) return false;
    } else if (a.compare(pos, 2, b, pos, 2) != 0) {
      return false;
    }
    pos += length;
  }
  return true;
}

// The position of the first character `wanted` (an ASCII byte), or npos.
std::size_t FindChar(std::string_view text, char wanted, std::size_t from = 0) {
  for (std::size_t pos = from; pos < text.size(); pos += gbk::CharLength(text, pos)) {
    if (text[pos] == wanted) return pos;
  }
  return std::string_view::npos;
}

enum class LineKind { kBlank, kSection, kEntry };

struct Line {
  std::size_t begin = 0;       // first byte of the line
  std::size_t contentEnd = 0;  // first byte of its line end
  std::size_t end = 0;         // first byte after its line end
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section or key name
  std::string_view value;  // the stored value of an entry, as found after its "="
  bool hasValue = false;
};

Line ParseLine(std::string_view file, std::size_t begin, std::size_t contentEnd, std::size_t end) {
  Line line;
  line.begin = begin;
  line.contentEnd = contentEnd;
  line.end = end;
  const std::string_view content = Trim(file.substr(begin, contentEnd - begin));
  if (content.empty()) return line;
  if (content.front() == '[') {
    const std::size_t close = FindChar(content, ']', 1);
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = content.substr(1, close - 1);
      return line;
    }
    // A header without its bracket reads as an entry line, as in Windows.
  }
  line.kind = LineKind::kEntry;
  const std::size_t equals = content.find('=');  // '=' is never the second byte of a character
  if (equals == std::string_view::npos) {
    line.name = content;
  } else {
    line.name = Trim(content.substr(0, equals));
    line.value = content.substr(equals + 1);
    line.hasValue = true;
  }
  return line;
}

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < file.size()) {
    std::size_t contentEnd = begin;
    while (contentEnd < file.size() && !IsLineEnd(file[contentEnd])) ++contentEnd;
    std::size_t end = contentEnd;
    if (end < file.size() && file[end] == '\r') ++end;
    if (end < file.size() && file[end] == '\n') ++end;
    lines.push_back(ParseLine(file, begin, contentEnd, end));
    begin = end;
  }
  return lines;
}

// The lines of the first section of that name: [first, last) indices into `lines`, where first
// is the header. Returns false when there is no such section.
struct SectionSpan {
  std::size_t header = 0;
  std::size_t stop = 0;  // index of the next header, or lines.size()
};

bool FindSection(const std::vector<Line>& lines, std::string_view section, SectionSpan& span) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kSection && SameName(lines[i].name, section)) {
      span.header = i;
      span.stop = i + 1;
      while (span.stop < lines.size() && lines[span.stop].kind != LineKind::kSection) ++span.stop;
      return true;
    }
  }
  return false;
}

// The line end the file already uses, so that added lines match it; CRLF for a new file.
std::string_view LineEndOf(std::string_view file) {
  const std::size_t pos = file.find_first_of("\r\n");
  if (pos == std::string_view::npos) return "\r\n";
  if (file[pos] == '\n') return "\n";
  return pos + 1 < file.size() && file[pos + 1] == '\n' ? "\r\n" : "\r";
}

std::string EscapeLineBreaks(std::string_view value) {
  std::string out(kEscapeMark);
  // Byte by byte, the second byte of a double-byte character included, so that reading back
  // never depends on how a damaged text pairs its bytes.
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeLineBreaks(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t pos = 0; pos < escaped.size(); ++pos) {
    const char c = escaped[pos];
    if (c == '\\' && pos + 1 < escaped.size()) {
      const char next = escaped[pos + 1];
      if (next == '\\' || next == 'r' || next == 'n') {
        out += next == '\\' ? '\\' : next == 'r' ? '\r' : '\n';
        ++pos;
        continue;
      }
    }
    out += c;  // a stray backslash, as edited by hand, stays as it is
  }
  return out;
}

}  // namespace

std::string EncodeValue(std::string_view value) {
  std::string stored;
  if (value.find_first_of("\r\n") != std::string_view::npos || value.starts_with(kEscapeMark)) {
    stored = EscapeLineBreaks(value);
  } else {
    stored = value;
  }
  const bool needsQuotes =
      !stored.empty() &&
      (IsBlank(stored.front()) || IsBlank(stored.back()) ||
       (stored.size() >= 2 && IsQuote(stored.front()) && stored.back() == stored.front()));
  return needsQuotes ? "\"" + stored + "\"" : stored;
}

std::string DecodeValue(std::string_view stored) {
  std::string_view text = Trim(stored);
  if (text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  if (text.starts_with(kEscapeMark)) return UnescapeLineBreaks(text.substr(kEscapeMark.size()));
  return std::string(text);
}

bool IsWritableSectionName(std::string_view name) {
  return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos &&
         FindChar(name, ']') == std::string_view::npos && Trim(name).size() == name.size();
}

bool IsWritableKeyName(std::string_view name) {
  return !name.empty() && name.find_first_of("\r\n=") == std::string_view::npos &&
         name.front() != '[' && Trim(name).size() == name.size();
}

std::string ReadItem(std::string_view file, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = SplitLines(file);
  SectionSpan span;
  if (!FindSection(lines, section, span)) return {};
  for (std::size_t i = span.header + 1; i < span.stop; ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::kEntry && SameName(line.name, key)) {
      return line.hasValue ? DecodeValue(line.value) : std::string();
    }
  }
  return {};
}

std::optional<std::string> WithItem(std::string_view file, std::string_view section,
                                    std::string_view key, std::optional<std::string_view> value) {
  const std::vector<Line> lines = SplitLines(file);
  const std::string_view lineEnd = LineEndOf(file);
  SectionSpan span;
  const bool sectionFound = FindSection(lines, section, span);

  if (!value) {
    if (!sectionFound) return std::nullopt;
    // Every line of the key goes, so that no later duplicate shows through.
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = span.header + 1; i < span.stop; ++i) {
      const Line& line = lines[i];
      if (line.kind != LineKind::kEntry || !SameName(line.name, key)) continue;
      out.append(file.substr(copied, line.begin - copied));
      copied = line.end;
    }
    if (copied == 0) return std::nullopt;
    out.append(file.substr(copied));
    return out;
  }

  const std::string entryText = std::string(key) + "=" + EncodeValue(*value);
  if (!sectionFound) {
    std::string out(file);
    if (!out.empty() && !IsLineEnd(out.back())) out += lineEnd;
    out += "[";
    out += section;
    out += "]";
    out += lineEnd;
    out += entryText;
    out += lineEnd;
    return out;
  }

  for (std::size_t i = span.header + 1; i < span.stop; ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::kEntry && SameName(line.name, key)) {
      // The key keeps its spelling in the file; only its line's content changes.
      std::string out(file.substr(0, line.begin));
      out += line.name;
      out += "=";
      out += EncodeValue(*value);
      out.append(file.substr(line.contentEnd));
      return out;
    }
  }

  // A new key goes after the last non-blank line of its section.
  std::size_t anchor = span.header;
  for (std::size_t i = span.header + 1; i < span.stop; ++i) {
    if (lines[i].kind != LineKind::kBlank) anchor = i;
  }
  const Line& after = lines[anchor];
  std::string out(file.substr(0, after.end));
  if (after.end == after.contentEnd) out += lineEnd;  // the file ended without a line end
  out += entryText;
  out += lineEnd;
  out.append(file.substr(after.end));
  return out;
}

}  // namespace platform::profile
