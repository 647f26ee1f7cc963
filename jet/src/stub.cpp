// Placeholder until the engine lands.
#include "jet/database.h"

namespace jet {

// Defined ahead of the members below because destroying a unique_ptr needs the complete type; the
// destructor and moves are defaulted here for that reason.
struct Database::Impl {};
Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

// Every operation reports failure through its result, so callers take their ordinary error path
// and nothing throws.
Result<Database> Database::Open(const std::filesystem::path&, std::u16string_view) {
  return Error{"not implemented"};
}
Result<std::vector<std::u16string>> Database::UserTableNames() const {
  return Error{"not implemented"};
}
Result<Table> Database::ReadTable(std::u16string_view) const { return Error{"not implemented"}; }
Status Database::AppendRow(std::u16string_view, const std::vector<ColumnText>&) {
  return Error{"not implemented"};
}

}  // namespace jet
