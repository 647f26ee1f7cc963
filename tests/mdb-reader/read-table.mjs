// Prints a Jet table as JSON, read by the independent mdb-reader package:
//   node read-table.mjs FILE.mdb [TABLE]
// Without TABLE it prints the user table names. Values: text as text, numbers as numbers,
// dates as ISO texts, binary as hex, null as null.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
if (!tableName) {
  console.log(JSON.stringify(reader.getTableNames()));
} else {
  const table = reader.getTable(tableName);
  const columns = table.getColumnNames();
  const rows = table.getData().map((row) =>
    columns.map((name) => {
      const value = row[name];
      if (value instanceof Date) return value.toISOString();
      if (Buffer.isBuffer(value)) return value.toString("hex");
      return value === undefined ? null : value;
    }),
  );
  console.log(JSON.stringify({ columns, rowCount: table.rowCount, rows }));
}
