// Runs the independent Jet readers (mdb-reader through node, mdb-export from mdbtools) on a
// file and puts our own engine's rows into the same canonical text form, so tests can compare
// them row for row.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jet/database.h"
#include "test_support.h"

namespace jet::testing {

// One row as canonical texts, one per column: "null", "b:true", "n:<%.17g>", "s:<UTF-8>".
using CanonicalRow = std::vector<std::string>;

struct ReaderTable {
  std::vector<std::string> columns;  // UTF-8 names, in the reader's order
  std::vector<CanonicalRow> rows;    // in the reader's order
  long long row_count = -1;          // mdb-reader's rowCount (the definition's count)
};

// mdb-reader's output as it prints it: the user table names as a JSON list, or with `table`
// that table as a JSON object.
CommandResult MdbReaderOutput(const std::filesystem::path& file, const std::string& table = {});

// The user table names mdb-reader sees.
std::vector<std::string> MdbReaderTableNames(const std::filesystem::path& file);

// A table as mdb-reader gives it: dates as ISO texts, binary as hex, Money and Numeric as
// decimal texts, GUIDs as lowercase hex groups.
std::optional<ReaderTable> MdbReaderTable(const std::filesystem::path& file,
                                          const std::string& table, std::string& error);

// A table as mdb-export gives it, all values as texts and null as "null"; mdbtools prints the
// empty text as null too.
std::optional<ReaderTable> MdbExportTable(const std::filesystem::path& file,
                                          const std::string& table, std::string& error);

// Our table in mdb-reader's canonical form (see MdbReaderTable). Columns of types mdb-reader
// does not decode come out as "?".
ReaderTable CanonicalForMdbReader(const Table& table);

// Our table in mdb-export's form for the columns it prints exactly: Text, Memo, Boolean and the
// integer types; other columns come out as "?" and must be left out of a comparison.
ReaderTable CanonicalForMdbExport(const Table& table);

// UTF-8 as our engine converts, and back.
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);

// Checks the file with both independent readers against our own reading of it: the table has
// `expected_rows` rows, and mdb-reader and mdb-export read the same ones.
void ExpectReadersAgree(const std::filesystem::path& file, const std::u16string& table_name,
                        std::size_t expected_rows);

}  // namespace jet::testing
