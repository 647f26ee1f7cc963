// The packed texts of a result: every length reads back whole and in order, whatever the bytes.
#include "packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PackedTexts, TextsOfEveryLengthReadBackInOrder) {
  // Lengths at each edge of a one-, two- and three-byte length, and bytes that look like lengths.
  std::vector<std::string> texts;
  for (const std::size_t length : {0u, 1u, 127u, 128u, 129u, 16383u, 16384u, 2097152u}) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + length) & 0xff);
    texts.push_back(text);
  }
  texts.push_back(std::string("\x80\xff\0", 3));
  texts.push_back("");

  PackedTexts packed;
  for (const std::string& text : texts) {
    packed.Append([&text](std::string& out) { out += text; });
  }
  std::size_t at = 0;
  for (const std::string& text : texts) {
    const std::string_view read = packed.At(at, at);
    ASSERT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text) << text.size();
  }
  EXPECT_EQ(at, packed.size());

  packed.Release();
  EXPECT_EQ(packed.size(), 0u);
  packed.Append([](std::string& out) { out += "7"; });
  at = 0;
  EXPECT_EQ(packed.At(at, at), "7");
}

}  // namespace
}  // namespace platform
