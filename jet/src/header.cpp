#include "header.h"

#include <array>
#include <cmath>
#include <cstring>

#include "byte_order.h"

namespace jet {
namespace {

// The RC4 keystream of the header key, long enough for the masked region.
std::array<std::uint8_t, kHeaderMaskedLength> HeaderKeystream() {
  std::array<std::uint8_t, 256> s;
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + s[i] + kHeaderMaskKey[i % kHeaderMaskKey.size()]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  std::array<std::uint8_t, kHeaderMaskedLength> out;
  unsigned a = 0, b = 0;
  for (auto& byte : out) {
    a = (a + 1) & 0xFF;
    b = (b + s[a]) & 0xFF;
    std::swap(s[a], s[b]);
    byte = s[(s[a] + s[b]) & 0xFF];
  }
  return out;
}

bool HasSignature(const Page& page0, const char* signature) {
  return std::memcmp(page0.data() + kHeaderSignatureOffset, signature,
                     std::strlen(signature) + 1) == 0;
}

}  // namespace

void ToggleHeaderMask(Page& page0) {
  static const auto keystream = HeaderKeystream();
  for (std::size_t i = 0; i < kHeaderMaskedLength; ++i) {
    page0[kHeaderMaskedOffset + i] ^= keystream[i];
  }
}

Status CheckHeader(const Page& raw_page0, std::u16string_view password) {
  if (std::memcmp(raw_page0.data(), kHeaderMagic, sizeof kHeaderMagic) != 0) {
    return Error{"not a Jet database: the file does not start with the Jet signature",
                 ErrorCode::kDamaged};
  }
  const std::uint8_t version = raw_page0[kHeaderVersionOffset];
  if (HasSignature(raw_page0, kAceSignature)) {
    return Error{"an ACE (Access 2007 or later) database; only Jet 4 (Access 2000) is supported",
                 ErrorCode::kUnsupported};
  }
  if (HasSignature(raw_page0, kMsisamSignature)) {
    return Error{"an MSISAM database; only Jet 4 (Access 2000) is supported",
                 ErrorCode::kUnsupported};
  }
  if (!HasSignature(raw_page0, kJetSignature)) {
    return Error{"not a Jet database: unknown engine signature", ErrorCode::kDamaged};
  }
  if (version == kJet3Version) {
    return Error{"a Jet 3 (Access 97) database; only Jet 4 (Access 2000) is supported",
                 ErrorCode::kUnsupported};
  }
  if (version != kJet4Version) {
    return Error{"a Jet database of unsupported version " + std::to_string(version) +
                     "; only Jet 4 (Access 2000) is supported",
                 ErrorCode::kUnsupported};
  }

  Page page0 = raw_page0;
  ToggleHeaderMask(page0);
  if (LoadU32(page0.data() + kHeaderDatabaseKeyOffset) != 0) {
    return Error{"the database is encrypted; encrypted databases are not supported",
                 ErrorCode::kUnsupported};
  }

  // The password is masked a second time with the integer part of the creation date.
  std::uint8_t date_mask[4] = {0, 0, 0, 0};
  const double created = LoadDouble(page0.data() + kHeaderCreationDateOffset);
  if (std::isfinite(created) && created > -2147483648.0 && created < 2147483648.0) {
    StoreU32(date_mask, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(created))));
  }
  std::u16string stored;
  for (std::size_t i = 0; i < kHeaderPasswordLength; i += 2) {
    const std::uint8_t lo = page0[kHeaderPasswordOffset + i] ^ date_mask[i % 4];
    const std::uint8_t hi = page0[kHeaderPasswordOffset + i + 1] ^ date_mask[(i + 1) % 4];
    stored.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  while (!stored.empty() && stored.back() == u'\0') stored.pop_back();
  if (stored != password) {
    return Error{stored.empty() ? "the database has no password, but one was given"
                                : "wrong database password"};
  }
  return {};
}

}  // namespace jet
