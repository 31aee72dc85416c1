// Saves a picture of the units window for the user guide: run under Xvfb with the xcb platform,
// e.g. xvfb-run -a -s "-screen 0 1280x800x24" build/tests/shot_units docs/
#include "data/Clock.h"
#include "data/Database.h"
#include "ledger/RentalAgreements.h"
#include "records/Agreements.h"
#include "records/ui/TFApart.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

namespace {

// Seeds the database that the fixture prepares. It adds two owners, four buildings, four tenants
// and five units, all in building 1. Units 1, 3 and 4 have tenants. Units 2 and 5 have tid -1 and
// no tenant. Every unit starts with agreeid -1, and the loop below gives the let units their
// agreements.
void addSample(Database& db)
{
    // Rows carry explicit keys, so the last statement moves gen_apartments_id to 10. Later
    // generated unit ids then land past the inserted ids 1 to 5.
    for (
        const char* sql : {
            "insert into owners (oid, code, name) values (1, 'HARBOR', 'Harbor Holdings')",
            "insert into owners (oid, code, name) values (2, 'ELMWOOD', 'Elmwood Estates')",
            "insert into buildings (buildid, oid, description, address, city, provstate) values "
            "(1, 1, 'Lakeview Apartments', '400 Shore Drive', 'Madison', 'WI')",
            "insert into buildings (buildid, oid, description) values (2, 1, 'Harbor Lofts')",
            "insert into buildings (buildid, oid, description) values (3, 2, 'Elm Street Duplex')",
            "insert into buildings (buildid, oid, description) values (4, 2, 'Cedar Row')",
            "insert into tenants (tid, id, firstname, lastname) values (1, 'T1', 'Laura', "
            "'Bennett')",
            "insert into tenants (tid, id, firstname, lastname) values (2, 'T2', 'Marcus', "
            "'Ortega')",
            "insert into tenants (tid, id, company) values (3, 'T3', 'Northwind Design LLC')",
            "insert into tenants (tid, id, firstname, lastname) values (4, 'T4', 'Priya', 'Raman')",
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, squarefootage, "
            "bedrooms, bathrooms, floor) values (1, 1, '101', 1, -1, 1150, 'Renting', 780, 2, 1, "
            "1)",
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, squarefootage, "
            "bedrooms, bathrooms, floor) values (2, 1, '102', -1, -1, 990, 'Normal', 640, 1, 1, 1)",
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, squarefootage, "
            "bedrooms, bathrooms, floor) values (3, 1, '201', 2, -1, 1275, 'Renting', 910, 2, 2, "
            "2)",
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, squarefootage, "
            "bedrooms, bathrooms, floor) values (4, 1, '202', 3, -1, 1400, 'Leasing', 1020, 3, 2, "
            "2)",
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, squarefootage, "
            "bedrooms, bathrooms, floor) values (5, 1, '301', -1, -1, 1050, 'Renovated', 700, 1, "
            "1, 3)",
            "set generator gen_apartments_id to 10",
        })
        db.exec(QLatin1String(sql));
    // The date comes from Clock, so the leases follow whatever day Clock reports rather than fixed
    // dates.
    const QDate today = Clock::today();
    for (int apId : {1, 3, 4}) {
        NewAgreement a;
        a.apId = apId;
        // The cents match each unit's rent column: 115000 is 1150 for unit 1, 127500 is 1275 for
        // unit 3, and 140000 is 1400 for unit 4.
        a.rent = Money::fromCents(apId == 1 ? 115000 : apId == 3 ? 127500 : 140000);
        // This uses the same value as the freq of the parking charge added below.
        a.recurs = 3;
        // The lease starts on the first day of the month two months back. For example, on 15 Dec
        // 2026, addMonths(-2) gives 15 Oct, and addDays(-14) gives 1 Oct 2026.
        a.leaseStart = today.addMonths(-2).addDays(1 - today.day());
        // One year less a day: a start of 1 Oct 2026 ends on 30 Sep 2027.
        a.leaseEnd = a.leaseStart.addYears(1).addDays(-1);
        a.firstPayment = a.firstDue = a.moveIn = a.leaseStart;
        a.moveOut = a.leaseEnd;
        RentalAgreements::create(db, a);
    }
    // Adds a 45 parking charge to unit 1, copying the dates from unit 1's existing recur rows. It
    // must run after the loop, because those rows come from RentalAgreements::create. The
    // statement inserts one parking row for each recur row that unit 1 has.
    db.exec(QStringLiteral("insert into recur (recid, apid, tid, type, amount, freq, startdate, "
                           "enddate, nextdate, completed) select gen_id(gen_recur_id, 1), 1, 1, "
                           "'Parking', 45, 3, startdate, enddate, nextdate, 0 from recur where "
                           "apid = 1"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The output directory is the first argument, or the current directory when none is given.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    ShellFixture f(false);
    // Data goes in before start() so the main window opens on it.
    f.prepare(addSample);
    TMain& main = f.start();
    // The window fills the screen's available area, so the picture takes the size of the Xvfb
    // screen.
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    main.command(QStringLiteral("apartments"))->trigger();
    auto* units =
        qobject_cast<TFApart*>(main.openChildWindow(QStringLiteral("apartments"))->widget());
    // Unit 1 is selected because it has a tenant, an agreement and the extra parking charge.
    units->selectUnit(1);
    // The 400 ms delay lets the event loop show and paint the windows before grab() captures the
    // main window.
    QTimer::singleShot(400, [&] {
        main.grab().save(dir + QStringLiteral("/units-window.png"));
        // Quitting ends app.exec(), whose result becomes the exit code.
        app.quit();
    });
    return app.exec();
}
