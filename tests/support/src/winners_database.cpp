/*
 * Builds a test database by copying a blank fixture over the target and running one insert per
 * winner through a single connection.
 */
#include "test_support/winners_database.h"

#include <gtest/gtest.h>

#include "platform/database.h"
#include "test_support/files.h"
#include "test_support/gbk.h"

namespace test_support {

void MakeWinnersDatabase(const std::string& path, const std::vector<std::string>& winners) {
  CopyWritable(FixturePath("jet4/winners-blank-by-jackcess.mdb"), path);
  if (winners.empty()) return;
  platform::DatabaseConnection connection;
  platform::Recordset records;
  ASSERT_TRUE(platform::OpenConnection(connection, path, ""));
  platform::AttachRecordset(records, connection);
  for (const std::string& winner : winners) {
    // Only the head of the statement is converted to GBK; the winner's bytes go in unchanged, so
    // callers pass them already encoded.
    const std::string insert = Gbk("INSERT INTO 中奖信息(`中奖号码`) VALUES ('") + winner + "')";
    EXPECT_TRUE(platform::OpenRecordset(records, insert, 1)) << winner;
  }
  platform::CloseRecordset(records);
  platform::CloseConnection(connection);
}

}  // namespace test_support
