// Placeholder until the platform core lands.
#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/text_number.h"

namespace platform {

namespace {
// Created on first use, so a call made during static initialization still finds a constructed
// string. The setter and the getter share this one object.
std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace
void SetProgramFolderForTesting(std::string folder) { ProgramFolderOverride() = std::move(folder); }
// With no override, or after an empty one is set, the answer is the current directory, not the
// executable's folder.
std::string GetProgramFolder() {
  return ProgramFolderOverride().empty() ? "." : ProgramFolderOverride();
}
std::string ReadSettingsItem(const std::string&, std::string_view, std::string_view) { return {}; }
// Reports failure because nothing is stored, in line with reads that come back empty.
bool WriteSettingsItem(const std::string&, std::string_view, std::string_view,
                       std::optional<std::string_view>) {
  return false;
}
double TextToNumber(std::string_view) { return 0; }
std::int32_t TextToInteger(std::string_view) { return 0; }
std::string IntegerToText(std::int32_t value) { return std::to_string(value); }
std::int32_t TicketCountFromText(std::string_view) { return 0; }
// Gives the same result on each call, and does not swap reversed bounds.
std::int32_t RandomInteger(std::int32_t min, std::int32_t) { return min; }
// Each byte becomes one character of the same value, so QStringToGbk restores the bytes exactly,
// but a double-byte character shows up as two.
QString GbkToQString(std::string_view gbk) { return QString::fromLatin1(gbk.data(), gbk.size()); }
std::string QStringToGbk(const QString& text) { return text.toLatin1().toStdString(); }

struct DatabaseConnection::State {};
struct Recordset::State {};
DatabaseConnection::DatabaseConnection() = default;
DatabaseConnection::~DatabaseConnection() = default;
bool DatabaseConnection::IsOpen() const { return false; }
Recordset::Recordset() = default;
Recordset::~Recordset() = default;
bool OpenConnection(DatabaseConnection&, const std::string&, std::string_view) { return false; }
void AttachRecordset(Recordset&, DatabaseConnection&) {}
bool OpenRecordset(Recordset&, std::string_view, int) { return false; }
std::int32_t GetRecordCount(const Recordset&) { return 0; }
// Leaves the output string untouched, so a caller must check the result before using it.
bool ReadFieldText(const Recordset&, std::string_view, std::string&) { return false; }
void MoveNextRecord(Recordset&) {}
void CloseRecordset(Recordset&) {}
void CloseConnection(DatabaseConnection&) {}

}  // namespace platform
