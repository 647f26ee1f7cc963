/*
 * Runs two external Jet readers as child processes and turns their CSV or JSON output into
 * comparable lists of winners. Both routes pass through RunReader, which records a failure and
 * still returns whatever was printed; empty output then parses to an empty list.
 */
#include "test_support/readers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace test_support {
namespace {

QString WinnersTable() { return QStringLiteral("中奖信息"); }

}  // namespace

QByteArray RunReader(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The wait is limited to 60 seconds and also returns false when the program could not start.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
  }
  return process.readAllStandardOutput();
}

QByteArray MdbExportOutput(const std::string& database) {
  return RunReader("mdb-export", {QString::fromStdString(database), WinnersTable()});
}

std::vector<std::string> RowsByMdbExport(const std::string& database) {
  std::vector<std::string> rows;
  const QStringList lines = QString::fromUtf8(MdbExportOutput(database)).split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 is the column name
    QString line = lines[i];
    // Splitting leaves an empty piece after the final newline, which must not count as a row.
    if (line.isEmpty()) continue;
    // Only the outer pair of quotes goes: the four characters "12" become the two characters 12.
    if (line.startsWith('"') && line.endsWith('"')) line = line.mid(1, line.size() - 2);
    rows.push_back(line.toStdString());
  }
  return rows;
}

QJsonObject MdbReaderTable(const std::string& database) {
  return QJsonDocument::fromJson(
             RunReader("node", {LUCKYDRAW_TEST_MDB_READER, QString::fromStdString(database),
                                WinnersTable()}))
      .object();
}

std::vector<std::string> RowsByMdbReader(const std::string& database) {
  std::vector<std::string> rows;
  for (const QJsonValue row : MdbReaderTable(database).value("rows").toArray()) {
    // A row is itself an array of cells; the winner is read from the first one.
    const QJsonValue value = row.toArray().at(0);
    rows.push_back(value.isNull() ? "<null>" : value.toString().toStdString());
  }
  return rows;
}

}  // namespace test_support
