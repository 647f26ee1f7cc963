// Text values: the decoder's mode switches, which no fixture contains, and the writer's choice
// between the compressed and the plain form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_codec.h"

namespace jet {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TextCodec, DecodesPlainAndCompressedTextWithModeSwitches) {
  const struct {
    const char* what;
    Bytes bytes;
    std::u16string text;
  } cases[] = {
      {"empty", {}, u""},
      {"plain", {0x2C, 0x7B, 0x31, 0x00}, u"第1"},
      {"plain, odd byte dropped", {0x37, 0x00, 0x38}, u"7"},
      {"compressed", {0xFF, 0xFE, 0x30, 0x30, 0x34, 0x32}, u"0042"},
      {"switch to two-byte and back",
       {0xFF, 0xFE, 0x61, 0x00, 0x2C, 0x7B, 0x0D, 0x54, 0x00, 0x62},
       u"a第名b"},
      {"ends in two-byte mode", {0xFF, 0xFE, 0x31, 0x00, 0x2C, 0x7B}, u"1第"},
      {"two-byte mode cut inside a character", {0xFF, 0xFE, 0x31, 0x00, 0x2C}, u"1"},
      {"marker alone is a plain character", {0xFF, 0xFE}, u"\uFEFF"},
      {"starts in two-byte mode", {0xFF, 0xFE, 0x00, 0x2C, 0x7B, 0x00, 0x39}, u"第9"},
      {"switches only", {0xFF, 0xFE, 0x00, 0x00, 0x00}, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.text) << c.what;
  }
  // Decoding into a string that held a longer or shorter text leaves nothing of it behind.
  std::u16string reused = u"a much longer text than any of the cases";
  for (const auto& c : cases) {
    DecodeText(c.bytes, reused);
    EXPECT_EQ(reused, c.text) << c.what;
  }
}

// Compressed text takes 2 + n bytes against 2n plain, so it gains only from three characters on:
// "0042" takes 6 bytes instead of 8. Ā (U+0100) does not fit a byte, and a NUL character would
// read as a mode switch, so both texts stay plain.
TEST(TextCodec, CompressesOnlyWhenAllowedAndEveryCharacterFitsAByteAndItSavesSpace) {
  const struct {
    std::u16string text;
    bool allowed;
    Bytes bytes;
  } cases[] = {
      {u"0042", true, {0xFF, 0xFE, 0x30, 0x30, 0x34, 0x32}},
      {u"ümlaut", true, {0xFF, 0xFE, 0xFC, 0x6D, 0x6C, 0x61, 0x75, 0x74}},
      {u"7", true, {0x37, 0x00}},               // one character is never compressed
      {u"12", true, {0x31, 0x00, 0x32, 0x00}},  // nor two: the marker would cost as much
      {u"0042", false, {0x30, 0x00, 0x30, 0x00, 0x34, 0x00, 0x32, 0x00}},
      {u"第1名", true, {0x2C, 0x7B, 0x31, 0x00, 0x0D, 0x54}},
      {u"Ā00", true, {0x00, 0x01, 0x30, 0x00, 0x30, 0x00}},
      {std::u16string(u"a\0b", 3), true, {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}},
      {u"", true, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(c.text, c.allowed), c.bytes);
    // Whichever form the writer chose, the decoder must recognise it and give back the same text.
    EXPECT_EQ(DecodeText(EncodeText(c.text, c.allowed)), c.text);
  }
}

}  // namespace
}  // namespace jet
