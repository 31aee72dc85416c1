#pragma once

#include <QString>

// The database engine's own maintenance tools, run through its service manager (in-process
// with the embedded engine). Each returns false with the engine's text in *error.
namespace EngineServices {

// Turns COPY, a file copy taken while the database was frozen with ALTER DATABASE BEGIN
// BACKUP, into the usable database TARGET (the engine's restore of a full physical backup:
// the pages are copied and the frozen state cleared). TARGET must not exist.
bool restoreFrozenCopy(const QString& copy, const QString& target, QString* error);

// Full validation of every page and record of PATH; nothing is mended. Needs the file to
// itself. *error holds the engine's summary of what is wrong.
bool validate(const QString& path, QString* error);

} // namespace EngineServices
