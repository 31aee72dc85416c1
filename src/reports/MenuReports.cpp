/*
 * Holds the fixed list of menu reports and runs them. Each Definition either names a layout and a
 * prepare step, or carries a build function that returns a finished report. The prepare step works
 * through a ReportRun, appending conditions to the layout's head query (or setting the whole text)
 * and setting named texts, columns, visibility and the period. makeAll builds the list once, on
 * the first call to all, and find and forCommand look a definition up in it. prepared returns the
 * report with the run's changes kept; run shows it at once and turns a database error into a
 * message and false.
 */
#include "reports/MenuReports.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/SqlText.h"
#include "reports/Layouts.h"
#include "reports/PortfolioReports.h"
#include "reports/ReportLayout.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"
#include "shell/Messages.h"

#include <QSqlQuery>

namespace MenuReports {

namespace {

using Q = Question;

// The period condition on COLUMN from the answered from and to dates, as ReportConditions builds
// it; callers append it straight after other conditions.
QString dates(const QString& column, const Answers& a)
{
    return ReportConditions::dateCondition(column, a.from, a.to);
}

// An answered today takes the place of the clock so that a run can be given a fixed day; an
// invalid date falls back to Clock::today().
QDate today(const Answers& a)
{
    return a.today.isValid() ? a.today : Clock::today();
}

// The building condition as a run appends it.
QString buildings(const Answers& a)
{
    return ReportConditions::andCondition(a.buildings);
}

// The same for a query that joins the buildings table: every building chosen among every
// owner's is no restriction there, and without its OR of hundreds of terms the database reads
// a year of cashbook in half the time.
QString joinedBuildings(Database& db, const Answers& a)
{
    // Only when no owner was chosen but a building condition was answered: every building under
    // the empty owner condition is listed and its condition rebuilt from their ids. The condition
    // is dropped only if the texts match exactly, so any other wording of the same buildings keeps
    // it.
    if (a.owners.trimmed().isEmpty() && !a.buildings.trimmed().isEmpty()) {
        QList<int> all;
        for (const ReportConditions::Choice& b : ReportConditions::buildings(db, a.owners))
            all << b.id;
        if (a.buildings == ReportConditions::buildingCondition(all))
            return QString();
    }
    return buildings(a);
}

// The building condition as a condition on BID alone: empty when every building counts,
// "1 = 0" when there was none to choose.
QString unitsOf(Database& db, const Answers& a)
{
    // No building condition: with no owner condition either, every unit counts. With owners chosen
    // and no building to pick, the result is "1 = 0", so the portfolio reports get no unit.
    if (a.buildings.trimmed().isEmpty())
        return a.owners.trimmed().isEmpty() ? QString() : QStringLiteral("1 = 0");
    // A condition that names every building is dropped, as in joinedBuildings; otherwise the
    // answered building text is passed on as it stands.
    return joinedBuildings(db, a).isEmpty() ? QString() : a.buildings;
}

// Keys go into the SQL text as numbers written by sqlNumber, not as bound values.
QString id(int key)
{
    return sqlNumber(qint64(key));
}

void payments(ReportRun& run, const Answers& a)
{
    // Sets the report's period from the answers; a valid start date replaces the report's print
    // date, and an invalid one leaves it as the layout set it.
    run.setPeriod(a.from, a.to);
    if (a.startDate.isValid())
        run.report().printDate = a.startDate;
}

// The leading space lets this follow any condition text directly.
const QString CashbookOrder = QStringLiteral(" order by cashbook.Tdate");

// The cashbook report's lines when every building counts: the entries read alone in date
// order and given their unit's address from the units read once. The same lines as the
// report's join, without the database looking up a unit and a building for each of them
// (half its reading time for a year of entries).
std::unique_ptr<RowSource> cashbookWithUnits(Database& db, const QString& periodAndOrder)
{
    // The units with their building's address, read once for the whole report; the joined source
    // matches each entry's APID against these rows.
    SqlRowSource units(db, QStringLiteral("select apartments.apid, buildings.address, "
                                          "apartments.suite from apartments, buildings where "
                                          "buildings.buildid =apartments.bid"));
    // Only entries tied to a unit are read. The period text is appended right after "is not null",
    // so it must begin with its own space and connective, as the date condition and CashbookOrder
    // do where this is called.
    return std::make_unique<JoinedRowSource>(
        std::make_unique<SqlRowSource>(
            db, QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                               "cashbook.income, cashbook.expense, cashbook.catid, "
                               "cashbook.apid from cashbook where cashbook.apid is not null") +
                    periodAndOrder),
        QStringLiteral("APID"), units);
}

// Income or expense by building or tenant: the value column, its heading, title and total.
void valueColumn(ReportRun& run, const QString& title, const QString& heading,
                 const QString& column)
{
    // The title and the heading are plain texts. The value item and the total item are both
    // pointed at COLUMN, so lines and total read the same figure: "INCOME" for income reports,
    // "EXPENSE" for expense reports.
    run.setText(QStringLiteral("title"), title);
    run.setText(QStringLiteral("valueHeading"), heading);
    run.setColumn(QStringLiteral("value"), column);
    run.setColumn(QStringLiteral("total"), column);
}

// The right join keeps every unit, whether or not a tenant row matches its TID; the apartments
// layout prints these columns by name.
const QString ApartmentsSelect = QStringLiteral(
    "select apartments.bid,apartments.apid,apartments.suite,apartments.squarefootage,apartments."
    "bedrooms,apartments.bathrooms,apartments.floor,apartments.status,apartments.rent,Tenants."
    "firstname||' '||Tenants.lastname as Tenant,Tenants.Company from Tenants right join "
    "apartments on Tenants.tid = apartments.tid");
// Units of one building together, so that each building is one group.
const QString ApartmentsOrder = QStringLiteral(" order by apartments.bid, apartments.apid");

// Building, then unit, then lease start, so each unit's leases print together in date order.
const QString LeaseOrder =
    QStringLiteral(" order by buildings.description, apartments.suite, agreements.leasestart");

// The lines of one building and unit together, in date order.
const QString MaintenanceOrder = QStringLiteral(
    " order by buildings.description, apartments.suite, maintenance.ldate, maintenance.mainid");

// " and maintenance.status=?" unless any status is asked for; the value is bound.
QString status(const Answers& a, QVariantList& binds)
{
    // An empty answer and the first status item both mean any status, so nothing is added.
    // Otherwise the status is appended to BINDS, and the caller must pass those binds with the
    // query text so the "?" gets its value.
    if (a.status.isEmpty() || a.status == statusItems().first())
        return QString();
    binds << a.status;
    return QStringLiteral(" and maintenance.status=?");
}

QList<Definition> makeAll()
{
    // The question list shared by the period reports that can be narrowed to owners and buildings.
    const QList<Q> rangeOwnersBuildings{Q::DateRange, Q::Owners, Q::Buildings};
    QList<Definition> list;

    // Payments.
    list.append({QStringLiteral("payments"), QStringLiteral("rptPayments"),
                 QStringLiteral("Payments Report"), rangeOwnersBuildings, QString(), QString(),
                 false, Layouts::TRepPayments, [](ReportRun& run, Database& db, const Answers& a) {
                     // The payments head, narrowed by the period on Trans.TDate and by the
                     // building condition, ordered by transaction and then by the charge date.
                     run.setQuery(run.head() + dates(QStringLiteral("Trans.TDate"), a) +
                                  joinedBuildings(db, a) +
                                  QStringLiteral("order by Trans.transid, fordate"));
                     payments(run, a);
                 }});
    list.append({QStringLiteral("payments-by-tenant"),
                 QStringLiteral("rptPaymentsByTenant"),
                 QStringLiteral("Payments by tenant"),
                 {Q::DateRange, Q::Tenant},
                 QString(),
                 QString(),
                 false,
                 Layouts::TRepPayments,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // One tenant, by key, followed by the period on the transaction date.
                     run.setQuery(run.head() + QStringLiteral(" and tenants.tid=") + id(a.tenant) +
                                  dates(QStringLiteral("Trans.TDate"), a) +
                                  QStringLiteral(" order by Trans.transid, fordate"));
                     payments(run, a);
                 }});
    list.append({QStringLiteral("late-payments"),
                 QStringLiteral("latePayments"),
                 QStringLiteral("Late payment List"),
                 {Q::DueDate},
                 QString(),
                 QStringLiteral("There are no late payments!"),
                 false,
                 Layouts::TRepLate,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // With no due date answered the cut-off is today. The head ends where a
                     // quoted date belongs, so the date is wrapped in quotes here before the order
                     // is appended.
                     const QDate due = a.dueBefore.isValid() ? a.dueBefore : today(a);
                     run.setQuery(run.head() + QLatin1Char('\'') + SqlDate(due) +
                                  QStringLiteral("' order by tenants.lastname, tenants.firstname, "
                                                 "charges.tid, charges.fordate, charges.chid"));
                     // The period line shows the cut-off used, whether answered or today.
                     run.setText(QStringLiteral("period"),
                                 QStringLiteral("Due before ") + ReportText::shortDate(due));
                 },
                 true});
    list.append(
        {QStringLiteral("payments-summary"),
         QStringLiteral("rptPaymentsSummary"),
         QStringLiteral("Payments Summary Report"),
         {Q::DateRange},
         QString(),
         QString(),
         false,
         Layouts::TRPaySum,
         [](ReportRun& run, Database& db, const Answers& a) {
             // The totals of the whole period, not of its first day.
             QSqlQuery q = db.select(
                 QStringLiteral("select ") + sqlExact(QStringLiteral("sum(cash)")) +
                 QStringLiteral(" as cashr, ") + sqlExact(QStringLiteral("sum(trans.mycheck)")) +
                 QStringLiteral(" as mycheckr, ") + sqlExact(QStringLiteral("sum(ccard)")) +
                 QStringLiteral(" as ccardr, ") + sqlExact(QStringLiteral("sum(paytotal)")) +
                 QStringLiteral(" as paytotalr from trans \n where Trans.TDate>='") +
                 SqlDate(a.from) + QStringLiteral("' and Trans.TDATE<='") + SqlDate(a.to) +
                 QLatin1Char('\''));
             // The four selected sums match the four names in order: cash, check, card, then the
             // grand total. With no row, an empty QVariant is passed to Money rather than reading
             // a missing row.
             const bool row = nextRow(q);
             const char* const names[] = {"cashTotal", "checkTotal", "cardTotal", "grandTotal"};
             for (int i = 0; i < 4; ++i)
                 run.setText(QLatin1String(names[i]),
                             Money::fromVariant(row ? q.value(i) : QVariant()).format());
             // The line above the totals states the period they cover.
             run.setText(QStringLiteral("collected"), QStringLiteral("Payments Collected ") +
                                                          DateRange::periodLine(a.from, a.to));
             // Grouping by payment type gives one line per type within the period.
             run.setQuery(run.head() + dates(QStringLiteral("Trans.TDate"), a) +
                          QStringLiteral(" group by payments.type order by payments.type"));
             payments(run, a);
         }});

    // Tenants.
    list.append({QStringLiteral("tenants"),
                 QStringLiteral("rptTenantsList"),
                 QStringLiteral("Tenants List"),
                 {},
                 QString(),
                 QString(),
                 false,
                 Layouts::TTenRep,
                 [](ReportRun&, Database&, const Answers&) {}});
    // The only question is the tenant.
    list.append({QStringLiteral("tenant-details"),
                 QStringLiteral("rptTenantDetails"),
                 QStringLiteral("Tenant Details Report"),
                 {Q::Tenant},
                 QString(),
                 QString(),
                 false,
                 Layouts::TReptendet,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // The tenant key is bound rather than written into the text.
                     run.setQuery(run.head() + QStringLiteral(" where tid = ?"), {a.tenant});
                 }});
    list.append({QStringLiteral("waitlist"),
                 QStringLiteral("rptWaitList"),
                 QStringLiteral("WaitList"),
                 {},
                 QString(),
                 QStringLiteral("There are no tenants on the waitlist!"),
                 false,
                 Layouts::TWaitRep,
                 [](ReportRun&, Database&, const Answers&) {}});

    // Owners and buildings.
    list.append({QStringLiteral("owners"),
                 QStringLiteral("rptOwners"),
                 QStringLiteral("Owners Report"),
                 {},
                 QString(),
                 QStringLiteral("No record available!"),
                 false,
                 Layouts::TOwnRep,
                 [](ReportRun& run, Database&, const Answers&) {
                     // The owner's key after the code keeps each owner's lines together.
                     run.setQuery(
                         run.head() +
                         QStringLiteral(" order by code asc, owners.oid, buildings.description"));
                 }});
    // No prepare step: the layout's head query runs as it stands.
    list.append({QStringLiteral("buildings"),
                 QStringLiteral("rptBuildings"),
                 QStringLiteral("Buildings List"),
                 {},
                 QString(),
                 QString(),
                 false,
                 Layouts::TBRep,
                 [](ReportRun&, Database&, const Answers&) {}});
    list.append(
        {QStringLiteral("buildings-by-owner"),
         QStringLiteral("rptBuildingsByOwner"),
         QStringLiteral("Buildings by owner"),
         {Q::Owners},
         QStringLiteral("owners."),
         QStringLiteral("No record available!"),
         false,
         Layouts::TOwnRep,
         [](ReportRun& run, Database&, const Answers& a) {
             // The owner condition gets its " where " only when it is not blank; a blank answer
             // prints every owner.
             QString c = a.owners;
             if (!c.trimmed().isEmpty())
                 c = QStringLiteral(" where ") + c;
             // The owner's key after the code keeps each owner's buildings in one group even when
             // two owners share a code.
             run.setQuery(
                 run.head() + c +
                 QStringLiteral(" order by owners.code asc, owners.oid, buildings.description"));
         }});

    // Apartments: the whole text is set by the run.
    list.append({QStringLiteral("apartments"),
                 QStringLiteral("rptApartments"),
                 QStringLiteral("Apartments list report"),
                 {Q::Owners, Q::Buildings},
                 QStringLiteral("buildings."),
                 QStringLiteral("There are no apartments in building!"),
                 false,
                 Layouts::TRepApp,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // No building to choose from: no unit is in one.
                     const QString c =
                         a.buildings.trimmed().isEmpty() ? QStringLiteral(" 1 = 0") : a.buildings;
                     // The layout's head is not used: ApartmentsSelect replaces it. A blank
                     // building answer becomes " 1 = 0", so no unit prints and the no-data message
                     // shows instead.
                     run.setQuery(ApartmentsSelect + QStringLiteral(" where ") + c +
                                  ApartmentsOrder);
                 }});
    list.append({QStringLiteral("vacant-apartments"),
                 QStringLiteral("rptVacant"),
                 QStringLiteral("Vacant Apartments report"),
                 {Q::Owners, Q::Buildings},
                 QStringLiteral("buildings."),
                 QStringLiteral("There are no vacant apartments in building!"),
                 false,
                 Layouts::TRepApp,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // Vacant means no tenant (TID below zero) or no current agreement (AgreeID of
                     // -1).
                     run.setQuery(
                         ApartmentsSelect +
                         QStringLiteral(" where (apartments.TID<0 or apartments.AgreeID=-1) ") +
                         buildings(a) + ApartmentsOrder);
                 }});
    list.append({QStringLiteral("occupied-apartments"),
                 QStringLiteral("rptOccupied"),
                 QStringLiteral("Occupied Apartments report"),
                 {Q::Owners, Q::Buildings},
                 QString(),
                 QStringLiteral("There are no occupied apartments in building!"),
                 false,
                 Layouts::TRepApp,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // Occupied needs both a tenant and an agreement above zero. A unit with TID 0
                     // and AgreeID 5 is in neither this list nor the vacant one.
                     run.setQuery(
                         ApartmentsSelect +
                         QStringLiteral(" where apartments.TID>0 and apartments.AgreeID>0 ") +
                         buildings(a) + ApartmentsOrder);
                 }});

    // Cashbook.
    list.append({QStringLiteral("cashbook"), QStringLiteral("rptCashbook"),
                 QStringLiteral("Cashbook Report"), rangeOwnersBuildings, QString(),
                 QStringLiteral("There are no cashbook entries for the period indicated!"), false,
                 Layouts::TCashRep2, [](ReportRun& run, Database& db, const Answers& a) {
                     // An empty result here means every building counts, which picks the faster
                     // row source below.
                     const QString chosen = joinedBuildings(db, a);
                     const QString period =
                         dates(QStringLiteral("Cashbook.TDate"), a) + CashbookOrder;
                     // The joined query text is still set in full, building condition and all.
                     run.setQuery(run.head() + chosen + period);
                     run.setPeriod(a.from, a.to);
                     // When no building condition is left, the lines come from the two separate
                     // reads instead of the join. The factory holds db by reference and the period
                     // text by value, so the database must outlive the report.
                     if (chosen.isEmpty())
                         run.setRows([&db, period] { return cashbookWithUnits(db, period); });
                 }});
    list.append({QStringLiteral("income-by-building"), QStringLiteral("rptIncomeByBuilding"),
                 QStringLiteral("Income by Building"), rangeOwnersBuildings, QString(),
                 QStringLiteral("There was no income from the selected building over the period "
                                "indicated!"),
                 false, Layouts::TCashRep3, [](ReportRun& run, Database& db, const Answers& a) {
                     // Only entries with income, in the chosen buildings and period, in date
                     // order.
                     run.setQuery(run.head() + QStringLiteral(" and income>0") +
                                  joinedBuildings(db, a) +
                                  dates(QStringLiteral("Cashbook.TDate"), a) + CashbookOrder);
                     run.setPeriod(a.from, a.to);
                     valueColumn(run, QStringLiteral("Income By Building Report"),
                                 QStringLiteral("Income"), QStringLiteral("INCOME"));
                 }});
    list.append({QStringLiteral("expense-by-building"), QStringLiteral("rptExpenseByBuilding"),
                 QStringLiteral("Expense by Building"), rangeOwnersBuildings, QString(),
                 QStringLiteral("There were no expenses for the selected building over the period "
                                "indicated!"),
                 false, Layouts::TCashRep3, [](ReportRun& run, Database& db, const Answers& a) {
                     // The expense counterpart of the income report, on the same layout with its
                     // own value column.
                     run.setQuery(run.head() + QStringLiteral(" and expense>0 ") +
                                  joinedBuildings(db, a) +
                                  dates(QStringLiteral("Cashbook.TDate"), a) + CashbookOrder);
                     run.setPeriod(a.from, a.to);
                     valueColumn(run, QStringLiteral("Expenses By Building Report"),
                                 QStringLiteral("Expense"), QStringLiteral("EXPENSE"));
                 }});
    list.append(
        {QStringLiteral("income-by-tenant"),
         QStringLiteral("rptIncomeByTenant"),
         QStringLiteral("Income by Tenant"),
         {Q::DateRange, Q::Tenant},
         QString(),
         QStringLiteral("There were no cashbook entries the selected Tenant over the period "
                        "indicated!"),
         false,
         Layouts::TCashRep4,
         [](ReportRun& run, Database&, const Answers& a) {
             // Only the income of one tenant, by key, within the period.
             run.setQuery(run.head() + QStringLiteral(" and cashbook.income>0 and tenants.tid=") +
                          id(a.tenant) + dates(QStringLiteral("Cashbook.TDate"), a) +
                          CashbookOrder);
             run.setPeriod(a.from, a.to);
             valueColumn(run, QStringLiteral("Income By Tenant Report"), QStringLiteral("Income"),
                         QStringLiteral("INCOME"));
         }});
    list.append(
        {QStringLiteral("expense-by-tenant"),
         QStringLiteral("rptExpenseByTenant"),
         QStringLiteral("Expense by Tenant"),
         {Q::DateRange, Q::Tenant},
         QString(),
         QStringLiteral("There were no cashbook entries for the selected Tenant over the period "
                        "indicated!"),
         false,
         Layouts::TCashRep4,
         [](ReportRun& run, Database&, const Answers& a) {
             // Only the expenses of one tenant, by key, within the period.
             run.setQuery(run.head() + QStringLiteral(" and cashbook.expense>0 and tenants.tid=") +
                          id(a.tenant) + dates(QStringLiteral("Cashbook.TDate"), a) +
                          CashbookOrder);
             run.setPeriod(a.from, a.to);
             valueColumn(run, QStringLiteral("Expenses By Tenant Report"),
                         QStringLiteral("Expense"), QStringLiteral("EXPENSE"));
         }});
    list.append(
        {QStringLiteral("expense-by-vendor"),
         QStringLiteral("rptExpenseByVendor"),
         QStringLiteral("Expense by Vendors"),
         {Q::DateRange, Q::Owners, Q::Buildings, Q::Vendor},
         QString(),
         QStringLiteral("There were no cashbook entries for the selected Vendor over the period "
                        "indicated!"),
         false,
         Layouts::TCashRep5,
         [](ReportRun& run, Database& db, const Answers& a) {
             // The building condition comes before the vendor and expense conditions; each
             // appended piece starts with its own connective.
             run.setQuery(run.head() + joinedBuildings(db, a) +
                          QStringLiteral(" and cashbook.expense>0 and vendors.VID=") +
                          id(a.vendor) + dates(QStringLiteral("Cashbook.TDate"), a) +
                          CashbookOrder);
             run.setPeriod(a.from, a.to);
         }});

    // Vendors and equipment.
    list.append({QStringLiteral("vendors"),
                 QStringLiteral("rptVendors"),
                 QStringLiteral("Vendors"),
                 {},
                 QString(),
                 QString(),
                 false,
                 Layouts::TVenRep,
                 [](ReportRun&, Database&, const Answers&) {}});
    // This definition sets the plain-message flag, so an empty result shows its message plainly
    // instead of as a warning.
    list.append({QStringLiteral("equipment"),
                 QStringLiteral("rptEquipments"),
                 QStringLiteral("Equipments"),
                 {Q::Unit},
                 QString(),
                 QStringLiteral("No equipments available for the selected apartment!"),
                 true,
                 Layouts::TEquipRep,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // The equipment of the one answered unit.
                     run.setQuery(run.head() + QStringLiteral(" where equipments.apid = ") +
                                  id(a.unit));
                 }});

    // Leases: only the agreement a unit names as its current one.
    list.append({QStringLiteral("lease-expiry"),
                 QStringLiteral("rptLeaseExpiry"),
                 QStringLiteral("Lease expiry dates"),
                 {Q::Owners, Q::Buildings},
                 QString(),
                 QStringLiteral("There are no current rental agreements!"),
                 false,
                 Layouts::TRepLease,
                 [](ReportRun& run, Database& db, const Answers& a) {
                     // The lease layout's title is set per run because three reports share it.
                     run.setText(QStringLiteral("title"),
                                 QStringLiteral("Lease Expiry Dates Report"));
                     // The building condition is appended straight after the head, then the order.
                     run.setQuery(run.head() + joinedBuildings(db, a) + LeaseOrder);
                 }});
    list.append({QStringLiteral("expired-leases"),
                 QStringLiteral("rptExpiredLeases"),
                 QStringLiteral("Expired Leases Report"),
                 {Q::Owners, Q::Buildings},
                 QString(),
                 QStringLiteral("There are no expired leases!"),
                 false,
                 Layouts::TRepLease,
                 [](ReportRun& run, Database& db, const Answers& a) {
                     // The title is set first; the condition below compares leaseend with today's
                     // date.
                     run.setText(QStringLiteral("title"), QStringLiteral("Expired Leases Report"));
                     // A lease ending today has not expired yet.
                     run.setQuery(run.head() + joinedBuildings(db, a) +
                                  QStringLiteral(" and leaseend<'") + SqlDate(today(a)) +
                                  QLatin1Char('\'') + LeaseOrder);
                 },
                 true});
    list.append(
        {QStringLiteral("expiring-this-month"),
         QStringLiteral("rptExpiringThisMonth"),
         QStringLiteral("Expiring leases this month"),
         {Q::Owners, Q::Buildings},
         QString(),
         QStringLiteral("No lease is expiring this month!"),
         false,
         Layouts::TRepLease,
         [](ReportRun& run, Database& db, const Answers& a) {
             run.setText(QStringLiteral("title"), QStringLiteral("Expiring Leases this Month"));
             // One day fixes both the month and the year, so the query never mixes the month of
             // one day with the year of another.
             const QDate day = today(a);
             // The whole text is written here, not the head. A lease ending on the last day of
             // today's month is listed; one ending on the first day of the next month is not.
             run.setQuery(QStringLiteral("select leasestart,leaseend,description,suite  from "
                                         "agreements,apartments,buildings where agreements.rid "
                                         "=apartments.agreeid and  "
                                         "apartments.bid=buildings.buildid and ( EXTRACT(MONTH "
                                         "FROM Agreements.leaseend)=") +
                          sqlNumber(qint64(day.month())) +
                          QStringLiteral(") AND ( EXTRACT(YEAR FROM Agreements.leaseend)=") +
                          sqlNumber(qint64(day.year())) + QStringLiteral(") ") +
                          joinedBuildings(db, a) + LeaseOrder);
         },
         true});

    // Maintenance: only work orders that name a vendor.
    const QString noMatch = QStringLiteral("There is no record which matches your criteria");
    // Both questions narrow the same unit's work orders; the status is bound, the unit written as
    // a number.
    list.append({QStringLiteral("maintenance-by-apartment"),
                 QStringLiteral("rptMaintByApartment"),
                 QStringLiteral("Maintenance by apartment"),
                 {Q::Status, Q::Unit},
                 QString(),
                 noMatch,
                 true,
                 Layouts::TRepMaint,
                 [](ReportRun& run, Database&, const Answers& a) {
                     // The status helper fills these binds, which go to setQuery with the text.
                     QVariantList binds;
                     const QString s = status(a, binds);
                     run.setQuery(run.head() + QStringLiteral(" and maintenance.apid=") +
                                      id(a.unit) + s + MaintenanceOrder,
                                  binds);
                 }});
    // The building grouping stays, so only the unit items are hidden below.
    list.append({QStringLiteral("maintenance-by-building"),
                 QStringLiteral("rptMaintByBuilding"),
                 QStringLiteral("Maintenance by Building"),
                 {Q::Status, Q::Owners, Q::Buildings},
                 QString(),
                 noMatch,
                 true,
                 Layouts::TRepMaint,
                 [](ReportRun& run, Database& db, const Answers& a) {
                     // The per-unit line would name only the first line's unit, so it is hidden
                     // when a group spans a building.
                     run.setVisible(QStringLiteral("suiteLabel"), false);
                     run.setVisible(QStringLiteral("suiteValue"), false);
                     QVariantList binds;
                     const QString s = status(a, binds);
                     run.setQuery(run.head() + joinedBuildings(db, a) + s + MaintenanceOrder,
                                  binds);
                 }});
    list.append({QStringLiteral("maintenance-by-vendor"),
                 QStringLiteral("rptMaintByVendor"),
                 QStringLiteral("Maintenance by vendor"),
                 {Q::Status, Q::Owners, Q::Buildings, Q::Vendor},
                 QString(),
                 noMatch,
                 true,
                 Layouts::TRepMaint,
                 [](ReportRun& run, Database& db, const Answers& a) {
                     // The first line names the vendor in place of the building, and the fifth
                     // column shows the address instead of the vendor.
                     run.setText(QStringLiteral("buildingLabel"), QStringLiteral("Vendor:"));
                     run.setColumn(QStringLiteral("buildingValue"), QStringLiteral("NAME"));
                     run.setText(QStringLiteral("vendorHeading"), QStringLiteral("Address"));
                     run.setVisible(QStringLiteral("vendor"), false);
                     run.setVisible(QStringLiteral("address"), true);
                     run.setVisible(QStringLiteral("suiteLabel"), false);
                     run.setVisible(QStringLiteral("suiteValue"), false);
                     QVariantList binds;
                     const QString s = status(a, binds);
                     // The vendor key comes first, then the buildings, then the status, so the
                     // single bound value meets the one "?" in the text.
                     run.setQuery(run.head() + QStringLiteral(" and vendors.vid=") + id(a.vendor) +
                                      joinedBuildings(db, a) + s + MaintenanceOrder,
                                  binds);
                 }});

    // The landlord's reports, over the units of the chosen buildings.
    list.append({.name = QStringLiteral("rent-roll"),
                 .command = QStringLiteral("rptRentRoll"),
                 .caption = QStringLiteral("Rent Roll"),
                 .questions = {Q::Owners, Q::Buildings},
                 .ownerPrefix = QStringLiteral("buildings."),
                 .usesToday = true,
                 .build =
                     [](Database& db, const Answers& a) {
                         // Built by PortfolioReports rather than through a layout, over the units
                         // that unitsOf allows, as of today or the answered day.
                         return PortfolioReports::rentRoll(db, unitsOf(db, a), today(a));
                     },
                 .menu = QStringLiteral("Re&ports/&Apartments"),
                 .menuText = QStringLiteral("&Rent Roll...")});
    list.append({.name = QStringLiteral("aged-receivables"),
                 .command = QStringLiteral("rptAgedReceivables"),
                 .caption = QStringLiteral("Aged Receivables"),
                 .questions = {Q::AsOf, Q::Owners, Q::Buildings},
                 .ownerPrefix = QStringLiteral("buildings."),
                 .build =
                     [](Database& db, const Answers& a) {
                         // An answered as-of date wins; without one the report is aged to today.
                         return PortfolioReports::agedReceivables(
                             db, unitsOf(db, a), a.asOf.isValid() ? a.asOf : today(a));
                     },
                 .menu = QStringLiteral("Re&ports/&Payments"),
                 .menuText = QStringLiteral("A&ged Receivables...")});
    list.append({.name = QStringLiteral("property-income"),
                 .command = QStringLiteral("rptPropertyIncome"),
                 .caption = QStringLiteral("Income Statement by Property"),
                 .questions = rangeOwnersBuildings,
                 .ownerPrefix = QStringLiteral("buildings."),
                 .build =
                     [](Database& db, const Answers& a) {
                         // The answered period bounds the statement; the year range option is set
                         // on this definition.
                         return PortfolioReports::propertyIncome(db, unitsOf(db, a), a.from, a.to);
                     },
                 .menu = QStringLiteral("Re&ports/&Cashbook"),
                 .menuText = QStringLiteral("Income Statement by &Property..."),
                 .yearRange = true});
    // The list keeps this order, and it is the order all() returns.
    return list;
}

} // namespace

const QStringList& statusItems()
{
    // The first item carries a trailing space. The status helper compares against it exactly, so
    // it must stay first and unchanged.
    static const QStringList items = {QStringLiteral("ALL "), QStringLiteral("OPEN"),
                                      QStringLiteral("RESOLVED"), QStringLiteral("CLOSED"),
                                      QStringLiteral("POSTPONED")};
    return items;
}

ReportRun::Empty Definition::emptyKind() const
{
    // No message means the empty report is previewed. Otherwise the plain-message flag chooses:
    // equipment shows its message plainly, late payments as a warning.
    if (noData.isEmpty())
        return ReportRun::Empty::Preview;
    return plainMessage ? ReportRun::Empty::Plain : ReportRun::Empty::Warning;
}

const QList<Definition>& all()
{
    // A function-local static, so makeAll runs once, on the first call, and every later call
    // returns the same list.
    static const QList<Definition> list = makeAll();
    return list;
}

const Definition* find(const QString& name)
{
    // A linear search where the first match wins. The pointer refers into the static list, so it
    // stays valid for the program's life.
    for (const Definition& d : all())
        if (d.name == name)
            return &d;
    return nullptr;
}

const Definition* forCommand(const QString& command)
{
    // The same search by command name; an unknown command gives null, which callers must check.
    for (const Definition& d : all())
        if (d.command == command)
            return &d;
    return nullptr;
}

std::unique_ptr<Report> prepared(const Definition& report, Database& db, const Answers& answers)
{
    // A built report needs no run: only its caption is set from the definition.
    if (report.build) {
        std::unique_ptr<Report> r = report.build(db, answers);
        r->caption = report.caption;
        return r;
    }
    std::unique_ptr<Report> r = report.layout(db);
    r->caption = report.caption;
    // The run wraps the layout so that prepare can change its query and items.
    ReportRun run(*r);
    report.prepare(run, db, answers);
    // The run is asked to keep the changes before it is destroyed at the end of this function,
    // while the report is returned to the caller.
    run.keepChanges();
    return r;
}

bool run(const Definition& report, Database& db, const Answers& answers)
{
    try {
        // Built reports skip prepare but still pass through a run, so that show handles both kinds
        // alike.
        std::unique_ptr<Report> r = report.build ? report.build(db, answers) : report.layout(db);
        r->caption = report.caption;
        ReportRun run(*r);
        if (!report.build)
            report.prepare(run, db, answers);
        // The definition's no-data text and empty kind decide what an empty result shows; the
        // result of show is returned.
        return run.show(report.noData, report.emptyKind());
    } catch (const DbError& e) {
        // A DbError from building, preparing or showing is reported here and gives false; other
        // exceptions are not caught.
        Messages::error(e.message());
        return false;
    }
}

} // namespace MenuReports
