#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

// The engine chooses its plans by each index's selectivity, which it measures only when the
// index is built or when asked. An index built on an empty table (every new database) keeps
// "unmeasured" for ever, and one measured on a small table misjudges it once it has grown, so
// the engine reads whole history tables where an index would find a few rows. These keep the
// measurements near the tables' sizes.
namespace IndexStatistics {

// A table with at least MINIMUMROWS keys drawn whose indexes were never measured, or whose
// generator has drawn half as many keys again as the table held when they were last measured
// (the primary key's selectivity says how many rows that was). Cheap: the system tables and
// the generators only. Throws DbError.
QStringList grownTables(Database& db, qint64 minimumRows = 1000);

// Measures every index of TABLES (each in its own transaction); a table whose indexes this
// login may not alter (a server database of another owner) is left as it is. Returns the
// indexes measured.
int measure(Database& db, const QStringList& tables);

// Both of the above: what the start-up and the portfolio generator call.
int measureGrown(Database& db, qint64 minimumRows = 1000);

} // namespace IndexStatistics
