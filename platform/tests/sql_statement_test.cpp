// The statement parser takes exactly the two forms the system runs and refuses all else whole.
#include "sql_statement.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::sql {
namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(static_cast<int>(c));
    }
  }
  return out;
}

// A statement written out in one canonical form, to compare a whole parse at once.
std::string Describe(const Statement& statement) {
  // A statement that is not a select must be an insert, as std::get throws on a variant that holds
  // another alternative.
  if (const auto* select = std::get_if<SelectAll>(&statement)) {
    return "select <" + Utf8(select->table) + ">";
  }
  const auto& insert = std::get<InsertRow>(statement);
  std::string out = "insert <" + Utf8(insert.table) + ">";
  // The column count bounds the loop and the same index reads the values, so this relies on Parse
  // giving one value per column.
  for (std::size_t i = 0; i < insert.columns.size(); ++i) {
    out += " <" + Utf8(insert.columns[i]) + ">=<" + Utf8(insert.values[i]) + ">";
  }
  return out;
}

TEST(SqlStatement, AcceptsTheTwoFormsWithJetQuoting) {
  // Each pair is a statement and its Describe form. The cases vary letter case, blanks and the two
  // ways to quote a name. A backtick inside brackets is part of the name, and a doubled quote
  // inside a literal stands for one, so '''' yields a single quote character.
  const std::pair<std::u16string, std::string> cases[] = {
      // The system's own two texts.
      {u"SELECT * FROM 中奖信息", "select <\\u20013\\u22870\\u20449\\u24687>"},
      {u"INSERT INTO 中奖信息(`中奖号码`) VALUES ('42')",
       "insert <\\u20013\\u22870\\u20449\\u24687> <\\u20013\\u22870\\u21495\\u30721>=<42>"},
      {u"select * from t", "select <t>"},
      {u"SELECT*FROM[t]", "select <t>"},
      {u"  SELECT \t*\r\n FROM `my table`  ", "select <my table>"},
      {u"SELECT * FROM [a`b]", "select <a`b>"},
      {u"INSERT INTO t(c) VALUES ('')", "insert <t> <c>=<>"},
      {u"INSERT INTO t (c) VALUES ('it''s')", "insert <t> <c>=<it's>"},
      {u"INSERT INTO t(c) VALUES ('''')", "insert <t> <c>=<'>"},
      {u"Insert Into [t]( a , `b` ,[c d]) Values('1','2' , '3')",
       "insert <t> <a>=<1> <b>=<2> <c d>=<3>"},
      // A literal holds anything, statement text included; it stays a value.
      {u"INSERT INTO t(c) VALUES ('1''); DROP TABLE t; --')",
       "insert <t> <c>=<1'); DROP TABLE t; -->"},
      {u"INSERT INTO t(c) VALUES ('a\r\nb')", "insert <t> <c>=<a\r\nb>"},
      {u"SELECT * FROM _t1", "select <_t1>"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    const std::optional<Statement> statement = Parse(text, &error);
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(statement) << Utf8(text) << ": " << error;
    EXPECT_EQ(Describe(*statement), expected) << Utf8(text);
  }
}

TEST(SqlStatement, RefusesEverythingElse) {
  // Most entries are an accepted form with one thing added, dropped or swapped, such as a trailing
  // semicolon, an unclosed quote or a number in place of a literal. The pair c and C shows that
  // column names differing only in case count as duplicates.
  const std::u16string refused[] = {
      u"",
      u"   ",
      u"INSERT INTO t(c) VALUES ('1'); DROP TABLE t",
      u"INSERT INTO t(c) VALUES ('1');",
      u"SELECT * FROM t; DELETE FROM t",
      u"SELECT * FROM t WHERE 1=1",
      u"SELECT * FROM t ORDER BY c",
      u"SELECT c FROM t",
      u"SELECT * FROM t, u",
      u"SELECT * FROM",
      u"SELECT * FROM select",
      u"SELECT * FROM 1t",
      u"SELECT * FROM a.b",
      u"SELECT * FROM [t",
      u"SELECT * FROM `t",
      u"SELECT * FROM []",
      u"SELECT * FROM t -- comment",
      u"DELETE FROM t",
      u"DROP TABLE t",
      u"UPDATE t SET c='1'",
      u"INSERT INTO t(c) VALUES ('1",
      u"INSERT INTO t(c) VALUES ('1')'",
      u"INSERT INTO t(c) VALUES ('1'",
      u"INSERT INTO t(c) VALUES (1)",
      u"INSERT INTO t(c) VALUES (NULL)",
      u"INSERT INTO t(c) VALUES (\"1\")",
      u"INSERT INTO t(c) VALUES ('1' || '2')",
      u"INSERT INTO t(c) SELECT * FROM u",
      u"INSERT INTO t VALUES ('1')",
      u"INSERT INTO t() VALUES ()",
      u"INSERT INTO t(c,) VALUES ('1',)",
      u"INSERT INTO t(c, d) VALUES ('1')",
      u"INSERT INTO t(c) VALUES ('1', '2')",
      u"INSERT INTO t(c, C) VALUES ('1', '2')",
      u"INSERT INTO t(c) VALUES ('1'), ('2')",
      u"INSERT t(c) VALUES ('1')",
      u"SELECT * FROM t\u3000",  // an ideographic space is not a blank here
  };
  for (const std::u16string& text : refused) {
    // Declared anew for each text, so a message left by an earlier refusal cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(Parse(text, &error)) << Utf8(text);
    EXPECT_FALSE(error.empty()) << Utf8(text);
  }
}

}  // namespace
}  // namespace platform::sql
