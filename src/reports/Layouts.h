#pragma once

#include <QString>
#include <memory>

class Database;
class Report;

// The layouts of the Reports menu and of the list windows' Print, each with its head query.
// A run appends its conditions to the head (or, for the apartment and the this-month reports,
// sets the whole text) and changes the named items listed with each layout.
namespace Layouts {

// "CASHBOOK ENTRIES" with its period line: date, description, income, expense, category,
// address; totals of income and expense. Cashbook entries tied to a unit.
std::unique_ptr<Report> TCashRep2(Database& db);
// Income or expense by building: the building of the first line above the columns; the value
// column ("valueHeading", "value") and the total ("total") are set per run.
std::unique_ptr<Report> TCashRep3(Database& db);
// Income or expense by tenant: the tenant of the first line above the columns; value and total
// as in TCashRep3.
std::unique_ptr<Report> TCashRep4(Database& db);
// "Expenses by Vendor": one group per vendor.
std::unique_ptr<Report> TCashRep5(Database& db);
// "Bill Payments Report": one group per payment with how it was paid, then its lines.
std::unique_ptr<Report> TRepPayments(Database& db);
// "Bill Payments Summary": the totals of the period ("cashTotal", "checkTotal", "cardTotal",
// "grandTotal", set per run) and one line per payment type.
std::unique_ptr<Report> TRPaySum(Database& db);
// "CASHBOOK ENTRIES" of the cashbook window: no period line, no totals.
std::unique_ptr<Report> TCashRep(Database& db);
// "Late Payment Report": open charges grouped by tenant, with totals per tenant and overall.
std::unique_ptr<Report> TRepLate(Database& db);

// "Apartments": units grouped by building, with the number of units per building.
std::unique_ptr<Report> TRepApp(Database& db);
// Leases: building, unit, lease start and end; the page header's "title" is set per run.
std::unique_ptr<Report> TRepLease(Database& db);
// "Maintenance Log": building and unit of the first line ("buildingLabel", "buildingValue",
// "suiteLabel", "suiteValue"), then the work orders; the fifth column is the vendor
// ("vendorHeading", "vendor") or, hidden at first, the address ("address").
std::unique_ptr<Report> TRepMaint(Database& db);
// "TENANTS": numbered lines.
std::unique_ptr<Report> TTenRep(Database& db);
// "TENANTS WAITLIST": numbered lines.
std::unique_ptr<Report> TWaitRep(Database& db);
// "BUILDINGS".
std::unique_ptr<Report> TBRep(Database& db);
// "OWNERS": one group per owner with its buildings.
std::unique_ptr<Report> TOwnRep(Database& db);
// "Tenant Details": one tenant's personal, financial and emergency details and notes.
std::unique_ptr<Report> TReptendet(Database& db);
// "EQUIPMENTS".
std::unique_ptr<Report> TEquipRep(Database& db);
// "VENDORS".
std::unique_ptr<Report> TVenRep(Database& db);

// The heads of the layouts a list window prints, over FROM: the table itself, or a derived
// table of the rows the list shows, named as the table.
QString cashbookListHead(const QString& from);
QString maintenanceHead(const QString& from);
QString tenantsHead(const QString& from);
QString buildingsHead(const QString& from);
QString equipmentHead(const QString& from);
QString vendorsHead(const QString& from);

} // namespace Layouts
