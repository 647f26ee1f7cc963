// Whole files for tests: their bytes, the fixtures, writable copies.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// A fixture file, named by its path below tests/fixtures ("jet4/emptyJet4.mdb").
std::string FixturePath(std::string_view relative);

// The whole file; empty when it is absent.
std::string ReadFileBytes(const std::string& path);
// Writes the whole file anew; the test fails when that does not work.
void WriteFileBytes(const std::string& path, std::string_view bytes);
// A copy that the test may change (the fixtures themselves may be read-only); fails the test when
// the copy cannot be made.
void CopyWritable(const std::string& from, const std::string& to);

}  // namespace test_support
