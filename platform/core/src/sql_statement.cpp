/*
 * Turns a statement text into a SelectAll or an InsertRow in two passes. Tokenize first splits the
 * whole text, so a stray character or an unclosed quote anywhere refuses the statement before its
 * form is looked at. Parse then walks the tokens through one Reader, picks the form by the first
 * keyword and hands the rest of an INSERT to ParseInsert. Reader methods step forward only on a
 * match, so the order of the calls spells out the grammar. A refusal leaves its message through
 * Fail and comes back as nullopt.
 */
#include "sql_statement.h"

#include <cstddef>

namespace platform::sql {

namespace {

enum class TokenKind { kWord, kQuotedName, kText, kStar, kOpen, kClose, kComma };

// The kind must travel with the text: a bare SELECT is a keyword, while [SELECT] is a name with
// the same text. Punctuation tokens have empty text.
struct Token {
  TokenKind kind;
  std::u16string text;  // the word, the name without its quotes, the literal's value
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Bare names are letters, digits and underscores, and any character beyond ASCII (the system's
// table and column names are Chinese).
bool IsWordChar(char16_t c) {
  // The ideographic space, the no-break space and the byte order mark are left out, and IsSpace
  // does not take them either, so outside quotes they refuse the statement instead of silently
  // becoming part of a name.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || (c >= 0x80 && c != 0x3000 && c != 0xa0 && c != 0xfeff);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// Only the token's side is folded, so `keyword` must be passed in upper case. Quoted names and
// literals never match.
bool IsKeyword(const Token& token, std::u16string_view keyword) {
  if (token.kind != TokenKind::kWord || token.text.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (AsciiUpper(token.text[i]) != keyword[i]) return false;
  }
  return true;
}

bool IsReservedWord(const Token& token) {
  for (std::u16string_view word : {u"SELECT", u"FROM", u"INSERT", u"INTO", u"VALUES"}) {
    if (IsKeyword(token, word)) return true;
  }
  return false;
}

// Returns false so that Tokenize can refuse in one statement; a null `error` just drops the
// message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

bool Tokenize(std::u16string_view text, std::vector<Token>& tokens, std::string* error) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char16_t c = text[pos];
    if (IsSpace(c)) {
      ++pos;
    } else if (c == u'*' || c == u'(' || c == u')' || c == u',') {
      tokens.push_back({c == u'*'   ? TokenKind::kStar
                        : c == u'(' ? TokenKind::kOpen
                        : c == u')' ? TokenKind::kClose
                                    : TokenKind::kComma,
                        {}});
      ++pos;
    } else if (c == u'[' || c == u'`') {
      const char16_t close = c == u'[' ? u']' : u'`';
      const std::size_t end = text.find(close, pos + 1);
      // The first closing mark ends the name, with no doubling as in literals: [a]]b] gives the
      // name a, and the second ] is then an unexpected character.
      if (end == std::u16string_view::npos) return Fail(error, "unterminated quoted name");
      if (end == pos + 1) return Fail(error, "empty quoted name");
      tokens.push_back(
          {TokenKind::kQuotedName, std::u16string(text.substr(pos + 1, end - pos - 1))});
      pos = end + 1;
    } else if (c == u'\'') {
      std::u16string value;
      ++pos;
      for (;;) {
        if (pos >= text.size()) return Fail(error, "unterminated text literal");
        if (text[pos] == u'\'') {
          // Two apostrophes in a row are content, a single one ends the literal. So 'it''s' yields
          // it's, '' yields an empty text and '''' yields one apostrophe.
          if (pos + 1 < text.size() && text[pos + 1] == u'\'') {
            value += u'\'';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        value += text[pos++];
      }
      tokens.push_back({TokenKind::kText, std::move(value)});
    } else if (IsWordChar(c)) {
      const std::size_t start = pos;
      while (pos < text.size() && IsWordChar(text[pos])) ++pos;
      tokens.push_back({TokenKind::kWord, std::u16string(text.substr(start, pos - start))});
    } else {
      return Fail(error, "unexpected character in the statement");
    }
  }
  return true;
}

// Reads the tokens in order; every Expect fails once the statement departs from its form.
class Reader {
 public:
  // Keeps a reference, not a copy, so the token vector must outlive the reader and stay unchanged.
  explicit Reader(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool AtEnd() const { return pos_ == tokens_.size(); }

  bool Keyword(std::u16string_view keyword) {
    if (AtEnd() || !IsKeyword(tokens_[pos_], keyword)) return false;
    ++pos_;
    return true;
  }

  bool Punctuation(TokenKind kind) {
    if (AtEnd() || tokens_[pos_].kind != kind) return false;
    ++pos_;
    return true;
  }

  bool Name(std::u16string& name) {
    if (AtEnd()) return false;
    const Token& token = tokens_[pos_];
    // Testing the kind first keeps front() valid, because a word token has at least one character
    // while punctuation has none. A name such as 1a or VALUES is accepted only when quoted.
    const bool bare =
        token.kind == TokenKind::kWord && !IsDigit(token.text.front()) && !IsReservedWord(token);
    if (!bare && token.kind != TokenKind::kQuotedName) return false;
    name = token.text;
    ++pos_;
    return true;
  }

  bool Text(std::u16string& value) {
    if (AtEnd() || tokens_[pos_].kind != TokenKind::kText) return false;
    value = tokens_[pos_].text;
    ++pos_;
    return true;
  }

 private:
  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
};

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::optional<Statement> ParseInsert(Reader& reader, std::string* error) {
  InsertRow insert;
  if (!reader.Keyword(u"INTO") || !reader.Name(insert.table)) {
    Fail(error, "expected INSERT INTO table");
    return std::nullopt;
  }
  if (!reader.Punctuation(TokenKind::kOpen)) {
    Fail(error, "expected the column list");
    return std::nullopt;
  }
  // The body runs before the comma test, so an empty list and a trailing comma as in (a,) both
  // fail for want of a name.
  do {
    std::u16string column;
    if (!reader.Name(column)) {
      Fail(error, "expected a column name");
      return std::nullopt;
    }
    // Id and ID count as the same column; letters beyond ASCII must match exactly.
    for (const std::u16string& earlier : insert.columns) {
      if (SameNameIgnoringCase(earlier, column)) {
        Fail(error, "a column is named twice");
        return std::nullopt;
      }
    }
    insert.columns.push_back(std::move(column));
  } while (reader.Punctuation(TokenKind::kComma));
  if (!reader.Punctuation(TokenKind::kClose) || !reader.Keyword(u"VALUES") ||
      !reader.Punctuation(TokenKind::kOpen)) {
    Fail(error, "expected ) VALUES (");
    return std::nullopt;
  }
  do {
    std::u16string value;
    if (!reader.Text(value)) {
      Fail(error, "expected a text literal");
      return std::nullopt;
    }
    insert.values.push_back(std::move(value));
  } while (reader.Punctuation(TokenKind::kComma));
  // Requiring the end here also refuses a second row, as in VALUES ('a'), ('b').
  if (!reader.Punctuation(TokenKind::kClose) || !reader.AtEnd()) {
    Fail(error, "expected the end of the statement after the values");
    return std::nullopt;
  }
  // Makes values[i] belong to columns[i] for every index of the returned row.
  if (insert.values.size() != insert.columns.size()) {
    Fail(error, "the number of values differs from the number of columns");
    return std::nullopt;
  }
  return insert;
}

}  // namespace

std::optional<Statement> Parse(std::u16string_view text, std::string* error) {
  std::vector<Token> tokens;
  if (!Tokenize(text, tokens, error)) return std::nullopt;
  Reader reader(tokens);
  if (reader.Keyword(u"SELECT")) {
    SelectAll select;
    if (!reader.Punctuation(TokenKind::kStar) || !reader.Keyword(u"FROM") ||
        !reader.Name(select.table) || !reader.AtEnd()) {
      Fail(error, "expected SELECT * FROM table and nothing after it");
      return std::nullopt;
    }
    return select;
  }
  // The failed SELECT test consumed nothing, so this still looks at the first token. An empty text
  // falls through to the last message.
  if (reader.Keyword(u"INSERT")) return ParseInsert(reader, error);
  Fail(error, "only SELECT * FROM and INSERT INTO ... VALUES are supported");
  return std::nullopt;
}

}  // namespace platform::sql
