#pragma once

#include <QString>
#include <memory>

class Database;
class Dataset;
class Report;

// What the "&Print" of a list window prints: mostly the list's rows as the window shows them
// (its search and its order), read again in SQL so that a long list is streamed, not copied.
namespace ListReports {

// The owners with their buildings. While the list is searched, the owners whose COLUMN (one of
// the list's search columns) begins with TEXT, letter case counting, in the order of that
// column; otherwise every owner, by code. An unknown column prints every owner.
std::unique_ptr<Report> owners(Database& db, bool searching, const QString& column,
                               const QString& text);
std::unique_ptr<Report> buildings(const Dataset& list);
// Every tenant, whatever the list's search.
std::unique_ptr<Report> tenants(Database& db);
std::unique_ptr<Report> vendors(const Dataset& list);
// The equipment list of the Equipment Manager (its own table, linked to the selected unit).
std::unique_ptr<Report> equipment(const Dataset& list);
// The maintenance log of one unit: all its work orders that name a vendor, by date.
std::unique_ptr<Report> maintenance(Database& db, int apid);
std::unique_ptr<Report> cashbook(const Dataset& list);
// The units window's list: its own query text (its building and search), which selects the
// columns the apartments layout prints. Nothing listed yet prints the empty layout.
std::unique_ptr<Report> units(Database& db, const QString& unitsQuery);

// What the maintenance log's Print says when the unit has no work order to print (plain).
inline const QString NoMaintenanceLog =
    QStringLiteral("There is no maintenance log for the selected apartment");

} // namespace ListReports
