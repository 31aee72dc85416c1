/*
 * Checks the report menu's reports, the list windows' Print buttons, the warning shortcuts and the
 * command-line report writer against one small fixed portfolio. cases() pairs each report key with
 * a function that fills its Answers, the lines expected in order, the texts that must not print,
 * or the no-data message expected instead. everyReport runs each case through MenuReports::run and
 * compares what a ReportRecorder caught using check(). All GUI slots share one ShellFixture built
 * in initTestCase with the clock fixed on Today; init and cleanup reset messages, seen dialogs and
 * child windows around each test. commandLine builds its own TestDb instead.
 */
#include "data/Clock.h"
#include "records/ui/TFApart.h"
#include "reports/ListReports.h"
#include "reports/MenuReports.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportLayout.h"
#include "shell/ui/DateField.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/Reports.h"
#include "support/TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the statements one by one in list order; the result of each exec is not looked at here.
void exec(Database& db, const QStringList& statements)
{
    for (const QString& s : statements)
        db.exec(s);
}

// A small portfolio on which every report has something to show and something to leave out.
// Today is 15 December 2008.
//   Owners OWN-A (Elm Court, Oak Row), OWN-B (Pine Hall) and OWN-C (no building).
//   Units: Elm Court 1A (Ann Smith, agreement 900), 1B (vacant), 1C (no tenant but agreement
//   903), Oak Row 2A (Bob Jones, no agreement), 2B (Acme Ltd, 905), Pine Hall 3A (Cy Young,
//   902). Dee Moss has no unit and waits.
//   Agreements end: 900 yesterday, 902 today, 903 in December 2007, 905 in June 2009; 901 is
//   Ann's old agreement, no unit's current one, ending in December 2008.
void portfolio(Database& db)
{
    // Keys are given explicitly so the cases can refer to owner 2, building 12, unit 100, tenant
    // 501 or vendor 1 directly. In apartments, -1 in tid or agreeid marks a unit without a tenant
    // or agreement; in cashbook, a null apid leaves entry 4 tied to no unit.
    exec(db,
         {QStringLiteral("insert into owners (oid, code, name, address, city, state, tel, fax, "
                         "email) values (1, 'OWN-A', 'Ann Owner', '5 Main St', 'Springfield', "
                         "'IL', '555-0101', '555-0102', 'ann@example.com')"),
          QStringLiteral("insert into owners (oid, code, name, address, city, state) values (2, "
                         "'OWN-B', 'Bo Owner', '6 Side St', 'Salem', 'OR')"),
          QStringLiteral("insert into owners (oid, code, name) values (3, 'OWN-C', 'Cy Owner')"),
          QStringLiteral("insert into buildings (buildid, oid, description, address, city, "
                         "provstate, tel, apartments) values (10, 1, 'Elm Court', '1 Elm St', "
                         "'Springfield', 'IL', '555-1000', 3)"),
          QStringLiteral("insert into buildings (buildid, oid, description, address, city, "
                         "provstate, tel, apartments) values (11, 1, 'Oak Row', '2 Oak Ave', "
                         "'Riverton', 'IL', '555-1100', 2)"),
          QStringLiteral("insert into buildings (buildid, oid, description, address, city, "
                         "provstate, tel, apartments) values (12, 2, 'Pine Hall', '3 Pine Rd', "
                         "'Salem', 'OR', '555-1200', 1)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (100, 10, '1A', 501, 900, 1000, 1, 2, 1)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (101, 10, '1B', -1, -1, 900, 1, 1, 1)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (102, 10, '1C', -1, 903, 950, 2, 2, 1)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (110, 11, '2A', 502, -1, 800, 1, 1, 1)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (111, 11, '2B', 505, 905, 1200, 2, 3, 2)"),
          QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid, rent, floor, "
                         "bedrooms, bathrooms) values (120, 12, '3A', 503, 902, 700, 1, 1, 1)"),
          QStringLiteral("insert into tenants (tid, id, firstname, lastname, address, tel, "
                         "driverslicense, city, postalcode, active, acctype, income, notes) "
                         "values (501, 'T1', 'Ann', 'Smith', '10 Elm', '555-2001', 'D-501', "
                         "'Springfield', '62701', 1, 1, 52000, 'Pays early.')"),
          QStringLiteral("insert into tenants (tid, id, firstname, lastname, address, tel) values "
                         "(502, 'T2', 'Bob', 'Jones', '11 Oak', '555-2002')"),
          QStringLiteral("insert into tenants (tid, id, firstname, lastname, company, address, "
                         "tel) values (503, 'T3', 'Cy', 'Young', 'Young Holdings', '12 Pine', "
                         "'555-2003')"),
          QStringLiteral("insert into tenants (tid, id, firstname, lastname, address, tel) values "
                         "(504, 'T4', 'Dee', 'Moss', '13 Birch', '555-2004')"),
          QStringLiteral("insert into tenants (tid, id, company, address) values (505, 'T5', "
                         "'Acme Ltd', '14 Ash')"),
          QStringLiteral("insert into waitlist (wid, tid) values (1, 504)"),
          QStringLiteral("insert into agreements (rid, apid, tid, leasestart, leaseend) values "
                         "(900, 100, 501, '2007-06-01', '2008-12-14')"),
          QStringLiteral("insert into agreements (rid, apid, tid, leasestart, leaseend) values "
                         "(901, 100, 501, '2006-06-01', '2008-12-01')"),
          QStringLiteral("insert into agreements (rid, apid, tid, leasestart, leaseend) values "
                         "(902, 120, 503, '2008-01-01', '2008-12-15')"),
          QStringLiteral("insert into agreements (rid, apid, tid, leasestart, leaseend) values "
                         "(903, 102, 504, '2006-12-21', '2007-12-20')"),
          QStringLiteral("insert into agreements (rid, apid, tid, leasestart, leaseend) values "
                         "(905, 111, 505, '2008-07-01', '2009-06-30')"),
          QStringLiteral("insert into vendors (vid, name, contact, tel, address, city, type) "
                         "values (1, 'Ace Plumbing', 'Al', '555-3001', '7 Pipe St', "
                         "'Springfield', 'Plumbing')"),
          QStringLiteral("insert into vendors (vid, name, contact, tel, address, city, type) "
                         "values (2, 'Bright Paint', 'Bea', '555-3002', '8 Brush Rd', 'Salem', "
                         "'Painting')"),
          // Cashbook: March 2008 in three buildings, one entry without a unit, one in February.
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (1, '2008-03-01', 'Rent March', 1, 1000, "
                         "null, null, 100)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (2, '2008-03-05', 'Plumbing fix', 8, null, "
                         "250, 1, 100)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (3, '2008-03-10', 'Rent Pine', 1, 800, null, "
                         "null, 120)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (4, '2008-03-12', 'Office supplies', 16, "
                         "null, 40, 1, null)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (5, '2008-02-20', 'Rent Feb', 1, 1000, null, "
                         "null, 100)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (6, '2008-03-20', 'Paint', 8, null, 300, 2, "
                         "120)"),
          QStringLiteral("insert into cashbook (accid, tdate, description, catid, income, "
                         "expense, vid, apid) values (7, '2008-03-25', 'Old tenant rent', 1, "
                         "500.5, null, null, 110)"),
          // Payments: two in March (two days), one in April.
          QStringLiteral("insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, "
                         "checkn, paytotal, duetotal) values (20, 501, 100, '2008-03-03', 1000, "
                         "0, 0, null, 1000, 1200)"),
          QStringLiteral("insert into payments (payid, transid, chid, type, fordate, amount) "
                         "values (30, 20, 1, 'Rent', '2008-03-01', 900)"),
          QStringLiteral("insert into payments (payid, transid, chid, type, fordate, amount) "
                         "values (31, 20, 2, 'Parking', '2008-03-01', 100)"),
          QStringLiteral("insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, "
                         "checkn, paytotal, duetotal) values (21, 503, 120, '2008-03-15', 0, 800, "
                         "0, '1001', 800, 800)"),
          QStringLiteral("insert into payments (payid, transid, chid, type, fordate, amount) "
                         "values (32, 21, 5, 'Rent', '2008-03-01', 800)"),
          QStringLiteral("insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, "
                         "paytotal, duetotal) values (22, 501, 100, '2008-04-02', 0, 0, 50, 50, "
                         "50)"),
          QStringLiteral("insert into payments (payid, transid, chid, type, fordate, amount) "
                         "values (33, 22, 2, 'Parking', '2008-04-01', 50)"),
          // Charges: late, due today, paid.
          QStringLiteral("insert into charges (chid, tid, apid, type, fordate, amt) values (11, "
                         "501, 100, 'Rent', '2008-12-01', 1000)"),
          QStringLiteral("insert into charges (chid, tid, apid, type, fordate, amt) values (12, "
                         "501, 100, 'Parking', '2008-11-01', 75.5)"),
          QStringLiteral("insert into charges (chid, tid, apid, type, fordate, amt) values (13, "
                         "501, 100, 'Rent', '2008-12-15', 1000)"),
          QStringLiteral("insert into charges (chid, tid, apid, type, fordate, amt) values (14, "
                         "503, 120, 'Rent', '2008-12-01', 0)"),
          QStringLiteral("insert into charges (chid, tid, apid, type, fordate, amt) values (15, "
                         "503, 120, 'Rent', '2008-11-01', 800)"),
          QStringLiteral("insert into equipments (equipid, apid, description, brand, model, "
                         "serial) values (1, 100, 'Fridge', 'Cool', 'F-1', 'SN-1')"),
          QStringLiteral("insert into equipments (equipid, apid, description, brand, model, "
                         "serial) values (2, 100, 'Stove', 'Hot', 'S-2', 'SN-2')"),
          // Work orders: one without a vendor.
          QStringLiteral("insert into maintenance (mainid, apid, ldate, type, status, priority, "
                         "description, vendor) values (1, 100, '2008-05-01', 'PLUMBING', 'OPEN', "
                         "'HIGH', 'Leaky tap', 1)"),
          QStringLiteral("insert into maintenance (mainid, apid, ldate, type, status, priority, "
                         "description, vendor) values (2, 100, '2008-05-03', 'GENERAL', "
                         "'CLOSED', 'LOW', 'Broken window', null)"),
          QStringLiteral("insert into maintenance (mainid, apid, ldate, type, status, priority, "
                         "description, vendor) values (3, 120, '2008-06-01', 'PAINTING', 'OPEN', "
                         "'LOW', 'Repaint hall', 2)"),
          QStringLiteral("insert into maintenance (mainid, apid, ldate, type, status, priority, "
                         "description, vendor) values (4, 110, '2008-04-01', 'HEATING', "
                         "'RESOLVED', 'NORMAL', 'Check boiler', 1)")});
}

using Answers = MenuReports::Answers;
using Answer = std::function<void(Answers&)>;

// Covers every day of March 2008. That takes cashbook entries 1, 2, 3, 4, 6 and 7 and payments 20
// and 21, but not entry 5 in February or payment 22 in April.
Answer march()
{
    return [](Answers& a) {
        a.from = QDate(2008, 3, 1);
        a.to = QDate(2008, 3, 31);
    };
}

// Applies first and then second to the same Answers, so when both set a field the second one's
// value wins.
Answer both(Answer first, Answer second)
{
    return [first, second](Answers& a) {
        first(a);
        second(a);
    };
}

// Stores the condition ReportConditions builds from the ids, not the ids themselves, so a case
// passes what the buildings picker would produce.
Answer buildingsOf(const QList<int>& ids)
{
    return [ids](Answers& a) { a.buildings = ReportConditions::buildingCondition(ids); };
}

// Whether the expected lines appear in this order among the lines (others may come between);
// an expected line may be the first texts of its line.
bool inOrder(const QStringList& lines, const QStringList& expected, QString* missing)
{
    // at only moves forward, so each expected line must be found after the previous match. A
    // prefix match needs " | " after it: "Total: | 1" matches "Total: | 1" but not "Total: |
    // 1,075.50".
    int at = 0;
    for (const QString& e : expected) {
        while (at < lines.size() && lines.at(at) != e &&
               !lines.at(at).startsWith(e + QStringLiteral(" | ")))
            ++at;
        // Running out of lines reports the first expected line that was not found, which check()
        // puts into the failure text.
        if (at == lines.size()) {
            *missing = e;
            return false;
        }
        // Stepping past the match keeps one line from satisfying two consecutive expected entries.
        ++at;
    }
    return true;
}

struct Case
{
    const char* tag;
    // The key given to MenuReports::find; an unknown key fails the case at once.
    const char* report;
    // Fills the Answers the report's questions would otherwise collect, after everyReport has set
    // startDate.
    Answer answer;
    QStringList lines;  // in this order
    QStringList absent; // texts on no line
    QString message;    // the no-data message instead of a preview
};

// A case with a message expects no preview, so its lines and absent lists are left empty. Most
// building-bound cases pass buildingsOf, since the apartments case with nothing chosen expects the
// no-data message rather than every building.
QList<Case> cases()
{
    // none keeps only the startDate everyReport sets, so the date-bound reports work from Today,
    // as the "Due before 12/15/08" heading of the late payments case shows.
    const auto none = [](Answers&) {};
    // Worked totals: late payments before Today take tenant 501's charges 11 and 12 (1,000 + 75.50
    // = 1,075.50) and tenant 503's charge 15 (800), giving a count of 3 and 1,875.50. Charge 13,
    // dated Today, and charge 14, of 0, are not counted. March cashbook income is 1,000 + 800 +
    // 500.50 = 2,300.50 and expense is 250 + 300 = 550, without entry 4, which has no unit.
    return {
        // Payments.
        {"payments in March",
         "payments",
         march(),
         {"Bill Payments Report", "From 3/1/08 To 3/31/08",
          "Name: | Ann Smith | Date Paid | 3/3/08", "Building: | Elm Court | Invoice # | 20",
          "Suite # | 1A | Total Due: | 1,200.00",
          "Total Paid | Cash | Check | Credit Card | Check # | C. Card #",
          "1,000.00 | 1,000.00 | 0.00 | 0.00", "Bill Date | Type | Amount",
          "3/1/08 | Parking | 100.00", "3/1/08 | Rent | 900.00",
          "Name: | Cy Young | Date Paid | 3/15/08", "800.00 | 0.00 | 800.00 | 0.00 | 1001",
          "3/1/08 | Rent | 800.00", "Page: 1 | 3/1/08"},
         {"4/2/08", "50.00"},
         {}},
        {"payments of one building",
         "payments",
         both(march(), buildingsOf({12})),
         {"Name: | Cy Young | Date Paid | 3/15/08", "3/1/08 | Rent | 800.00"},
         {"Ann Smith"},
         {}},
        {"payments of no payment: an empty report",
         "payments",
         [](Answers& a) { a.from = a.to = QDate(2008, 5, 1); },
         {"Bill Payments Report", "From 5/1/08 To 5/1/08"},
         {"Name:"},
         {}},
        {"payments by tenant",
         "payments-by-tenant",
         both(march(), [](Answers& a) { a.tenant = 501; }),
         {"Name: | Ann Smith | Date Paid | 3/3/08", "3/1/08 | Rent | 900.00"},
         {"Cy Young", "Parking | 50.00"},
         {}},
        {"late payments before today",
         "late-payments",
         none,
         {"Late Payment Report", "Due before 12/15/08", "Ann Smith | Suite | 1A | Elm Court",
          "Bill Date | Type | Amount", "11/1/08 | Parking | 75.50", "12/1/08 | Rent | 1,000.00",
          "Total: | 1,075.50", "Cy Young | Suite | 3A | Pine Hall", "11/1/08 | Rent | 800.00",
          "Total: | 800.00", "Number of Late Payments | 3", "Grand Total: | 1,875.50"},
         {"12/15/08 | Rent"},
         {}},
        {"late payments: none before",
         "late-payments",
         [](Answers& a) { a.dueBefore = QDate(2008, 11, 1); },
         {},
         {},
         "There are no late payments!"},
        {"payments summary totals the whole range",
         "payments-summary",
         march(),
         {"Bill Payments Summary", "From 3/1/08 To 3/31/08",
          "Payments Collected From 3/1/08 To 3/31/08", "Cash Total: | 1,000.00",
          "Checks Total: | 800.00", "Credit Card Total: | 0.00", "Grand Total: | 1,800.00",
          "Payment Type | Total", "Parking | 100.00", "Rent | 1,700.00"},
         {},
         {}},

        // Tenants.
        {"tenants list",
         "tenants",
         none,
         {"TENANTS", "ID | Name | Address | Telephone | License #",
          "1 | T1 | Smith, Ann | 10 Elm, 1A | 555-2001 | D-501",
          "2 | T2 | Jones, Bob | 11 Oak, 2A | 555-2002",
          "3 | T3 | Young, Cy | 12 Pine, 3A | 555-2003",
          "4 | T4 | Moss, Dee | 13 Birch,  | 555-2004", "5 | T5 | 14 Ash, 2B"},
         {},
         {}},
        {"tenant details",
         "tenant-details",
         [](Answers& a) { a.tenant = 501; },
         {"Tenant Details", "Personal Information", "ID: | T1 | Name: | Smith, Ann",
          "Address: | 10 Elm | City | Springfield", "State | Zip: | 62701",
          "Phone | 555-2001 | Drivers lic. | D-501", "Employer: | Status: | Active",
          "Financial Information", "Expiry Date: | Income | 52,000.00", "Acc #: | Type | Savings",
          "In Emergency Notify:", "Notes:", "Pays early.", "Incidents"},
         {"Jones"},
         {}},
        {"wait list",
         "waitlist",
         none,
         {"TENANTS WAITLIST", "1 | T4 | Moss, Dee | 13 Birch | 555-2004"},
         {"Smith"},
         {}},

        // Owners and buildings.
        {"owners with their buildings, an owner without one too",
         "owners",
         none,
         {"OWNERS", "OWN-A | 555-0101", "Ann Owner | 555-0102",
          "5 Main St,  Springfield, IL | ann@example.com", "Properties",
          "Description | Address | City | State/Province | Telephone | # Apartments",
          "Elm Court | 1 Elm St | Springfield | IL | 555-1000 | 3",
          "Oak Row | 2 Oak Ave | Riverton | IL | 555-1100 | 2", "OWN-B",
          "Pine Hall | 3 Pine Rd | Salem | OR | 555-1200 | 1", "OWN-C", "Cy Owner", "Properties"},
         {},
         {}},
        {"buildings list",
         "buildings",
         none,
         {"BUILDINGS", "Elm Court | 1 Elm St | Springfield | IL | 555-1000 | 3",
          "Oak Row | 2 Oak Ave | Riverton | IL | 555-1100 | 2",
          "Pine Hall | 3 Pine Rd | Salem | OR | 555-1200 | 1"},
         {},
         {}},
        {"buildings by owner at All: every owner",
         "buildings-by-owner",
         none,
         {"OWN-A | 555-0101", "Elm Court | 1 Elm St | Springfield | IL | 555-1000 | 3", "OWN-B",
          "OWN-C"},
         {},
         {}},
        {"buildings by one owner",
         "buildings-by-owner",
         [](Answers& a) { a.owners = ReportConditions::ownerCondition({2}, false, "owners."); },
         {"OWN-B", "Pine Hall | 3 Pine Rd | Salem | OR | 555-1200 | 1"},
         {"OWN-A", "OWN-C", "Elm Court"},
         {}},

        // Apartments.
        {"apartments of every building",
         "apartments",
         buildingsOf({10, 11, 12}),
         {"Apartments", "Building | Elm Court",
          "Apartment #: | Tenant | Floor | # Beds | #Baths | Rent",
          "1A | Ann Smith | 1 | 2 | 1 | 1,000.00", "1B | vacant | 1 | 1 | 1 | 900.00",
          "1C | vacant | 2 | 2 | 1 | 950.00", "Total: | 3", "Building | Oak Row",
          "2A | Bob Jones | 1 | 1 | 1 | 800.00", "2B | Acme Ltd | 2 | 3 | 2 | 1,200.00",
          "Total: | 2", "Building | Pine Hall", "3A | Cy Young | 1 | 1 | 1 | 700.00", "Total: | 1"},
         {},
         {}},
        {"apartments with no building to choose",
         "apartments",
         none,
         {},
         {},
         "There are no apartments in building!"},
        {"vacant apartments by either rule",
         "vacant-apartments",
         buildingsOf({10, 11, 12}),
         {"Building | Elm Court", "1B | vacant | 1 | 1 | 1 | 900.00",
          "1C | vacant | 2 | 2 | 1 | 950.00", "Total: | 2", "Building | Oak Row",
          "2A | Bob Jones | 1 | 1 | 1 | 800.00", "Total: | 1"},
         {"1A | Ann Smith", "2B", "Pine Hall"},
         {}},
        {"occupied apartments",
         "occupied-apartments",
         buildingsOf({10, 11, 12}),
         {"1A | Ann Smith | 1 | 2 | 1 | 1,000.00", "Total: | 1",
          "2B | Acme Ltd | 2 | 3 | 2 | 1,200.00", "Total: | 1",
          "3A | Cy Young | 1 | 1 | 1 | 700.00"},
         {"1B", "1C", "2A"},
         {}},
        {"occupied apartments of one building",
         "occupied-apartments",
         buildingsOf({12}),
         {"3A | Cy Young | 1 | 1 | 1 | 700.00"},
         {"Elm Court"},
         {}},
        {"vacant apartments: none",
         "vacant-apartments",
         buildingsOf({12}),
         {},
         {},
         "There are no vacant apartments in building!"},

        // Cashbook.
        {"cashbook: entries tied to a unit",
         "cashbook",
         march(),
         {"CASHBOOK ENTRIES", "From 3/1/08 To 3/31/08",
          "Date | Description | Income | Expense | Category | Address",
          "3/1/08 | Rent March | 1,000.00 | Rent | 1 Elm St, 1A",
          "3/5/08 | Plumbing fix | 250.00 | Repairs | 1 Elm St, 1A",
          "3/10/08 | Rent Pine | 800.00 | Rent | 3 Pine Rd, 3A",
          "3/20/08 | Paint | 300.00 | Repairs | 3 Pine Rd, 3A",
          "3/25/08 | Old tenant rent | 500.50 | Rent | 2 Oak Ave, 2A",
          "Total: | 2,300.50 | 550.00"},
         {"Office supplies", "Rent Feb"},
         {}},
        // Every building of every owner: the same lines, whatever the text of the condition.
        {"cashbook: every building chosen",
         "cashbook",
         both(march(), buildingsOf({10, 11, 12})),
         {"3/1/08 | Rent March", "3/25/08 | Old tenant rent", "Total: | 2,300.50 | 550.00"},
         {"Office supplies"},
         {}},
        {"cashbook: nothing in the range",
         "cashbook",
         [](Answers& a) { a.from = a.to = QDate(2008, 3, 2); },
         {},
         {},
         "There are no cashbook entries for the period indicated!"},
        {"income by building: one total over the buildings",
         "income-by-building",
         march(),
         {"Income By Building Report", "From 3/1/08 To 3/31/08", "Building | Elm Court",
          "Address: | 1 Elm St", "Date | Description | Income | Category | Apartment",
          "3/1/08 | Rent March | 1000 | Rent | 1A", "3/10/08 | Rent Pine | 800 | Rent | 3A",
          "3/25/08 | Old tenant rent | 500.5 | Rent | 2A", "Total; | 2,300.50"},
         {"Plumbing fix", "Rent Feb"},
         {}},
        {"income by one building",
         "income-by-building",
         both(march(), buildingsOf({12})),
         {"Building | Pine Hall", "3/10/08 | Rent Pine | 800 | Rent | 3A", "Total; | 800.00"},
         {"Rent March"},
         {}},
        {"expense by building",
         "expense-by-building",
         march(),
         {"Expenses By Building Report", "Date | Description | Expense | Category | Apartment",
          "3/5/08 | Plumbing fix | 250 | Repairs | 1A", "3/20/08 | Paint | 300 | Repairs | 3A",
          "Total; | 550.00"},
         {"Office supplies", "Rent March"},
         {}},
        {"income by tenant: the entries of the tenant's unit",
         "income-by-tenant",
         both(march(), [](Answers& a) { a.tenant = 502; }),
         {"Income By Tenant Report", "Tenant: | Jones, Bob", "Address: | Oak Row, 2A",
          "3/25/08 | Old tenant rent | 500.5 | Rent", "Total: | 500.50"},
         {"Rent March"},
         {}},
        {"income by a tenant without a unit",
         "income-by-tenant",
         both(march(), [](Answers& a) { a.tenant = 504; }),
         {},
         {},
         "There were no cashbook entries the selected Tenant over the period indicated!"},
        {"expense by tenant",
         "expense-by-tenant",
         both(march(), [](Answers& a) { a.tenant = 501; }),
         {"Expenses By Tenant Report", "Tenant: | Smith, Ann",
          "Date | Description | Expense | Category", "3/5/08 | Plumbing fix | 250 | Repairs",
          "Total: | 250.00"},
         {"Rent March"},
         {}},
        {"expense by vendor",
         "expense-by-vendor",
         both(march(), [](Answers& a) { a.vendor = 1; }),
         {"Expenses by Vendor", "Vendor: | Ace Plumbing | Type: | Plumbing",
          "Date | Description | Expense | Category | Address",
          "3/5/08 | Plumbing fix | 250.00 | Repairs | 1 Elm St, 1A", "Total: | 250.00"},
         {"Office supplies", "Paint"},
         {}},
        {"expense by vendor: none",
         "expense-by-vendor",
         both(march(),
              [](Answers& a) {
                  // Vendor 2's only March expense, entry 6, is on unit 120 in building 12, so
                  // limiting to building 10 leaves nothing and the vendor message is expected.
                  a.vendor = 2;
                  a.buildings = ReportConditions::buildingCondition({10});
              }),
         {},
         {},
         "There were no cashbook entries for the selected Vendor over the period indicated!"},

        // Vendors and equipment.
        {"vendors",
         "vendors",
         none,
         {"VENDORS", "Name | Contact | Telephone | Address | City | Vendor Type",
          "Ace Plumbing | Al | 555-3001 | 7 Pipe St | Springfield | Plumbing",
          "Bright Paint | Bea | 555-3002 | 8 Brush Rd | Salem | Painting"},
         {},
         {}},
        {"equipment of a unit",
         "equipment",
         [](Answers& a) { a.unit = 100; },
         {"EQUIPMENTS", "Description | Serial # | Model # | Brand | Suite # | Building",
          "Fridge | SN-1 | F-1 | Cool | 1A | Elm Court",
          "Stove | SN-2 | S-2 | Hot | 1A | Elm Court"},
         {},
         {}},
        {"equipment of a unit without any",
         "equipment",
         [](Answers& a) { a.unit = 101; },
         {},
         {},
         "No equipments available for the selected apartment!"},

        // Leases: current agreements only.
        {"lease expiry dates",
         "lease-expiry",
         none,
         {"Lease Expiry Dates Report", "Building | Apartment | Lease Start | Lease End",
          "Elm Court | 1A | 6/1/07 | 12/14/08", "Elm Court | 1C | 12/21/06 | 12/20/07",
          "Oak Row | 2B | 7/1/08 | 6/30/09", "Pine Hall | 3A | 1/1/08 | 12/15/08"},
         {"12/1/08"},
         {}},
        {"expired leases: yesterday's, not today's",
         "expired-leases",
         none,
         {"Expired Leases Report", "Elm Court | 1A | 6/1/07 | 12/14/08",
          "Elm Court | 1C | 12/21/06 | 12/20/07"},
         {"12/15/08 |", "12/1/08", "6/30/09"},
         {}},
        {"expired leases of a building without any",
         "expired-leases",
         buildingsOf({11}),
         {},
         {},
         "There are no expired leases!"},
        {"expiring this month: this December only",
         "expiring-this-month",
         none,
         {"Expiring Leases this Month", "Elm Court | 1A | 6/1/07 | 12/14/08",
          "Pine Hall | 3A | 1/1/08 | 12/15/08"},
         {"12/20/07", "12/1/08"},
         {}},
        {"expiring this month: none",
         "expiring-this-month",
         [](Answers& a) { a.today = QDate(2009, 1, 10); },
         {},
         {},
         "No lease is expiring this month!"},

        // Maintenance: never a work order without a vendor.
        {"maintenance of a unit",
         "maintenance-by-apartment",
         [](Answers& a) { a.unit = 100; },
         {"Maintenance Log", "Building: | Elm Court", "Apt/Suite #: | 1A",
          "Date | Description | Type | Status | Vendor | Priority",
          "5/1/08 | Leaky tap | PLUMBING | OPEN | Ace Plumbing | HIGH"},
         {"Broken window"},
         {}},
        {"maintenance of a unit whose only order has no vendor",
         "maintenance-by-apartment",
         [](Answers& a) { a.unit = 101; },
         {},
         {},
         "There is no record which matches your criteria"},
        {"maintenance by building",
         "maintenance-by-building",
         [](Answers& a) { a.status = "ALL "; },
         {"Maintenance Log", "Building: | Elm Court",
          "5/1/08 | Leaky tap | PLUMBING | OPEN | Ace Plumbing | HIGH",
          "4/1/08 | Check boiler | HEATING | RESOLVED | Ace Plumbing | NORMAL",
          "6/1/08 | Repaint hall | PAINTING | OPEN | Bright Paint | LOW"},
         {"Apt/Suite #:", "Broken window"},
         {}},
        {"maintenance by building and status",
         "maintenance-by-building",
         [](Answers& a) { a.status = "OPEN"; },
         {"5/1/08 | Leaky tap | PLUMBING | OPEN | Ace Plumbing | HIGH",
          "6/1/08 | Repaint hall | PAINTING | OPEN | Bright Paint | LOW"},
         {"Check boiler"},
         {}},
        {"maintenance by vendor",
         "maintenance-by-vendor",
         [](Answers& a) { a.vendor = 1; },
         {"Vendor: | Ace Plumbing", "Date | Description | Type | Status | Address | Priority",
          "5/1/08 | Leaky tap | PLUMBING | OPEN | 1 Elm St, 1A | HIGH",
          "4/1/08 | Check boiler | HEATING | RESOLVED | 2 Oak Ave, 2A | NORMAL"},
         {"Repaint hall", "Apt/Suite #:", "Building:"},
         {}},
        {"maintenance by vendor: none of that status",
         "maintenance-by-vendor",
         [](Answers& a) {
             // Vendor 2's only work order, number 3, is OPEN, so the POSTPONED status leaves none
             // and the shared no-record message is expected.
             a.vendor = 2;
             a.status = "POSTPONED";
         },
         {},
         {},
         "There is no record which matches your criteria"},
    };
}

// The date the clock is fixed on; the portfolio's charges and lease ends are placed just before,
// on and after it.
const QString Today = QStringLiteral("2008-12-15");

// Returns an empty string on success. Otherwise it returns a message for QVERIFY2: either the
// first expected line not found in order, followed by the whole preview, or the first absent text
// found, with the line holding it. Absent texts are matched as substrings of any line, not as
// whole lines.
QString check(const QStringList& lines, const QStringList& expected, const QStringList& absent)
{
    QString missing;
    if (!inOrder(lines, expected, &missing))
        return QStringLiteral("missing \"") + missing + QStringLiteral("\" in:\n") +
               lines.join(QLatin1Char('\n'));
    for (const QString& text : absent)
        for (const QString& line : lines)
            if (line.contains(text))
                return text + QStringLiteral(" printed: ") + line;
    return QString();
}

// Opens the child window of a command.
QWidget* openScreen(TMain& main, const QString& key)
{
    // Returns null when no subwindow is found for the key, and every caller verifies the result
    // before using it.
    main.command(key)->trigger();
    QMdiSubWindow* w = main.openChildWindow(key);
    return w ? w->widget() : nullptr;
}

// Searches a list window's search group as the user does.
void search(QWidget* window, const QString& field, const QString& criteria)
{
    auto* fields = child<QComboBox>(window, "fieldBox");
    QVERIFY(fields);
    // The field is picked by its visible text, so a row's field must equal a fieldBox entry
    // exactly or the QVERIFY2 below names it.
    const int at = fields->findText(field);
    QVERIFY2(at >= 0, qPrintable(field));
    fields->setCurrentIndex(at);
    type(window, "criteriaEdit", criteria);
    click(window, "searchButton");
}

// Confirms a list picker with these rows chosen.
DialogScript::Step choose(const QList<int>& rows)
{
    // Rows are positions in choiceList, not record ids, so the meaning of 0 or 2 depends on the
    // picker's order.
    return [rows](QDialog* d) {
        auto* list = child<QListWidget>(d, "choiceList");
        // Clearing first drops any row already selected, so only the given rows are chosen when OK
        // is clicked.
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
        click(d, "okButton");
    };
}

} // namespace

class TestMenuReports : public QObject
{
    Q_OBJECT
private slots:
    // One portfolio and one main window for every case: the reports only read.
    void initTestCase()
    {
        // The clock is fixed before the fixture is built and started, and the portfolio is loaded
        // through prepare before start, so the main window opens on the filled data.
        Clock::setFixed(QDate::fromString(Today, Qt::ISODate));
        m_fixture = std::make_unique<ShellFixture>(false);
        m_fixture->prepare(portfolio);
        m_fixture->start();
    }
    void cleanupTestCase()
    {
        // Releases the shared fixture first and then the fixed clock, the reverse of initTestCase.
        m_fixture.reset();
        Clock::reset();
    }
    void init()
    {
        // The clock is fixed again before every test, and messages and seen dialogs are cleared so
        // each test compares only what it caused.
        Clock::setFixed(QDate::fromString(Today, Qt::ISODate));
        m_fixture->messages.clear();
        m_fixture->dialogs.seen.clear();
    }
    void cleanup()
    {
        // Deleting every subwindow closes whatever a test opened, so the next test's openScreen
        // finds no leftover window.
        for (QMdiSubWindow* w : m_fixture->main->mdiArea()->subWindowList())
            delete w;
        // The fixture's dialog script must report done after every test.
        QVERIFY(m_fixture->dialogs.done());
    }

    void everyReport_data()
    {
        // Rows carry only an index into cases(), because a Case holds a std::function that a QTest
        // data column cannot hold.
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).tag) << i;
    }
    void everyReport()
    {
        QFETCH(int, index);
        // cases() is rebuilt on each run and the row's Case copied out by index.
        const Case c = cases().at(index);
        ShellFixture& f = *m_fixture;
        ReportRecorder reports;
        const MenuReports::Definition* report = MenuReports::find(QLatin1String(c.report));
        QVERIFY(report);
        Answers a;
        // Set before c.answer runs, so a case can still override it.
        a.startDate = QDate(2008, 3, 1);
        c.answer(a);
        // run returns whether a preview was shown; the message branch below expects false.
        const bool shown = MenuReports::run(*report, f.state.db, a);

        if (!c.message.isEmpty()) {
            QVERIFY(!shown);
            QVERIFY(reports.shown.isEmpty());
            QCOMPARE(f.messages.texts(), QStringList{c.message});
            // plainMessage chooses how the no-data message looks: no icon with the longer caption,
            // or a warning icon with the short one.
            const bool plain = report->plainMessage;
            QCOMPARE(f.messages.shown.first().icon, plain ? Message::NoIcon : Message::Warning);
            QCOMPARE(f.messages.shown.first().caption,
                     plain ? QStringLiteral("Marbleway Keystead  2008")
                           : QStringLiteral("Marbleway"));
            return;
        }
        // A shown report must come with no message at all, and exactly one preview with the
        // definition's caption must reach the recorder.
        QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join('\n')));
        QVERIFY(shown);
        QCOMPARE(reports.shown.size(), 1);
        QCOMPARE(reports.shown.first().caption, report->caption);
        // The recorder's last preview is split into lines, and check() matches them against the
        // case.
        const QString problem = check(reports.last().lines(), c.lines, c.absent);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Each list window's Print previews its list: the window's search and order where the
    // window's rules say so, every row where they do not.
    void listPrints_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field"); // empty: no search
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        // With no search the owners print lists every owner with its buildings beneath it.
        QTest::newRow("owners, no search: every owner by code")
            << "owners"
            << ""
            << ""
            << QStringList{"OWNERS", "OWN-A", "Elm Court", "Oak Row", "OWN-B", "Pine Hall", "OWN-C"}
            << QStringList{};
        // The prefix "Bo" on Name keeps only owner 2, with its building 12.
        QTest::newRow("owners whose name begins with the criteria, by name")
            << "owners"
            << "Name"
            << "Bo" << QStringList{"OWN-B", "Pine Hall"} << QStringList{"OWN-A", "OWN-C"};
        // The window finds "bo" in any letter case; the report's prefix match does not.
        QTest::newRow("owners: the report's match keeps the letter case")
            << "owners"
            << "Name"
            << "bo" << QStringList{"OWNERS"} << QStringList{"OWN-A", "OWN-B", "OWN-C"};
        // The criteria begin like owner 1's address but carry quotes, and no owner's address
        // begins with the whole text, so only the heading may print.
        QTest::newRow("owners: a quote in the criteria is a letter")
            << "owners"
            << "Address"
            << "5 Main' or ''='" << QStringList{"OWNERS"} << QStringList{"OWN-A", "OWN-B", "OWN-C"};
        QTest::newRow("owners: the owner's city, not the building's")
            << "owners"
            << "City"
            << "Sal" << QStringList{"OWN-B"} << QStringList{"OWN-A"};
        // Lowercase "oak" still finds building 11 here, so the kept letter case of the owners case
        // above is a rule of the owners print alone.
        QTest::newRow("buildings searched")
            << "buildings"
            << "Description"
            << "oak"
            << QStringList{"BUILDINGS", "Oak Row | 2 Oak Ave | Riverton | IL | 555-1100 | 2"}
            << QStringList{"Elm Court", "Pine Hall"};
        QTest::newRow("vendors searched")
            << "vendors"
            << "Name"
            << "bright" << QStringList{"VENDORS", "Bright Paint | Bea | 555-3002"}
            << QStringList{"Ace Plumbing"};
        // The search on ID T4 narrows the window, but the print still lists all five tenants.
        QTest::newRow("tenants: every tenant, whatever the search")
            << "tenants"
            << "ID"
            << "T4" << QStringList{"TENANTS", "1 | T1 | Smith, Ann", "4 | T4 | Moss, Dee", "5 | T5"}
            << QStringList{};
        // "rent" matches "Rent Feb", "Rent March", "Rent Pine" and "Old tenant rent". This print
        // also lists February's entry 5, shows the building description in the address and has no
        // total line.
        QTest::newRow("cashbook searched, in date order, entries without a unit too")
            << "cashbook"
            << "Description"
            << "rent"
            << QStringList{"CASHBOOK ENTRIES",
                           "2/20/08 | Rent Feb | 1,000.00 | Rent | Elm Court, 1A",
                           "3/1/08 | Rent March",
                           "3/10/08 | Rent Pine | 800.00 | Rent | Pine Hall, 3A",
                           "3/25/08 | Old tenant rent"}
            << QStringList{"Plumbing", "Total"};
        // Without a search every entry prints, entry 4 with no unit among them.
        QTest::newRow("cashbook, no search")
            << "cashbook"
            << ""
            << "" << QStringList{"3/5/08 | Plumbing fix", "3/12/08 | Office supplies | 40.00"}
            << QStringList{};
        // Both equipment rows are on unit 100, and "fri" keeps the fridge and drops the stove.
        QTest::newRow("equipment of the selected unit, searched")
            << "equipment"
            << "Description"
            << "fri" << QStringList{"EQUIPMENTS", "Fridge | SN-1 | F-1 | Cool | 1A | Elm Court"}
            << QStringList{"Stove"};
    }
    void listPrints()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, criteria);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        ShellFixture& f = *m_fixture;
        QWidget* w = openScreen(*f.main, window);
        QVERIFY(w);
        // An empty field skips the search, so the print covers what the window shows on opening.
        if (!field.isEmpty())
            search(w, field, criteria);
        // Created after opening and searching, just before Print, so only the print's preview is
        // counted.
        ReportRecorder reports;
        auto* print = child<QPushButton>(w, "printButton");
        QVERIFY(print && print->isEnabled());
        print->click();
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(reports.shown.size(), 1);
        // Print from a list window must preview rather than print directly.
        QCOMPARE(reports.shown.first().mode, ReportSink::Mode::Preview);
        const QString problem = check(reports.last().lines(), lines, absent);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The units window prints its building's units; the maintenance log prints the unit's
    // work orders that name a vendor, or says there is none.
    void unitsAndMaintenancePrints()
    {
        ShellFixture& f = *m_fixture;
        // qobject_cast yields null if the window is not a TFApart or was not opened, so the
        // QVERIFY below covers both.
        auto* units = qobject_cast<TFApart*>(openScreen(*f.main, QStringLiteral("apartments")));
        QVERIFY(units);
        // Building 10 has units 1A, 1B and 1C, so the units print must total 3 and leave out
        // building 11's units.
        QVERIFY(units->selectBuilding(10));
        ReportRecorder reports;
        click(units, "printButton");
        QCOMPARE(reports.shown.size(), 1);
        QString problem = check(
            reports.last().lines(),
            {"Building | Elm Court", "1A | Ann Smith", "1B | vacant", "1C | vacant", "Total: | 3"},
            {"Oak Row", "2A"});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Unit 100 has work order 1 with vendor 1 and order 2 without one; unit 101 has no work
        // order, so its print gives the NoMaintenanceLog message instead of a preview.
        for (const int apid : {100, 101}) {
            QVERIFY(units->selectUnit(apid));
            // Each log form is printed and then rejected, so the click on maintenanceButton can
            // return before the next unit.
            f.dialogs.then([](QDialog* d) {
                click(d, "printButton");
                d->reject();
            });
            click(units, "maintenanceButton");
        }
        QCOMPARE(f.dialogs.seen, (QStringList{"TFLogForm", "TFLogForm"}));
        // Two previews: the units list and unit 100's log; unit 101 adds only the message.
        QCOMPARE(reports.shown.size(), 2);
        problem = check(reports.last().lines(),
                        {"Maintenance Log", "Building: | Elm Court", "Apt/Suite #: | 1A",
                         "5/1/08 | Leaky tap | PLUMBING | OPEN | Ace Plumbing | HIGH"},
                        {"Broken window"});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The empty-log message is plain, without an icon.
        QCOMPARE(f.messages.texts(), QStringList{ListReports::NoMaintenanceLog});
        QCOMPARE(f.messages.shown.first().icon, Message::NoIcon);
    }

    // Every report of the menu is live and asks its questions; Cancel ends a report silently.
    void menuCommands()
    {
        ShellFixture& f = *m_fixture;
        TMain& main = *f.main;
        // The command of every MenuReports definition must be enabled in the main window.
        for (const MenuReports::Definition& d : MenuReports::all())
            QVERIFY2(main.command(d.command)->isEnabled(), qPrintable(d.command));
        // latePaymentsRentals is checked by name as well as by the loop over the definitions.
        QVERIFY(main.command(QStringLiteral("latePaymentsRentals"))->isEnabled());

        ReportRecorder reports;
        // The range dialog takes a custom range from its two date fields before OK.
        const auto march = [](QDialog* d) {
            click(d, "customButton");
            child<DateField>(d, "fromDate")->setDate(QDate(2008, 3, 1));
            child<DateField>(d, "toDate")->setDate(QDate(2008, 3, 31));
            click(d, "okButton");
        };
        // Scripts are used in the order the dialogs open: range, owners picker, buildings picker,
        // as the seen check below confirms.
        f.dialogs.then(march);
        f.dialogs.then(choose({0}));    // owners: All
        f.dialogs.then(choose({0, 2})); // Elm Court and Pine Hall
        main.command(QStringLiteral("rptIncomeByBuilding"))->trigger();
        QCOMPARE(f.dialogs.seen, (QStringList{"TFRange", "TFSelStat", "TFSelStat"}));
        QCOMPARE(reports.shown.size(), 1);
        // Choosing buildings 10 and 12 keeps entry 1 (1,000) and entry 3 (800), for a total of
        // 1,800.00; entry 7 on unit 110 in building 11 drops out.
        const QString problem =
            check(reports.last().lines(),
                  {"Income By Building Report", "From 3/1/08 To 3/31/08", "3/1/08 | Rent March",
                   "3/10/08 | Rent Pine", "Total; | 1,800.00"},
                  {"Old tenant rent"});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Cancelled at the buildings: nothing shown, nothing said.
        f.dialogs.then(march);
        f.dialogs.then(choose({0}));
        f.dialogs.then([](QDialog* d) { click(d, "cancelButton"); });
        // Cancel in the third dialog must end the cashbook report, so the preview count stays at 1
        // from the report above and no message appears.
        main.command(QStringLiteral("rptCashbook"))->trigger();
        QCOMPARE(reports.shown.size(), 1);
        QCOMPARE(f.messages.texts(), QStringList());
    }

    // The start-up warnings' keys: Ctrl+L opens the late payment list and Ctrl+E the
    // expired leases, also while a child window's text box has the keyboard.
    void warningKeys()
    {
        ShellFixture& f = *m_fixture;
        TMain& main = *f.main;
        // Key shortcuts reach only a shown, active window, hence the waits for exposure and
        // activation.
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget* vendors = openScreen(main, QStringLiteral("vendors"));
        auto* criteria = child<QLineEdit>(vendors, "criteriaEdit");
        // The main window is activated and the vendors' criteria box then takes the focus, so the
        // key is sent while a child's text box has the keyboard.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        criteria->setFocus();
        ReportRecorder reports;

        f.dialogs.then([](QDialog* d) { click(d, "okButton"); }); // due before today
        // Ctrl+L, with the due date dialog accepted as it opens, must produce the late payment
        // preview.
        QTest::keyClick(criteria, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(f.dialogs.seen, QStringList{"TFDueDate"});
        QCOMPARE(reports.shown.size(), 1);
        QVERIFY(reports.last().find(QStringLiteral("Late Payment Report")));

        // Activation and focus are set again before the second key, as before the first.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        criteria->setFocus();
        // All owners, then buildings 0, 1 and 2 of the picker, before the expired leases preview.
        f.dialogs.then(choose({0}));
        f.dialogs.then(choose({0, 1, 2}));
        QTest::keyClick(criteria, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(reports.shown.size(), 2);
        QVERIFY(reports.last().find(QStringLiteral("Expired Leases Report")));
        // The shortcut must not leave an "e" in the focused text box.
        QVERIFY(criteria->text().isEmpty());
        main.hide();
    }

    // keystead-admin writes every report it lists, as PDF and as CSV.
    void commandLine()
    {
        TestDb t;
        portfolio(t.db());
        // The test's connection is closed before runAdmin opens the same database path.
        t.db().Disconnect();
        QString listed;
        // --list prints one report name per line, and the count must equal the catalogue's
        // entries.
        QCOMPARE(runAdmin({QStringLiteral("report"), QStringLiteral("--list")}, &listed), 0);
        const QStringList names = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(names.size(), ReportCatalogue::entries().size());
        QVERIFY(names.contains(QStringLiteral("income-by-building")));
        // One value for each option a catalogue entry may ask for; values.value gives an empty
        // QString for an option missing from the map.
        const QHash<QString, QString> values = {
            {"--from", "2008-03-01"},  {"--to", "2008-03-31"},   {"--owner", "1"},
            {"--building", "10"},      {"--tenant", "501"},      {"--vendor", "1"},
            {"--unit", "100"},         {"--status", "open"},     {"--trans", "20"},
            {"--today", "2008-12-15"}, {"--as-of", "2008-12-15"}};
        QTemporaryDir dir;
        for (const QString& name : names) {
            const ReportCatalogue::Entry* entry = ReportCatalogue::find(name);
            QVERIFY2(entry, qPrintable(name));
            // Each run gets the report name and the database path, then only the options its
            // catalogue entry lists.
            QStringList args{QStringLiteral("report"), name, t.path()};
            // --year stands in for --from and --to.
            for (const QString& option : entry->options)
                if (option != QLatin1String("--year"))
                    args << option << values.value(option);
            // Each report is written once as pdf and once as csv into the temporary directory;
            // only exit code 0 and a non-empty file are checked.
            for (const char* type : {"pdf", "csv"}) {
                const QString file = dir.filePath(name + QLatin1Char('.') + QLatin1String(type));
                QString out, err;
                const int code =
                    runAdmin(args + QStringList{QStringLiteral("--out"), file}, &out, &err);
                QVERIFY2(code == 0, qPrintable(args.join(' ') + '\n' + err));
                QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
            }
        }

        // One heading row and one row per line; dates and amounts as any spreadsheet reads
        // them, a text with a comma quoted.
        QFile csv(dir.filePath(QStringLiteral("cashbook.csv")));
        // The expected rows are entries 1 and 2 of unit 100, as March and building 10 from the
        // values map leave them. Dates are ISO, amounts have two decimals without grouping, an
        // empty amount is an empty field, the comma address is quoted and lines end in CRLF.
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()),
                 QStringLiteral("Date,Description,Income,Expense,Category,Address\r\n"
                                "2008-03-01,Rent March,1000.00,,Rent,\"1 Elm St, 1A\"\r\n"
                                "2008-03-05,Plumbing fix,,250.00,Repairs,\"1 Elm St, 1A\"\r\n"));
        // Nothing to print: the file is written and says why it is empty.
        QString out;
        // Building 12's only unit, 3A, is let, so vacant-apartments still exits 0 and prints the
        // no-data message on standard output.
        QCOMPARE(runAdmin({QStringLiteral("report"), QStringLiteral("vacant-apartments"), t.path(),
                           QStringLiteral("--building"), QStringLiteral("12"),
                           QStringLiteral("--out"), dir.filePath(QStringLiteral("v.csv"))},
                          &out),
                 0);
        QVERIFY2(out.contains(QStringLiteral("There are no vacant apartments in building!")),
                 qPrintable(out));
    }

private:
    // Shared by every slot except commandLine; built in initTestCase and released in
    // cleanupTestCase.
    std::unique_ptr<ShellFixture> m_fixture;
};

QTEST_MAIN(TestMenuReports)
#include "tst_menureports.moc"
