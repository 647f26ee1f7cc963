// The packed texts of a result: every length reads back whole and in order, whatever the bytes.
#include "packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PackedTexts, TextsOfEveryLengthReadBackInOrder) {
  // Lengths at each edge of a one-, two- and three-byte length, past a chunk and of chunks
  // over again, and bytes that look like lengths.
  std::vector<std::string> texts;
  for (const std::size_t length : {0u, 1u, 127u, 128u, 129u, 16383u, 16384u, 2097152u}) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + length) & 0xff);
    texts.push_back(text);
  }
  texts.push_back(std::string("\x80\xff\0", 3));
  texts.push_back("");
  // Enough short ones to fill several chunks, ending at chunk edges in every way.
  for (int i = 0; i < 300000; ++i) texts.push_back(std::string(i % 13, static_cast<char>(i)));

  PackedTexts packed;
  std::size_t bytes = 0;
  for (const std::string& text : texts) {
    packed.Append([&text](std::string& out) { out += text; });
    bytes += text.size();
  }
  PackedTexts::Position at;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string_view read = packed.Next(at);
    ASSERT_EQ(read.size(), texts[i].size()) << i;
    ASSERT_TRUE(read == texts[i]) << i;
  }
  EXPECT_GT(packed.size(), bytes);
  EXPECT_LT(packed.size(), bytes + 3 * texts.size());

  packed.Release();
  EXPECT_EQ(packed.size(), 0u);
  packed.Append([](std::string& out) { out += "7"; });
  at = {};
  EXPECT_EQ(packed.Next(at), "7");
}

}  // namespace
}  // namespace platform
