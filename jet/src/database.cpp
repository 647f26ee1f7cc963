// The public face of the engine: a Database is an Engine over the locked, journaled file.
#include "jet/database.h"

#include "engine.h"
#include "page_file.h"
#include "page_file_store.h"

namespace jet {

// Keeps Engine out of the public header, which only declares this struct.
struct Database::Impl {
  Engine engine;
};

Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header because unique_ptr needs the complete Impl to destroy it. A
// Database that was moved from has no Impl, and the methods below do not check for that, so it may
// only be assigned to or destroyed.
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Result<Database> Database::Open(const std::filesystem::path& path, std::u16string_view password,
                                const OpenOptions& options) {
  auto file =
      PageFile::Open(path, {.lock_wait = options.lock_wait, .file_system = options.file_system});
  if (!file) return file.status();  // it names the path already
  // The open file moves into the store and the store into the engine, so it lives as long as the
  // Database.
  auto engine = Engine::Open(std::make_unique<PageFileStore>(std::move(*file)), password);
  // The engine knows only pages, so the path is added to its message here.
  if (!engine) return Error{path.string() + ": " + engine.message(), engine.code()};
  return Database(std::make_unique<Impl>(Impl{std::move(*engine)}));
}

Result<std::vector<std::u16string>> Database::UserTableNames() const {
  return impl_->engine.UserTableNames();
}

Result<Table> Database::ReadTable(std::u16string_view name) const {
  return impl_->engine.ReadTable(name);
}

Result<std::vector<Column>> Database::TableColumns(std::u16string_view name) const {
  return impl_->engine.TableColumns(name);
}

Status Database::VisitRows(std::u16string_view name, const RowValuesVisitor& visit) const {
  return impl_->engine.VisitRows(name, visit);
}

Status Database::AppendRow(std::u16string_view table, const std::vector<ColumnText>& values) {
  return impl_->engine.AppendRow(table, values);
}

}  // namespace jet
