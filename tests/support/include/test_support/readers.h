// The winners table as the independent Jet readers see it: mdb-export from mdbtools, and the npm
// package mdb-reader run by node.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace test_support {

// Runs a reader and returns what it printed; fails the test when it could not run or did not
// end with exit code 0.
QByteArray RunReader(const QString& program, const QStringList& arguments);

// mdb-export's CSV of the winners table, its header line included.
QByteArray MdbExportOutput(const std::string& database);
// The winners as mdb-export prints them, in file order, UTF-8, the quotes around a text taken off.
std::vector<std::string> RowsByMdbExport(const std::string& database);

// The winners table as mdb-reader gives it: "columns", "rowCount" and "rows".
QJsonObject MdbReaderTable(const std::string& database);
// The winners as mdb-reader reads them, in file order, UTF-8; "<null>" for null.
std::vector<std::string> RowsByMdbReader(const std::string& database);

}  // namespace test_support
