// The catalog, MSysObjects: where it lies and what the fields of its rows mean.
#pragma once

#include <cstdint>

namespace jet {

inline constexpr std::uint32_t kCatalogTdefPage = 2;

// Type: what an object is.
inline constexpr std::int64_t kTableType = 1;
// ParentId: the containers objects live in.
inline constexpr std::int32_t kRootContainer = 0x0F000000;
inline constexpr std::int32_t kTablesContainer = 0x0F000001;
inline constexpr std::int32_t kDatabasesContainer = 0x0F000002;
inline constexpr std::int32_t kRelationshipsContainer = 0x0F000003;
inline constexpr std::int32_t kDatabaseObject = 0x10000000;
// Flags: Jet's and Access's own objects.
inline constexpr std::int64_t kSystemObjectFlags = 0x80000002;
inline constexpr std::int32_t kSystemObject = static_cast<std::int32_t>(0x80000000u);
// Id: a table's id is its tdef page, in the low 24 bits.
inline constexpr std::uint32_t kTableIdMask = 0x00FFFFFF;

}  // namespace jet
