#pragma once

#include <QString>
#include <QStringList>

class Database;

// The type of a charge is the name of a cashbook category.
namespace CategoryTypes {

// The category names, each once (two categories may share a name), in order. Throws DbError.
QStringList names(Database& db);

// The highest CATID so far, 0 with none. Throws DbError.
int newestId(Database& db);

// The name of the newest category made after the one with CATID AFTER; empty when none was.
// Throws DbError.
QString madeAfter(Database& db, int after);

} // namespace CategoryTypes
