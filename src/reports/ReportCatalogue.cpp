/*
 * Builds the list of reports that run without a window, each with the command-line options it
 * takes and a maker that turns a Selection into a ready Report. Two receipt entries are written
 * out. Every Reports-menu definition becomes an entry through menuEntry, whose maker checks the
 * selection with answersFor and converts it into the answers the menu's questions would get. The
 * list is built once on first use and can grow through add, and find looks entries up by name.
 */
#include "reports/ReportCatalogue.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "reports/Letterhead.h"
#include "reports/MenuReports.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/TDepReport.h"
#include "reports/TRepInvoice.h"

#include <QSqlQuery>

namespace ReportCatalogue {

namespace {

bool exists(Database& db, const char* table, const char* key, int id)
{
    QSqlQuery q = db.prepare(QStringLiteral("select count(*) from %1 where %2 = ?")
                                 .arg(QLatin1String(table), QLatin1String(key)));
    q.bindValue(0, id);
    db.execPrepared(q);
    // A query that yields no row counts as not existing.
    return nextRow(q) && q.value(0).toInt() > 0;
}

// The answers a report's questions would get in the program, from the options: owners and
// buildings as the pickers would give them (no owner: all; no building: every building of the
// chosen owners). Nothing, with the reason, for a record that does not exist.
std::optional<MenuReports::Answers> answersFor(Database& db, const MenuReports::Definition& d,
                                               const Selection& s, QString* problem)
{
    using Q = MenuReports::Question;
    MenuReports::Answers a;
    a.from = s.from;
    a.to = s.to;
    // The as-of date falls back to the run's today, which itself falls back to the clock.
    a.today = s.today.isValid() ? s.today : Clock::today();
    a.dueBefore = a.today;
    a.asOf = s.asOf.isValid() ? s.asOf : a.today;
    // The start date takes the clock's day even when --today is given.
    a.startDate = Clock::today();
    // Such a report takes a year or both ends of a range, never both: --year 2023 gives 2023-01-01
    // to 2023-12-31.
    if (d.yearRange) {
        if (s.year && (s.from.isValid() || s.to.isValid())) {
            *problem = QStringLiteral("give either --year or --from and --to");
            return std::nullopt;
        }
        if (s.year) {
            a.from = QDate(s.year, 1, 1);
            a.to = QDate(s.year, 12, 31);
        } else if (!s.from.isValid() || !s.to.isValid()) {
            *problem = QStringLiteral("the report %1 needs --year or --from and --to").arg(d.name);
            return std::nullopt;
        }
    }
    // One row per single-record question: only an id the report asks for and the user gave is
    // checked, so an unasked or omitted one keeps the Answers default.
    const struct
    {
        Q question;
        std::optional<int> id;
        const char* table;
        const char* key;
        const char* what;
        int* into;
    } records[] = {{Q::Tenant, s.tenant, "tenants", "tid", "tenant with TID", &a.tenant},
                   {Q::Vendor, s.vendor, "vendors", "vid", "vendor with VID", &a.vendor},
                   {Q::Unit, s.unit, "apartments", "apid", "unit with APID", &a.unit}};
    for (const auto& r : records) {
        if (!d.asks(r.question) || !r.id)
            continue;
        // Each id is checked before it is stored, so the report never runs for a record that does
        // not exist; problem must point somewhere whenever a check can fail.
        if (!exists(db, r.table, r.key, *r.id)) {
            *problem = QStringLiteral("there is no %1 %2").arg(QLatin1String(r.what)).arg(*r.id);
            return std::nullopt;
        }
        *r.into = *r.id;
    }
    if (d.asks(Q::Owners)) {
        // Every owner is checked; an empty list means all owners, which ownerCondition receives as
        // its second argument.
        for (int oid : s.owners) {
            if (!exists(db, "owners", "oid", oid)) {
                *problem = QStringLiteral("there is no owner with OID %1").arg(oid);
                return std::nullopt;
            }
        }
        a.owners = ReportConditions::ownerCondition(s.owners, s.owners.isEmpty(), d.ownerPrefix);
    }
    if (d.asks(Q::Buildings)) {
        // Buildings are offered from the owner condition just built, so owners are settled first;
        // with no --building all offered are chosen, otherwise only the given ones.
        const QList<ReportConditions::Choice> offered = ReportConditions::buildings(db, a.owners);
        QList<int> chosen;
        for (const ReportConditions::Choice& b : offered)
            if (s.buildings.isEmpty() || s.buildings.contains(b.id))
                chosen << b.id;
        // A given building that was not offered fails; the message names the owners only when
        // owners were chosen.
        for (int id : s.buildings) {
            if (!chosen.contains(id)) {
                *problem = s.owners.isEmpty()
                               ? QStringLiteral("there is no building with BUILDID %1").arg(id)
                               : QStringLiteral("the building %1 is not one of the chosen "
                                                "owners' buildings")
                                     .arg(id);
                return std::nullopt;
            }
        }
        // No building offered gives the None condition rather than one built from an empty list.
        a.buildings = offered.isEmpty() ? ReportConditions::None
                                        : ReportConditions::buildingCondition(chosen);
    }
    if (d.asks(Q::Status)) {
        // Starts from the first item, so an omitted --status means that item; a given one is
        // matched trimmed and without regard to case.
        a.status = MenuReports::statusItems().first();
        for (const QString& item : MenuReports::statusItems())
            if (!s.status.isEmpty() &&
                item.trimmed().compare(s.status.trimmed(), Qt::CaseInsensitive) == 0)
                a.status = item;
        // A given status that matched no item leaves the first item in place, and this comparison
        // catches that.
        if (!s.status.isEmpty() &&
            a.status.trimmed().compare(s.status.trimmed(), Qt::CaseInsensitive) != 0) {
            *problem = QStringLiteral("--status must be ALL, OPEN, RESOLVED, CLOSED or POSTPONED");
            return std::nullopt;
        }
    }
    return a;
}

// The options a menu report takes, from its questions.
Entry menuEntry(const MenuReports::Definition& d)
{
    using Q = MenuReports::Question;
    Entry e;
    e.name = d.name;
    e.summary = d.caption;
    e.noData = d.noData;
    const auto take = [&e](const char* option, bool required) {
        e.options << QLatin1String(option);
        if (required)
            e.required << QLatin1String(option);
    };
    // From and to are required only when no --year may stand in for them.
    if (d.asks(Q::DateRange)) {
        take("--from", !d.yearRange);
        take("--to", !d.yearRange);
        if (d.yearRange)
            take("--year", false);
    }
    if (d.asks(Q::AsOf))
        take("--as-of", false);
    if (d.asks(Q::Owners))
        take("--owner", false);
    if (d.asks(Q::Buildings))
        take("--building", false);
    if (d.asks(Q::Tenant))
        take("--tenant", true);
    if (d.asks(Q::Vendor))
        take("--vendor", true);
    if (d.asks(Q::Unit))
        take("--unit", true);
    if (d.asks(Q::Status))
        take("--status", false);
    if (d.usesToday)
        take("--today", false);
    const MenuReports::Definition* def = &d;
    // The maker keeps the definition by address, so the definition must outlive the entry.
    e.make = [def](Database& db, const Selection& s, QString* problem) -> std::unique_ptr<Report> {
        const std::optional<MenuReports::Answers> a = answersFor(db, *def, s, problem);
        if (!a)
            return nullptr;
        return MenuReports::prepared(*def, db, *a);
    };
    return e;
}

QList<Entry> makeEntries()
{
    QList<Entry> list = {
        {QStringLiteral("invoice"),
         QStringLiteral("the receipt of a stored payment"),
         {QStringLiteral("--trans")},
         {QStringLiteral("--trans")},
         [](Database& db, const Selection& s, QString* problem) -> std::unique_ptr<Report> {
             // Reads *s.trans, so it relies on --trans being given, as the entry requires.
             const std::optional<InvoicePayment> payment = InvoicePayment::load(db, *s.trans);
             if (!payment) {
                 *problem = QStringLiteral("there is no payment with TRANSID %1").arg(*s.trans);
                 return nullptr;
             }
             // The receipt reprints the stored payment with its stored lines and the current
             // letterhead.
             return std::make_unique<TRepInvoice>(db, Letterhead::load(db), *payment,
                                                  TRepInvoice::storedLines(db, *s.trans));
         }},
        {QStringLiteral("deposit-receipt"),
         QStringLiteral("a tenant's security deposit receipt"),
         {QStringLiteral("--tenant")},
         {QStringLiteral("--tenant")},
         [](Database& db, const Selection& s, QString* problem) -> std::unique_ptr<Report> {
             // The tenant window always has a tenant; a typed number may name none.
             if (!db.scalar(QStringLiteral("select count(*) from tenants where tid = %1")
                                .arg(*s.tenant))
                      .toInt()) {
                 *problem = QStringLiteral("there is no tenant with TID %1").arg(*s.tenant);
                 return nullptr;
             }
             return std::make_unique<TDepReport>(db, Letterhead::load(db), *s.tenant);
         }},
    };
    // Menu reports follow the two receipts, in the order MenuReports::all() gives.
    for (const MenuReports::Definition& d : MenuReports::all())
        list << menuEntry(d);
    return list;
}

QList<Entry>& list()
{
    // Built on first use and kept for the program's life; add appends to this same list.
    static QList<Entry> list = makeEntries();
    return list;
}

} // namespace

const QList<Entry>& entries()
{
    return list();
}

void add(const Entry& entry)
{
    // The first entry with a name wins; a later one of the same name is dropped.
    if (!find(entry.name))
        list() << entry;
}

const Entry* find(const QString& name)
{
    // Linear search by exact name; the pointer refers into the list and may not stay valid once
    // add appends another entry.
    for (const Entry& e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}

} // namespace ReportCatalogue
