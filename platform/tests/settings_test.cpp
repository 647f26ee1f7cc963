// The settings file on real files in a temporary program folder, checked on its bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "os/lock.h"
#include "platform/settings.h"
#include "test_support/files.h"
#include "test_support/program_folder.h"
#include "test_support/unprivileged.h"

namespace platform {
namespace {

using test_support::ReadFileBytes;
using test_support::RunAsNobody;
using test_support::WriteFileBytes;
using namespace std::string_literals;

// The three settings items of the programs, whose section and key are the same text (GBK).
const std::string kCompany = "\xb9\xab\xcb\xbe\xc3\xfb\xb3\xc6";        // 公司名称
const std::string kCount = "\xd7\xdc\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd";  // 总抽奖人数
const std::string kLog = "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb";            // 中奖号码

class SettingsFile : public test_support::ProgramFolderTest {
 protected:
  // The path as the programs build it: program folder, separator, file name.
  std::string Path() const { return GetProgramFolder() + std::string(kPathSeparator) + "ini.ini"; }
  std::string Read(const std::string& item) const { return ReadSettingsItem(Path(), item, item); }
  bool Write(const std::string& item, std::optional<std::string_view> value) const {
    return WriteSettingsItem(Path(), item, item, value);
  }
  std::string Bytes() const { return ReadFileBytes(Path()); }
};

TEST(ProgramFolder, IsTheExecutablesFolderWhateverTheWorkingDirectory) {
  SetProgramFolderForTesting("");
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(::chdir("/"), 0);
  const std::string folder = GetProgramFolder();
  std::filesystem::current_path(before);
  EXPECT_EQ(folder, std::filesystem::canonical(LUCKYDRAW_TEST_PROGRAM_FOLDER).string());
  EXPECT_FALSE(folder.ends_with("/"));
  EXPECT_EQ(kPathSeparator, "/");
}

TEST_F(SettingsFile, WritesTheWindowsProfileLayoutAndChangesOnlyItsItem) {
  EXPECT_EQ(Read(kCompany), "");  // no file at all
  EXPECT_EQ(folder_.Listing(), "");

  ASSERT_TRUE(Write(kCompany, "Acme \xb9\xab\xcb\xbe"));  // "Acme 公司"
  ASSERT_TRUE(Write(kCount, "10"));
  ASSERT_TRUE(Write(kLog, "[12][7][30]"));
  const std::string company = "[" + kCompany + "]\r\n" + kCompany + "=Acme \xb9\xab\xcb\xbe\r\n";
  const std::string count = "[" + kCount + "]\r\n" + kCount + "=10\r\n";
  EXPECT_EQ(Bytes(), company + count + "[" + kLog + "]\r\n" + kLog + "=[12][7][30]\r\n");

  ASSERT_TRUE(Write(kLog, "[12][7][30][5]"));
  EXPECT_EQ(Bytes(), company + count + "[" + kLog + "]\r\n" + kLog + "=[12][7][30][5]\r\n");

  // Clearing removes the key's line; the section and the other items stay byte for byte.
  ASSERT_TRUE(Write(kLog, std::nullopt));
  EXPECT_EQ(Bytes(), company + count + "[" + kLog + "]\r\n");
  EXPECT_EQ(Read(kLog), "");
  EXPECT_EQ(Read(kCount), "10");

  // The empty text is a value like any other.
  ASSERT_TRUE(Write(kCompany, ""));
  EXPECT_EQ(Bytes(), "[" + kCompany + "]\r\n" + kCompany + "=\r\n" + count + "[" + kLog + "]\r\n");
  EXPECT_EQ(Read(kCompany), "");
  EXPECT_EQ(folder_.Listing(), "ini.ini;");  // no temporary file left behind
}

TEST_F(SettingsFile, ClearingAnAbsentItemTouchesNothing) {
  EXPECT_TRUE(Write(kLog, std::nullopt));
  EXPECT_EQ(folder_.Listing(), "");
  const std::string file = "[" + kCount + "]\r\n" + kCount + "=9\r\n";
  WriteFileBytes(Path(), file);
  EXPECT_TRUE(Write(kLog, std::nullopt));
  EXPECT_EQ(Bytes(), file);
}

TEST_F(SettingsFile, ClearingRemovesEveryLineOfTheKeySoNoDuplicateShowsThrough) {
  WriteFileBytes(Path(), "[" + kLog + "]\r\n" + kLog + "=[1]\r\nother=x\r\n" + kLog + "=[2]\r\n");
  ASSERT_TRUE(Write(kLog, std::nullopt));
  EXPECT_EQ(Bytes(), "[" + kLog + "]\r\nother=x\r\n");
  EXPECT_EQ(Read(kLog), "");
}

// Each value is written among the other items, read back whole, and stored as shown. No value
// may change another item or add a line, whatever bytes it holds.
struct StoredValue {
  const char* what;
  std::string value;
  std::string stored;  // the bytes after "key=" on disk
};
void PrintTo(const StoredValue& c, std::ostream* out) { *out << c.what; }

class ValueRoundTrip : public SettingsFile, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(ValueRoundTrip, ReadsBackWholeAndTouchesNoOtherItem) {
  const StoredValue& c = GetParam();
  const std::string before = "[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n";
  const std::string after = "[" + kLog + "]\r\n" + kLog + "=[5]\r\n";
  WriteFileBytes(Path(), before + "[" + kCount + "]\r\n" + kCount + "=10\r\n" + after);

  ASSERT_TRUE(Write(kCount, c.value));
  EXPECT_EQ(Bytes(), before + "[" + kCount + "]\r\n" + kCount + "=" + c.stored + "\r\n" + after);
  EXPECT_EQ(Read(kCount), c.value);
  EXPECT_EQ(Read(kCompany), "Acme");
  EXPECT_EQ(Read(kLog), "[5]");

  // Written into a section of its own at the end of the file, it reads back the same.
  ASSERT_TRUE(WriteSettingsItem(Path(), "new", "k", c.value));
  EXPECT_EQ(ReadSettingsItem(Path(), "new", "k"), c.value);
  EXPECT_EQ(Read(kLog), "[5]");
}

const std::string kInjection = "\r\n[" + kLog + "]\r\n" + kLog + "=x";

INSTANTIATE_TEST_SUITE_P(
    Values, ValueRoundTrip,
    ::testing::Values(
        // Plain values are stored as they are, as the Windows programs store them.
        StoredValue{"empty", "", ""}, StoredValue{"digits", "10", "10"},
        StoredValue{"log", "[1][22][333]", "[1][22][333]"},
        StoredValue{"inner_blank", "Acme \xb9\xab\xcb\xbe", "Acme \xb9\xab\xcb\xbe"},
        StoredValue{"equals_sign", "a=b", "a=b"},
        StoredValue{"section_look", "[" + kLog + "]", "[" + kLog + "]"},
        StoredValue{"backslashes", "C:\\dir\\", "C:\\dir\\"}, StoredValue{"one_quote", "\"", "\""},
        StoredValue{"open_quote", "\"abc", "\"abc"},
        StoredValue{"euro_and_damaged_gbk", "\x80\xff\x81", "\x80\xff\x81"},
        StoredValue{"nul_byte", std::string("a\0b", 3), std::string("a\0b", 3)},
        // Blanks at an end and matching quotes survive within quotes, which Windows strips.
        StoredValue{"blanks_at_ends", "  padded  ", "\"  padded  \""},
        StoredValue{"one_blank", " ", "\" \""}, StoredValue{"tab", "\t", "\"\t\""},
        StoredValue{"quoted", "\"q\"", "\"\"q\"\""}, StoredValue{"apostrophes", "''", "\"''\""},
        // Line breaks are escaped after the mark "\:", so a value is always one line.
        StoredValue{"crlf", "line1\r\nline2", "\\:line1\\r\\nline2"},
        StoredValue{"lf", "\n", "\\:\\n"}, StoredValue{"cr", "\r", "\\:\\r"},
        StoredValue{"backslash_and_break", "a\\b\nc", "\\:a\\\\b\\nc"},
        StoredValue{"starts_with_mark", "\\:x", "\\:\\\\:x"},
        StoredValue{"break_and_trailing_blank", "a\n ", "\"\\:a\\n \""},
        StoredValue{"gbk_5c_second_byte", "\x81\x5c\n", "\\:\x81\x5c\x5c\\n"},
        StoredValue{"injection", kInjection, "\\:\\r\\n[" + kLog + "]\\r\\n" + kLog + "=x"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(SettingsFile, AWinnersLogOfAHundredThousandEntriesReadsBackWhole) {
  std::string log;
  for (int i = 0; i < 100'000; ++i) log += "[1234567]";
  ASSERT_TRUE(Write(kCompany, "Acme"));
  ASSERT_TRUE(Write(kLog, log));
  EXPECT_EQ(Read(kLog), log);
  log += "[8]";
  ASSERT_TRUE(Write(kLog, log));
  EXPECT_EQ(Read(kLog), log);
  EXPECT_EQ(Read(kCompany), "Acme");
  EXPECT_EQ(Bytes().size(),
            ("[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n[" + kLog + "]\r\n" + kLog + "=\r\n")
                    .size() +
                log.size());
}

// Files as other programs or a text editor leave them.
struct ForeignFile {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::string expected;
};
void PrintTo(const ForeignFile& c, std::ostream* out) { *out << c.what; }

class ForeignFileRead : public SettingsFile, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFileRead, ReadsAsTheWindowsProfileFunctionsDo) {
  const ForeignFile& c = GetParam();
  WriteFileBytes(Path(), c.file);
  EXPECT_EQ(ReadSettingsItem(Path(), c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileRead,
    ::testing::Values(
        ForeignFile{"crlf", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", "2"},
        ForeignFile{"lf_only", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2"},
        ForeignFile{"cr_only", "[a]\rk=1\r", "a", "k", "1"},
        ForeignFile{"no_final_line_end", "[a]\r\nk=1", "a", "k", "1"},
        ForeignFile{"blank_and_junk_lines",
                    "\r\n;note\r\n[a]\r\n\r\njunk line\r\n=novalue\r\n[broken\r\nk=1\r\n\r\n", "a",
                    "k", "1"},
        ForeignFile{"blanks_around", "  [a]  \r\n \t k \t=\t 1 2 \t\r\n", "a", "k", "1 2"},
        ForeignFile{"quoted", "[a]\r\nk=\"  1  \"\r\n", "a", "k", "  1  "},
        ForeignFile{"single_quoted", "[a]\r\nk='x'\r\n", "a", "k", "x"},
        ForeignFile{"ascii_case", "[SeCtIoN]\r\nKEY=1\r\n", "section", "key", "1"},
        // The second byte of a double-byte character is no letter: 0x8141 and 0x8161 differ.
        ForeignFile{"gbk_second_byte_not_folded", "[\x81\x41]\r\nk=1\r\n", "\x81\x61", "k", ""},
        ForeignFile{"gbk_second_byte_bracket", "[\x81\x5d]\r\nk=1\r\n", "\x81\x5d", "k", "1"},
        ForeignFile{"other_section", "[b]\r\nk=1\r\n", "a", "k", ""},
        ForeignFile{"other_key", "[a]\r\nkk=1\r\n", "a", "k", ""},
        ForeignFile{"key_before_any_section", "k=1\r\n[a]\r\n", "a", "k", ""},
        ForeignFile{"key_without_equals", "[a]\r\nk\r\n", "a", "k", ""},
        ForeignFile{"first_key_counts", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
        ForeignFile{"first_section_counts", "[a]\r\nj=1\r\n[a]\r\nk=2\r\n", "a", "k", ""},
        ForeignFile{"nul_bytes", "[a]\r\n\0\0junk\r\nk=1\0 2\r\n"s, "a", "k", "1\0 2"s},
        ForeignFile{"invalid_gbk", "[a]\r\nk=\xff\xfe\x81\r\n", "a", "k", "\xff\xfe\x81"},
        ForeignFile{"empty_file", "", "a", "k", ""}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(SettingsFile, WritesIntoForeignFilesKeepTheirOtherBytes) {
  struct Case {
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"", "[a]\r\nk=v\r\n"},
      {"[a]\r\nk=old\r\n", "[a]\r\nk=v\r\n"},
      {"[A]\r\n  K = old  \r\n", "[A]\r\nK=v\r\n"},     // the file's spelling of the key stays
      {"[a]\nj=1\n\n[b]\n", "[a]\nj=1\nk=v\n\n[b]\n"},  // a new key follows its section's lines
      {"[a]\r\nj=1", "[a]\r\nj=1\r\nk=v\r\n"},          // no final line end
      {"[b]\nx=1", "[b]\nx=1\n[a]\nk=v\n"},             // a new section goes at the end
      {";top\r\n[a]\r\nk=1\r\n[x]\r\nk=2\r\n", ";top\r\n[a]\r\nk=v\r\n[x]\r\nk=2\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(Path(), c.file);
    ASSERT_TRUE(WriteSettingsItem(Path(), "a", "k", "v"));
    EXPECT_EQ(Bytes(), c.expected) << "file: " << c.file;
  }
}

TEST_F(SettingsFile, NamesThatCannotBeStoredAreRefused) {
  for (const char* section : {"", "a]b", "a\r\nb"}) {
    EXPECT_FALSE(WriteSettingsItem(Path(), section, "k", "v")) << section;
  }
  for (const char* key : {"", "a=b", "[k", " k", "k\n"}) {
    EXPECT_FALSE(WriteSettingsItem(Path(), "a", key, "v")) << key;
  }
  EXPECT_EQ(folder_.Listing(), "");
}

TEST_F(SettingsFile, AbsentOrUnreadableFilesReadAsEmpty) {
  EXPECT_EQ(Read(kCompany), "");
  WriteFileBytes(Path(), "[" + kCount + "]\r\n" + kCount + "=10\r\n");
  EXPECT_EQ(Read(kCompany), "");  // no such section
  std::filesystem::remove(Path());
  std::filesystem::create_directory(Path());
  EXPECT_EQ(Read(kCompany), "");  // a directory named ini.ini
}

TEST_F(SettingsFile, ADamagedFiftyMegabyteFileReadsAndWrites) {
  std::mt19937 random(7);
  std::string junk(50u << 20, '\0');
  for (std::size_t i = 0; i < junk.size(); i += 4) {
    const std::uint32_t word = random();
    std::memcpy(&junk[i], &word, 4);
  }
  const std::string item = "\r\n[" + kLog + "]\r\n" + kLog + "=[1][2]\r\n";
  WriteFileBytes(Path(), junk + item);
  EXPECT_EQ(Read(kLog), "[1][2]");
  ASSERT_TRUE(Write(kLog, "[1][2][3]"));
  const std::string bytes = Bytes();
  EXPECT_EQ(bytes.size(), junk.size() + item.size() + 3);
  EXPECT_TRUE(bytes.starts_with(junk));
  EXPECT_EQ(Read(kLog), "[1][2][3]");
}

// A failed write leaves the old file exactly as it was and leaves no temporary file behind.
TEST_F(SettingsFile, AWriteThatFailsMidwayLeavesTheOldFile) {
  const std::string old = "[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n";
  WriteFileBytes(Path(), old);
  // A file-size limit makes the write of the temporary file fail part of the way through.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = Write(kLog, std::string(100'000, '7'));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_FALSE(written);
  EXPECT_EQ(Bytes(), old);
  EXPECT_EQ(folder_.Listing(), "ini.ini;");
}

TEST_F(SettingsFile, AWriteOverADirectoryOrIntoAMissingFolderFails) {
  std::filesystem::create_directory(Path());
  EXPECT_FALSE(Write(kCompany, "Acme"));
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  EXPECT_EQ(folder_.Listing(), "ini.ini;");
  EXPECT_FALSE(WriteSettingsItem(folder_.File("missing/ini.ini"), "a", "k", "v"));
}

TEST_F(SettingsFile, WithoutPermissionTheWriteFailsAndTheFileStays) {
  const std::string old = "[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n";
  WriteFileBytes(Path(), old);
  ::chmod(Path().c_str(), 0644);
  ::chmod(folder_.path().c_str(), 0555);  // a read-only folder
  EXPECT_EQ(RunAsNobody([&] {
              const bool readable = ReadSettingsItem(Path(), kCompany, kCompany) == "Acme";
              return readable && !Write(kCompany, "New") ? 0 : 1;
            }),
            0);
  EXPECT_EQ(Bytes(), old);

  // A file that cannot be read is never replaced: its other items would be lost.
  ::chmod(folder_.path().c_str(), 0777);
  ::chmod(Path().c_str(), 0222);
  EXPECT_EQ(RunAsNobody([&] { return Write(kCount, "10") ? 1 : 0; }), 0);
  EXPECT_EQ(Bytes(), old);
  EXPECT_EQ(folder_.Listing(), "ini.ini;");

  // A file that may be read but not written is not replaced either, though the folder would
  // let a new file take its name.
  ::chmod(Path().c_str(), 0444);
  EXPECT_EQ(RunAsNobody([&] {
              const bool readable = ReadSettingsItem(Path(), kCompany, kCompany) == "Acme";
              return readable && !Write(kCompany, "New") ? 0 : 1;
            }),
            0);
  EXPECT_EQ(Bytes(), old);
  EXPECT_EQ(folder_.Listing(), "ini.ini;");
}

// A FIFO, a device or a loop of links at the path is no settings file: it reads as no items at
// once, without waiting for a writer, and a write to it fails and leaves it as it is.
TEST_F(SettingsFile, WhatIsNoRegularFileReadsAsEmptyAndRefusesWrites) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
      {"device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"link_loop",
       [](const std::string& path) { std::filesystem::create_symlink("ini.ini", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path());
    c.make(Path());
    const auto kind = std::filesystem::symlink_status(Path()).type();
    EXPECT_EQ(Read(kCompany), "");
    EXPECT_FALSE(Write(kCompany, "Acme"));
    EXPECT_FALSE(Write(kLog, std::nullopt));
    EXPECT_EQ(std::filesystem::symlink_status(Path()).type(), kind);
    EXPECT_EQ(folder_.Listing(), "ini.ini;");
  }
}

// Through a link the file it names is written, in its own folder and with its own permission
// bits; the link stays a link.
TEST_F(SettingsFile, WritesGoThroughLinksToTheFileTheyName) {
  test_support::TempProgramFolder elsewhere;
  const std::string target = elsewhere.File("settings.ini");
  const std::string old = "[" + kCount + "]\r\n" + kCount + "=10\r\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder, link text
    bool targetExists;
  };
  const Case cases[] = {
      {"absolute", {{"ini.ini", target}}, true},
      {"relative",
       {{"ini.ini", "../" + elsewhere.path().filename().string() + "/settings.ini"}},
       true},
      {"chain", {{"ini.ini", "middle.ini"}, {"middle.ini", target}}, true},
      {"to_nothing_yet", {{"ini.ini", target}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      std::filesystem::remove(entry.path());
    }
    std::filesystem::remove(target);
    if (c.targetExists) {
      WriteFileBytes(target, old);
      ::chmod(target.c_str(), 0640);
    }
    for (const auto& [name, text] : c.links)
      std::filesystem::create_symlink(text, folder_.File(name));

    ASSERT_TRUE(Write(kCompany, "Acme"));
    ASSERT_TRUE(Write(kLog, "[1]"));
    ASSERT_TRUE(Write(kLog, std::nullopt));
    const std::string company = "[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n";
    const std::string log = "[" + kLog + "]\r\n";
    EXPECT_EQ(ReadFileBytes(target), c.targetExists ? old + company + log : company + log);
    EXPECT_EQ(Read(kCompany), "Acme");
    EXPECT_EQ(Read(kCount), c.targetExists ? "10" : "");
    for (const auto& [name, text] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder_.File(name))) << name;
      EXPECT_EQ(std::filesystem::read_symlink(folder_.File(name)).string(), text);
    }
    if (c.targetExists) {
      struct stat info {};
      ASSERT_EQ(::stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(elsewhere.Listing(), "settings.ini;") << "no temporary file left beside the target";
  }

  // The temporary files that killed writes left beside the target go with the next write.
  WriteFileBytes(elsewhere.File(".settings.ini.0123456789ab.tmp"), "half a file");
  ASSERT_TRUE(Write(kCompany, "Other"));
  EXPECT_EQ(elsewhere.Listing(), "settings.ini;");
}

// The two programs may write different items at the same moment; neither write may undo the
// other's.
TEST_F(SettingsFile, WritesOfTwoProcessesAtOnceKeepBothItems) {
  constexpr int kWrites = 200;
  auto writer = [&](const std::string& item) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int i = 1; i <= kWrites; ++i) Write(item, std::to_string(i));
      ::_exit(0);
    }
    return child;
  };
  const pid_t first = writer(kCompany);
  const pid_t second = writer(kLog);
  int status = 0;
  ::waitpid(first, &status, 0);
  ::waitpid(second, &status, 0);
  EXPECT_EQ(Read(kCompany), std::to_string(kWrites));
  EXPECT_EQ(Read(kLog), std::to_string(kWrites));
  EXPECT_EQ(folder_.Listing(), "ini.ini;");
}

// A holder of the folder's lock that keeps it past the short wait fails the write and changes
// nothing; one that lets go during the wait (here from a timer of the program's own event loop,
// which goes on while the write waits) lets the write through.
TEST_F(SettingsFile, AWriteWaitsBrieflyForAnotherHolderOfTheFolder) {
  ASSERT_TRUE(Write(kCompany, "Acme"));
  const std::string old = Bytes();
  std::optional<os::ExclusiveLock> holder(folder_.path());
  ASSERT_TRUE(holder->held());
  EXPECT_FALSE(Write(kLog, "[1]"));
  EXPECT_EQ(Bytes(), old);
  EXPECT_EQ(folder_.Listing(), "ini.ini;");

  int argc = 1;
  char name[] = "settings_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QTimer::singleShot(std::chrono::milliseconds(50), &application, [&holder] { holder.reset(); });
  EXPECT_TRUE(Write(kLog, "[1]"));
  EXPECT_FALSE(holder.has_value());
  EXPECT_EQ(Read(kLog), "[1]");
  EXPECT_EQ(Read(kCompany), "Acme");
}

// A writer killed between creating its temporary file and renaming it leaves that file behind;
// the next write removes it while it holds the folder's lock, and nothing else.
TEST_F(SettingsFile, AWriteRemovesTheTemporaryFilesOfKilledWritesOfTheSameFile) {
  const std::string stale[] = {".ini.ini.0123456789ab.tmp", ".ini.ini.fedcba987654.tmp"};
  // Names that are not a temporary name of ini.ini, or not a regular file.
  const std::string kept[] = {
      ".ini.ini.0123456789AB.tmp",       // upper case: never made
      ".ini.ini.0123456789a.tmp",        // one digit short
      ".ini.ini.0123456789abc.tmp",      // one digit more
      ".ini.ini.0123456789ag.tmp",       // not hexadecimal
      ".ini.ini.0123456789ab.tmp.keep",  // longer
      ".ini.ini.0123456789ab",           // no end
      "ini.ini.0123456789ab.tmp",        // no leading dot
      ".ini.ini..0123456789ab.tmp",      // another separator
      ".other.ini.0123456789ab.tmp",     // another file's
      ".zj.mdb.0123456789ab.tmp",        // the database's
  };
  for (const std::string& name : stale) WriteFileBytes(folder_.File(name), "half a file");
  for (const std::string& name : kept) WriteFileBytes(folder_.File(name), "someone's");
  const std::string folderOfThatName = ".ini.ini.00000000000a.tmp";
  const std::string linkOfThatName = ".ini.ini.00000000000b.tmp";
  std::filesystem::create_directory(folder_.File(folderOfThatName));
  std::filesystem::create_symlink(kept[0], folder_.File(linkOfThatName));

  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.push_back(folderOfThatName);
  expected.push_back(linkOfThatName);
  expected.push_back("ini.ini");
  std::sort(expected.begin(), expected.end());
  std::string listing;
  for (const std::string& name : expected) listing += name + ";";

  ASSERT_TRUE(Write(kCompany, "Acme"));
  EXPECT_EQ(folder_.Listing(), listing);
  EXPECT_EQ(Read(kCompany), "Acme");
  // A write of another file in the folder removes only that file's own.
  const std::string other = folder_.File("other.ini");
  ASSERT_TRUE(WriteSettingsItem(other, "a", "k", "v"));
  EXPECT_FALSE(std::filesystem::exists(folder_.File(".other.ini.0123456789ab.tmp")));
  EXPECT_TRUE(std::filesystem::exists(folder_.File(".zj.mdb.0123456789ab.tmp")));
  EXPECT_TRUE(std::filesystem::exists(folder_.File(kept[0])));
}

TEST_F(SettingsFile, TheTemporaryFileOfAWriterKilledMidwayGoesWithTheNextWrite) {
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".ini.ini.") && name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
  };
  // A large value keeps each write busy long enough to be killed inside it.
  const std::string value(8u << 20, '7');
  for (int attempt = 0; attempt < 50 && temporaries().empty(); ++attempt) {
    const pid_t writer = ::fork();
    if (writer == 0) {
      for (;;) Write(kLog, value);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temporaries().empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
  }
  const std::vector<std::string> left = temporaries();
  ASSERT_EQ(left.size(), 1u) << "no write was killed between its temporary file and the rename";
  EXPECT_EQ(left[0].size(), std::string(".ini.ini.0123456789ab.tmp").size()) << left[0];

  ASSERT_TRUE(Write(kCompany, "Acme"));
  EXPECT_EQ(folder_.Listing(), "ini.ini;");
  EXPECT_EQ(Read(kCompany), "Acme");
}

TEST_F(SettingsFile, TheFileIsReplacedWholeAndKeepsItsPermissions) {
  ASSERT_TRUE(Write(kCompany, "Acme"));
  ::chmod(Path().c_str(), 0600);
  // A reader that opened the old file keeps seeing the old content whole.
  std::ifstream reader(Path(), std::ios::binary);
  ASSERT_TRUE(Write(kCompany, "Other"));
  const std::string seen(std::istreambuf_iterator<char>(reader), {});
  EXPECT_EQ(seen, "[" + kCompany + "]\r\n" + kCompany + "=Acme\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace platform
