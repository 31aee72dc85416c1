// keystead-bench FIXTURES_DIR [--runs N] [--size large|huge] [--only
// startup|charges|screens|shared|posting|report|reports|payment|maintenance|cashbook|history|
// overview|backup|statements|desks]
//   Measures every figure on the generated portfolios in FIXTURES_DIR (small.fdb, large.fdb),
//   prints one line per figure and the same as JSON. With --size huge every part is measured
//   on huge.fdb too, and each figure there is set beside the large one with their ratio.
// keystead-bench windows DATA.FDB
//   Opens every window and replaces an agreement; prints the peak memory (child process).
// keystead-bench payment DATA.FDB
//   Collects rent once from a tenant with the whole history; prints the times and peak memory.
// keystead-bench cashbook DATA.FDB
//   The Cashbook window: opening it, searching, going to the last row, storing entries; prints
//   the times and the peak memory.
// keystead-bench history DATA.FDB
//   The payment history of the tenant with the most payments; prints the time to shown.
// keystead-bench overview DATA.FDB
//   The overview: opened from its command, then the owner and the building with the most units
//   chosen and every owner again; prints the times.
// keystead-bench startup DATA.FDB on|off
//   One start-up, as the program does it, ending at the idle main window; prints its peak
//   memory. Run as a child process so the figure covers the whole launch.
// keystead-bench catalogue DATA.FDB NAME FROM TO OUT.pdf
//   Writes one report of the Reports menu (every building chosen) over FROM to TO into a PDF;
//   prints the time, the lines, the pages and the peak memory (child process).
// keystead-bench tenants-preview DATA.FDB
//   The tenants list from the menu to its preview with every page laid out; prints the time.
// keystead-bench report DATA.FDB LINES OUT.pdf [generated]
//   Lays out a grouped report of LINES cashbook lines into a PDF; prints the time, the pages
//   and its peak memory. A child process too, so the memory is the report's own. With
//   "generated" the lines are made up as they are read instead of coming from the database,
//   which shows the engine's and the PDF writer's own memory apart from the database cache.
#include "ServerLoad.h"
#include "app/Program.h"
#include "cashbook/ui/TCashForm.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dataset.h"
#include "data/EngineServices.h"
#include "data/NewDatabase.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlText.h"
#include "ledger/OwnerAccount.h"
#include "ledger/Posting.h"
#include "ledger/RecurringCharges.h"
#include "ledger/RentalAgreements.h"
#include "ledger/StatementReports.h"
#include "ledger/TenantStatement.h"
#include "ledger/ui/TChargeForm.h"
#include "ledger/ui/TTHForm.h"
#include "overview/ui/TOverview.h"
#include "records/Agreements.h"
#include "records/Equipment.h"
#include "records/ui/Pickers.h"
#include "records/ui/TEquipForm.h"
#include "records/ui/TFApart.h"
#include "reports/Letterhead.h"
#include "reports/MenuReports.h"
#include "reports/PdfCanvas.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "reports/RowSource.h"
#include "reports/ui/ReportPreview.h"
#include "shell/AppState.h"
#include "shell/Backup.h"
#include "shell/Messages.h"
#include "shell/Restore.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/SearchGroup.h"
#include "shell/ui/TMain.h"
#include "tools/PortfolioGenerator.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The day the fixtures are generated for; posting catch-up runs a year later.
const QDate FixtureToday(2026, 12, 1);

// Standard output shared by every function here. Each child mode prints "name value" lines through
// it and flushes before returning, because the parent reads the output only after the child has
// exited.
QTextStream out(stdout);

// A measured value with its unit and budget. It is built by brace initialisation in member order
// (name, value, unit, budget, lowerIsBetter), so reordering these members changes every figure
// below.
struct Figure
{
    QString name;
    double value = 0;
    QString unit;
    // A budget of 0 is printed as info rather than pass or fail.
    double budget = 0;
    bool lowerIsBetter = true;
    // Lower-is-better figures pass at or under the budget, and rates pass at or over it. 40 ms
    // against 50 passes; 0.9 against a rate budget of 0.95 fails.
    bool pass() const { return lowerIsBetter ? value <= budget : value >= budget; }

    // A figure measured on the huge portfolio: the same figure on large, and the ratio of the
    // two, divided by the portfolios' size ratio for a figure whose output grows with the
    // portfolio (perSize above 1).
    bool paired = false;
    // The same figure's value on large, set by pairWithLarge.
    double onLarge = 0;
    // Either 1 or the portfolios' size ratio, as pairWithLarge decides from the figure's name.
    double perSize = 1;
    // A pair whose large value is 0, as when every large run failed, has no ratio and is never
    // judged.
    bool hasRatio() const { return paired && onLarge > 0; }
    // Huge 300 ms against large 100 ms gives 3, which fails. With perSize 4, for a figure that
    // grows with the portfolio, the same numbers give 0.75, which passes.
    double ratio() const { return hasRatio() ? value / onLarge / perSize : 0; }
    // Cost growing with history: more than twice the time or memory, or, for a rate, less
    // than half.
    bool ratioPass() const
    {
        // A figure with no ratio passes here, so runAll's count of failed ratios never includes
        // it.
        return !hasRatio() || (lowerIsBetter ? ratio() <= 2 : ratio() >= 0.5);
    }
};

// Median of a sorted copy. An even count averages the middle pair, so {1, 3, 5, 9} gives 4. An
// empty vector, as when every run failed, gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The processor time the process has used, its database engine's threads included: on a
// machine busy with other work the wall-clock figures grow, this one hardly.
qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds become milliseconds, and the two microsecond parts are added before a single
    // division. 600000 µs user plus 700000 µs system adds 1300 ms.
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Peak resident memory in kB, from the Linux VmHWM line: "VmHWM:   183204 kB" gives 183204.
// Returns 0 when the file cannot be read or the line is absent.
qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Answers every message without a dialog: Ok where the message offers it, otherwise Yes, so every
// confirmation goes ahead.
class QuietMessages : public MessageSink
{
public:
    int show(const Message& m) override
    {
        // The buttons are a bit set, so Ok is returned whenever it is among those offered.
        return (m.buttons & Message::Ok) ? Message::Ok : Message::Yes;
    }
};

// A started program on a copy's folder, user control off, messages answered quietly.
struct Started
{
    // Given to QSettings as the user-scope path, so the settings this run writes stay in a
    // temporary folder. It is declared first, so it outlives the window.
    QTemporaryDir settings;
    QuietMessages messages;
    AppState state;
    std::unique_ptr<TMain> window;

    // The order matters. The settings path and defaults come before the window reads them; the
    // quiet sink and the fixed clock come before anything can ask or take a date; the data folder
    // is set before the window is built. Returns false when the first showing fails, and the
    // callers then measure nothing.
    bool start(const QString& folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        Settings off;
        off.PasswordChecking = false;
        Settings::writeDefault(off);
        Messages::install(&messages);
        // Dates are taken as the fixture day, so due and open charges look as they did when the
        // fixture was made.
        Clock::setFixed(FixtureToday);
        state.DataFolder = folder + QLatin1Char('/');
        window = std::make_unique<TMain>(state);
        composeProgram(*window);
        window->setAutoStart(false);
        window->resize(1280, 800);
        window->show();
        if (!window->firstShowing())
            return false;
        QCoreApplication::processEvents();
        return true;
    }
    // The window is destroyed first, while the quiet sink is still installed. Only then is the
    // sink removed.
    ~Started()
    {
        window.reset();
        Messages::install(nullptr);
    }
};

// Converts nanoseconds to milliseconds and keeps the fraction, which QElapsedTimer::elapsed would
// drop.
double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The building with the most units, and that building's units that have an agreement.
QList<int> unitsWithAgreements(Database& db, int* building)
{
    *building =
        db.scalar(QStringLiteral(
                      "select first 1 bid from apartments group by bid order by count(*) desc"))
            .toInt();
    // Only units with both an agreement and a tenant (AGREEID and TID above 0), in APID order. The
    // callers then remove and recreate an agreement on the first of them.
    QList<int> units;
    QSqlQuery q =
        db.select(QStringLiteral("select apid from apartments where bid = %1 and agreeid > 0 "
                                 "and tid > 0 order by apid")
                      .arg(*building));
    while (nextRow(q))
        units << q.value(0).toInt();
    return units;
}

// With the fixed day 2026-12-01, the lease starts 2026-10-22 and ends 2027-12-01. The first due
// date, first payment and move-in all fall on the start, and move-out on the end.
NewAgreement agreementFor(int apId)
{
    NewAgreement a;
    a.apId = apId;
    a.rent = Money::fromCents(95000);
    a.recurs = 3;
    a.leaseStart = FixtureToday.addDays(-40);
    a.leaseEnd = FixtureToday.addYears(1);
    a.firstDue = a.leaseStart;
    a.firstPayment = a.leaseStart;
    a.moveIn = a.leaseStart;
    a.moveOut = a.leaseEnd;
    return a;
}

// The units window on the building with the most units, that unit current in the shared table.
TFApart* unitsWindowOn(TMain& window, AppState& state, int building, int apId)
{
    // Opens the units window from its command and makes APID current in the shared Apartments
    // table. Returns null when the window is not found or the building cannot be selected. Events
    // run after each step, so the window's follow-up work is done before the caller times
    // anything.
    window.command(QStringLiteral("apartments"))->trigger();
    QCoreApplication::processEvents();
    auto* units = window.findChild<TFApart*>();
    if (!units || !units->selectBuilding(building))
        return nullptr;
    QCoreApplication::processEvents();
    state.tables().Apartments->locate(QStringLiteral("APID"), apId);
    QCoreApplication::processEvents();
    return units;
}

// What the units window does around an agreement or a recurring charge, timed with the
// shared tables' refreshes that follow it.
struct UnitWork
{
    // Held by reference: the work runs on the started program's database and on its shared tables.
    AppState& state;
    int apId;

    // Times the removal together with the refresh of the three tables that show agreements and the
    // events that follow.
    double removeAgreement()
    {
        SharedTables& t = state.tables();
        QElapsedTimer timer;
        timer.start();
        Agreements::remove(state.db, apId);
        for (Dataset* d : {t.Apartments, t.Recurs, t.Agreements})
            d->refresh();
        QCoreApplication::processEvents();
        return msSince(timer);
    }
    // Works like removal, but Charges is refreshed as well, so the time includes reading the
    // charge table again.
    double createAgreement()
    {
        SharedTables& t = state.tables();
        QElapsedTimer timer;
        timer.start();
        RentalAgreements::create(state.db, agreementFor(apId));
        for (Dataset* d : {t.Apartments, t.Recurs, t.Charges, t.Agreements})
            d->refresh();
        QCoreApplication::processEvents();
        return msSince(timer);
    }
    // The values are set before the timer starts, so only the insert, the refreshes and the events
    // count.
    double addRecurringCharge()
    {
        SharedTables& t = state.tables();
        RecurringCharges::Values v;
        v.type = QStringLiteral("Parking");
        v.amount = Money::fromCents(4000);
        v.freq = 3;
        v.startDate = FixtureToday;
        v.endDate = FixtureToday.addYears(1);
        QElapsedTimer timer;
        timer.start();
        // The tenant is read from the current Apartments row, so that row must be the unit APID.
        // measureSharedTables locates it before each run.
        const int tId = t.Apartments->asInt(QStringLiteral("TID"));
        const RecurringCharges::Added added = RecurringCharges::add(state.db, apId, tId, v);
        t.Recurs->refresh();
        // Makes the new recurring charge the current row.
        t.Recurs->locate(QStringLiteral("RECID"), added.recId);
        t.Charges->refresh();
        QCoreApplication::processEvents();
        return msSince(timer);
    }
};

// The child process: every window that exists opened, and an agreement replaced; prints the
// peak memory.
int runWindows(const QString& file)
{
    // Runs as a child so the peak memory is this process's alone. Exits 1 when the start fails or
    // no unit with an agreement is found, and the parent reports that.
    Started p;
    if (!p.start(QFileInfo(file).absolutePath()))
        return 1;
    // Only commands that exist and are enabled are triggered. Events run after each one, so every
    // window is built before the next is opened.
    for (const char* key :
         {"owners", "buildings", "apartments", "tenants", "equipment", "vendors", "cashbook"}) {
        QAction* a = p.window->command(QLatin1String(key));
        if (a && a->isEnabled())
            a->trigger();
        QCoreApplication::processEvents();
    }
    int building = 0;
    const QList<int> units = unitsWithAgreements(p.state.db, &building);
    if (units.isEmpty() || !unitsWindowOn(*p.window, p.state, building, units.first()))
        return 1;
    UnitWork work{p.state, units.first()};
    work.removeAgreement();
    work.createAgreement();
    out << "peak-rss-kb " << peakRssKb() << '\n';
    out.flush();
    return 0;
}

// The child process: one start-up on a copy's folder, then the idle window.
int runStartup(const QString& file, bool userControl)
{
    // The timer starts at entry, so startup-ms leaves out the process launch. measureStartup keeps
    // its own timer from outside and reads only peak-rss-kb from this output.
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Settings s;
    s.PasswordChecking = userControl;
    Settings::writeDefault(s);
    QuietMessages messages;
    Messages::install(&messages);
    // Every dialog shown through Dialogs gets ADMIN typed into its userIdEdit field and is
    // accepted. This lets a start with user control on finish without a person.
    Dialogs::setHandler([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("userIdEdit"))->setText(QStringLiteral("ADMIN"));
        d->accept();
    });
    Clock::setFixed(FixtureToday);
    AppState state;
    state.DataFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    // Unlike Started, this also names the database file within the folder.
    state.DatabaseFile = QFileInfo(file).fileName();
    TMain window(state);
    composeProgram(window);
    window.setAutoStart(false);
    window.show();
    if (!window.firstShowing())
        return 1;
    QCoreApplication::processEvents();
    out << "startup-ms " << sinceLaunch.elapsed() << "\npeak-rss-kb " << peakRssKb() << '\n';
    out.flush();
    return 0;
}

// Writes FIXTURE's bytes over COPY where they differ, and cuts or extends COPY to its length:
// a measurement changes a few megabytes of a file of gigabytes (the huge portfolio's is 3 GB),
// so bringing a used copy back costs two reads and those writes instead of a whole copy.
bool restoreCopy(const QString& fixture, const QString& copy)
{
    // Reads both files in 1 MiB blocks and writes only the blocks that differ. A 3 GB copy with 5
    // MB changed costs two full reads and about six block writes. A copy shorter than the fixture
    // reads back short, so that block is written and the file grows.
    QFile from(fixture), to(copy);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::ReadWrite))
        return false;
    const qint64 block = 1 << 20;
    for (qint64 at = 0; at < from.size(); at += block) {
        const QByteArray want = from.read(block);
        // An empty read before the end means the fixture could not be read. Returning false sends
        // the caller to a full copy.
        if (want.isEmpty())
            return false;
        if (!to.seek(at))
            return false;
        if (to.read(want.size()) == want)
            continue;
        if (!to.seek(at) || to.write(want) != want.size())
            return false;
    }
    // Cuts back a copy that had grown past the fixture's length.
    return to.resize(from.size());
}

// A copy of FIXTURE as DATA.FDB in DIR. When DIR already holds one made from the same fixture
// (a measurement run again), that one is brought back to the fixture's bytes.
QString copyFixture(const QString& fixture, QTemporaryDir& dir)
{
    // Remembers, for each copy path, the fixture it was made from, across every call in this
    // process.
    static QHash<QString, QString> madeFrom;
    const QString copy = dir.filePath(QStringLiteral("DATA.FDB"));
    // Makes an existing copy writable before restoreCopy opens it read-write. On a missing file
    // this does nothing.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // Makes a full copy when the path is new, was made from another fixture, has gone, or could
    // not be restored in place.
    if (madeFrom.value(copy) != fixture || !QFile::exists(copy) || !restoreCopy(fixture, copy)) {
        QFile::remove(copy);
        QFile::copy(fixture, copy);
    }
    madeFrom.insert(copy, fixture);
    // Set again after a fresh copy, so the copy is writable whatever mode it started with.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Launch to idle window, measured from outside the child so the launch itself counts.
void measureStartup(const QString& program, const QString& fixture, const QString& size,
                    bool userControl, int runs, QList<Figure>& figures)
{
    // Each run gets the copy restored to the fixture's bytes, so every start-up sees the same
    // file.
    QTemporaryDir dir;
    std::vector<double> times, rss;
    for (int i = 0; i < runs; ++i) {
        const QString copy = copyFixture(fixture, dir);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child show its window without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        child.start(program, {QStringLiteral("startup"), copy,
                              userControl ? QStringLiteral("on") : QStringLiteral("off")});
        child.waitForFinished(600000);
        // Measured from process start to process exit, so the child's shutdown after printing
        // counts too. The wait gives up after ten minutes.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
        // A failed run is reported and left out. The median covers only the runs that succeeded,
        // and is 0 if none did.
        if (child.exitCode() != 0) {
            out << "startup run failed: " << text << '\n';
            continue;
        }
        times.push_back(ms);
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("peak-rss-kb ")))
                rss.push_back(line.mid(12).toDouble() / 1024.0);
    }
    const QString mode =
        userControl ? QStringLiteral("user control on") : QStringLiteral("user control off");
    figures.append({QStringLiteral("start-up to idle window, %1, %2").arg(size, mode),
                    median(times), QStringLiteral("ms"), 150});
    // No memory figure is taken on the small fixture, nor for a start with user control off.
    if (size != QLatin1String("small") && userControl)
        figures.append({QStringLiteral("peak memory after start-up, %1").arg(size), median(rss),
                        QStringLiteral("MB"), 300});
}

// Posting catch-up after twelve missed months, against the raw insert rate of the same rows.
void measurePosting(const QString& fixture, int runs, QList<Figure>& figures)
{
    QTemporaryDir dir;
    std::vector<double> ratios, postRates, rawRates;
    for (int i = 0; i < runs; ++i) {
        const QString copy = copyFixture(fixture, dir);
        Database db(QStringLiteral("bench-posting"));
        if (!db.Connect(copy))
            return;
        // Moves today a year past the fixture day, so a year of recurring charges falls due. The
        // clock stays there after this function returns.
        Clock::setFixed(FixtureToday.addMonths(12));
        Posting posting(db);
        QElapsedTimer timer;
        timer.start();
        const PostingReport report = posting.PostDueCharges(0);
        const double postSeconds = double(timer.nsecsElapsed()) / 1e9;
        const int written = report.chargesWritten;

        // The same rows again, as plain prepared inserts in one transaction.
        struct Row
        {
            QVariant tid, apid, type, fordate, amt, late, perday;
        };
        std::vector<Row> rows;
        {
            // The charges dated after the fixture day stand for those the catch-up wrote. Their
            // values are kept so they can be inserted again.
            QSqlQuery q =
                db.select(QStringLiteral("select tid, apid, type, fordate, amt, latefeeflat, "
                                         "perday from charges where fordate > '") +
                          FixtureToday.toString(Qt::ISODate) + QStringLiteral("'"));
            while (nextRow(q))
                rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                                q.value(5), q.value(6)});
        }
        // The posted copy is closed first. copyFixture then brings the same path in the same
        // folder back to the fixture's bytes for the raw run.
        db.Disconnect();
        // Into a fresh copy, so both runs start from the same file and a cold cache.
        const QString rawCopy = copyFixture(fixture, dir);
        if (!db.Connect(rawCopy))
            return;
        // Reserves as many keys as there are rows from the charges generator. With the generator
        // at 50000 and 12000 rows, it returns 62000, and the keys run from 50001 to 62000.
        const int firstKey =
            db.scalar(QStringLiteral("select gen_id(gen_charges_id, %1) from rdb$database")
                          .arg(rows.size()))
                .toInt() -
            int(rows.size()) + 1;
        timer.restart();
        {
            Transaction t(db);
            QSqlQuery insert =
                db.prepare(QStringLiteral("insert into charges (CHID, TID, APID, TYPE, FORDATE, "
                                          "AMT, ORIGAMOUNT, LATEFEEFLAT, "
                                          "PERDAY, APPLIED, PAID, LFD, MEMO) values (?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, 0, 0, 0, '')"));
            int key = firstKey;
            for (const Row& r : rows) {
                insert.bindValue(0, key++);
                insert.bindValue(1, r.tid);
                insert.bindValue(2, r.apid);
                insert.bindValue(3, r.type);
                insert.bindValue(4, r.fordate);
                insert.bindValue(5, Money::fromVariant(r.amt).toSql());
                insert.bindValue(6, Money::fromVariant(r.amt).toSql());
                insert.bindValue(7, Money::fromVariant(r.late).toSql());
                insert.bindValue(8, Money::fromVariant(r.perday).toSql());
                db.execPrepared(insert);
            }
            t.commit();
        }
        const double rawSeconds = double(timer.nsecsElapsed()) / 1e9;
        db.Disconnect();
        // A run that posted nothing or read no rows adds no rates. The ratio compares the two
        // rates: 3000 charges/s posted against 4000 rows/s raw gives 0.75, under the 0.95 budget.
        if (written == 0 || rows.empty())
            continue;
        postRates.push_back(written / postSeconds);
        rawRates.push_back(double(rows.size()) / rawSeconds);
        ratios.push_back((written / postSeconds) / (double(rows.size()) / rawSeconds));
        out << "  posting run " << i + 1 << ": " << written << " charges in " << postSeconds
            << " s; raw inserts " << rows.size() << " in " << rawSeconds << " s\n";
        out.flush();
    }
    // Both rates have budget 0 and print as info. Only their ratio is judged, and there higher is
    // better.
    figures.append({QStringLiteral("posting catch-up, twelve months, large"), median(postRates),
                    QStringLiteral("charges/s"), 0, false});
    figures.append({QStringLiteral("raw insert rate, same rows"), median(rawRates),
                    QStringLiteral("rows/s"), 0, false});
    figures.append({QStringLiteral("posting rate / raw insert rate"), median(ratios),
                    QStringLiteral("ratio"), 0.95, false});
}

// keystead-admin post-due stopped by SIGTERM in the middle of the twelve months' catch-up:
// from the signal to the end of the program, the posted rows committed. The program is held
// at its 100th recurring charge until the signal has come (KEYSTEAD_STOP_WAIT_AT).
void measurePostingStop(const QString& fixture, int runs, QList<Figure>& figures)
{
    QTemporaryDir dir;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const QString copy = copyFixture(fixture, dir);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sets KEYSTEAD_STOP_WAIT_AT for the child; the bench then waits for its stderr line
        // reporting the hold.
        env.insert(QStringLiteral("KEYSTEAD_STOP_WAIT_AT"), QStringLiteral("100"));
        child.setProcessEnvironment(env);
        child.setReadChannel(QProcess::StandardError);
        child.start(QStringLiteral(KEYSTEAD_ADMIN),
                    {QStringLiteral("post-due"), copy, QStringLiteral("--today"),
                     FixtureToday.addMonths(12).toString(Qt::ISODate)});
        bool held = false;
        // Reads stderr line by line, up to ten minutes per wait, until the holding line appears. A
        // child that ends first leaves HELD false.
        while (!held && child.waitForReadyRead(600000))
            while (!held && child.canReadLine())
                held = child.readLine().startsWith("waiting for a stop signal");
        // Without the hold there is nothing to time. The child is killed and no figure is added,
        // even for runs already timed.
        if (!held) {
            out << "post-due never reached its 100th recurring charge\n";
            child.kill();
            child.waitForFinished();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(child.processId()), SIGTERM);
        child.waitForFinished(600000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The stop counts only as a normal exit with code 128 + SIGTERM, which is 143 on Linux.
        // Anything else is reported and the run is left out.
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 128 + SIGTERM) {
            out << "post-due did not stop as asked: " << child.readAllStandardError() << '\n';
            continue;
        }
        times.push_back(ms);
    }
    figures.append({QStringLiteral("post-due stopped by SIGTERM, signal to exit, large"),
                    median(times), QStringLiteral("ms"), 2000});
}

// A new database as keystead-admin create writes it (scripts/run makes one on the first
// start), and a copy of it: every test of the suite starts from such a copy, so the suite's
// time goes with this figure.
void measureNewDatabase(int runs, QList<Figure>& figures)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("new.fdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.fdb"));
    std::vector<double> creates, copies;
    for (int i = 0; i < runs; ++i) {
        // Both files are removed each run, so creating and copying start from nothing. Any failure
        // ends the function without figures.
        QFile::remove(made);
        QFile::remove(copy);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!NewDatabase::create(made, &error)) {
            out << "new database failed: " << error << '\n';
            return;
        }
        // Creation time only. The copy below is timed separately, as the figure each test's
        // fixture costs.
        creates.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        if (!QFile::copy(made, copy)) {
            out << "copying the new database failed\n";
            return;
        }
        copies.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    figures.append(
        {QStringLiteral("new database, created"), median(creates), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("new database, copied (each test's fixture)"), median(copies),
                    QStringLiteral("ms"), 250});
}

// The open charges of one tenant (AMT > 0 and TID = ?), for every tenant who has some. A
// fixture generated before the indexes existed is upgraded first, as its first start would.
void measureOpenCharges(const QString& fixture, QList<Figure>& figures)
{
    // The copy is upgraded with the timer running. The upgrade time becomes a figure only when
    // some step actually ran.
    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    Database db(QStringLiteral("bench-open-charges"));
    if (!db.Connect(copy))
        return;
    QElapsedTimer timer;
    timer.start();
    const UpgradeResult upgrade = UpgradeSchema(db);
    if (!upgrade.ok) {
        out << "  upgrade failed: " << upgrade.error << '\n';
        return;
    }
    if (!upgrade.stepsRun.isEmpty())
        figures.append({QStringLiteral("schema upgrade of an older fixture, large (once)"),
                        double(timer.elapsed()), QStringLiteral("ms"), 0});
    std::vector<int> tenants;
    {
        // Every tenant with a positive amount on some charge. Each is queried in turn through one
        // prepared statement.
        QSqlQuery q = db.select(QStringLiteral("select distinct tid from charges where amt > 0"));
        while (nextRow(q))
            tenants.push_back(q.value(0).toInt());
    }
    QSqlQuery open = db.prepare(QStringLiteral("select * from charges where AMT > 0 and TID = ?"));
    std::vector<double> times;
    for (int tid : tenants) {
        timer.restart();
        open.bindValue(0, tid);
        db.execPrepared(open);
        // Draining the rows puts fetching into the time, not just execution. The time is kept in
        // microseconds (nanoseconds / 1000).
        while (nextRow(open)) {
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    figures.append({QStringLiteral("open charges of one tenant, large"), median(times),
                    QStringLiteral("µs"), 5000});
}

// Interactive figures on a started program: picker keystrokes and opening record windows.
void measureScreens(const QString& fixture, int runs, QList<Figure>& figures)
{
    // Sets up the started program inline rather than through Started, on the copy's folder. The
    // window and the sink live until the end of this function.
    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Settings off;
    off.PasswordChecking = false;
    Settings::writeDefault(off);
    QuietMessages messages;
    Messages::install(&messages);
    Clock::setFixed(FixtureToday);
    AppState state;
    state.DataFolder = dir.path() + QLatin1Char('/');
    TMain window(state);
    composeProgram(window);
    window.setAutoStart(false);
    window.resize(1280, 800);
    window.show();
    if (!window.firstShowing())
        return;
    QCoreApplication::processEvents();

    // Search as you type: each keystroke re-queries and refills the list.
    std::vector<double> keystrokes;
    for (int run = 0; run < runs; ++run) {
        TSelTen picker(state.db, &window);
        picker.show();
        QCoreApplication::processEvents();
        // Types "smith" one letter at a time, then deletes back to empty: five lengths up and five
        // down, so ten timed keystrokes per run.
        const QString typed = QStringLiteral("smith");
        for (int i = 1; i <= typed.size(); ++i) {
            QElapsedTimer t;
            t.start();
            picker.searchEdit()->setText(typed.left(i));
            QCoreApplication::processEvents();
            keystrokes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = typed.size() - 1; i >= 0; --i) {
            QElapsedTimer t;
            t.start();
            picker.searchEdit()->setText(typed.left(i));
            QCoreApplication::processEvents();
            keystrokes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        picker.close();
    }
    figures.append({QStringLiteral("tenant picker, one keystroke to the new list, large"),
                    median(keystrokes), QStringLiteral("ms"), 8});

    // Opening a record window from its command, until it has painted.
    auto openWindow = [&](const QString& key, const std::function<void()>& after) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            window.command(QStringLiteral("closeAll"))->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            window.command(key)->trigger();
            QCoreApplication::processEvents();
            if (after)
                after();
            QCoreApplication::processEvents();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        return median(times);
    };
    // A disabled command gives no figure at all rather than a zero.
    if (window.command(QStringLiteral("tenants"))->isEnabled())
        figures.append({QStringLiteral("opening the tenants window, large"),
                        openWindow(QStringLiteral("tenants"), {}), QStringLiteral("ms"), 50});
    // The highest building id, chosen after the window opens, as a user's first click would.
    const int buildingToSelect =
        state.db.scalar(QStringLiteral("select max(buildid) from buildings")).toInt();
    if (window.command(QStringLiteral("apartments"))->isEnabled())
        figures.append({QStringLiteral("opening the units window and selecting a building, large"),
                        openWindow(QStringLiteral("apartments"),
                                   [&] {
                                       // A building in the tree, as the user's first click.
                                       auto* units = window.findChild<TFApart*>();
                                       if (units)
                                           units->selectBuilding(buildingToSelect);
                                   }),
                        QStringLiteral("ms"), 50});
    // Closes the windows and removes the quiet sink before the window and state go out of scope.
    window.command(QStringLiteral("closeAll"))->trigger();
    Messages::install(nullptr);
}

// Cashbook lines by building and unit, with a category look-up per line and sums and counts
// at every level: the shape of the money reports, at a size no real report reaches.
std::unique_ptr<Report> benchReport(Database& db, int lines)
{
    // The query takes the first LINES cashbook lines in ACCID order, with their unit, building and
    // building name. LOOKUPS adds a category name per line, read by CATID, which the detail band
    // shows as Category.NAME.
    auto r = std::make_unique<Report>(QStringLiteral("Cashbook by building"));
    r->db = &db;
    r->query = QStringLiteral(
                   "select first %1 c.accid, c.tdate, c.description, c.income, c.expense, c.catid, "
                   "c.apid, a.bid, a.suite, b.description as building from cashbook c "
                   "join apartments a on a.apid = c.apid join buildings b on b.buildid = a.bid "
                   "order by c.accid")
                   .arg(lines);
    r->lookups.push_back({QStringLiteral("Category"),
                          QStringLiteral("select name from categories where catid = :catid"),
                          QStringLiteral("CATID")});
    const ReportFont bold{9, true};
    r->title.height = 24;
    r->title.label(QStringLiteral("CASHBOOK BY BUILDING"), {0, 0, Report::BodyWidth, 18},
                   ReportAlign::Center, {14, true});
    r->columnHeader.height = 14;
    r->columnHeader.label(QStringLiteral("Date"), {30, 0, 60, 12}, ReportAlign::Left, bold);
    r->columnHeader.label(QStringLiteral("Description"), {95, 0, 170, 12}, ReportAlign::Left, bold);
    r->columnHeader.label(QStringLiteral("Category"), {270, 0, 80, 12}, ReportAlign::Left, bold);
    r->columnHeader.label(QStringLiteral("Income"), {355, 0, 80, 12}, ReportAlign::Right, bold);
    r->columnHeader.label(QStringLiteral("Expense"), {440, 0, 80, 12}, ReportAlign::Right, bold);
    ReportGroup building;
    building.column = QStringLiteral("BID");
    building.header.height = 16;
    building.header.label(QStringLiteral("Building:"), {0, 2, 60, 12}, ReportAlign::Left, bold);
    building.header.field(QStringLiteral("BUILDING"), {60, 2, 300, 12}, ReportMask::Plain,
                          ReportAlign::Left, bold);
    building.footer.height = 16;
    building.footer.label(QStringLiteral("Building total:"), {95, 0, 170, 12});
    building.footer.count({270, 0, 80, 12});
    building.footer.sum(QStringLiteral("INCOME"), {355, 0, 80, 12});
    building.footer.sum(QStringLiteral("EXPENSE"), {440, 0, 80, 12});
    ReportGroup unit;
    unit.column = QStringLiteral("APID");
    unit.header.height = 14;
    unit.header.label(QStringLiteral("Unit"), {10, 0, 40, 12});
    unit.header.field(QStringLiteral("SUITE"), {60, 0, 100, 12});
    unit.footer.height = 14;
    unit.footer.label(QStringLiteral("Unit total:"), {95, 0, 170, 12});
    unit.footer.count({270, 0, 80, 12});
    unit.footer.sum(QStringLiteral("INCOME"), {355, 0, 80, 12}, ReportMask::MoneyWide);
    unit.footer.sum(QStringLiteral("EXPENSE"), {440, 0, 80, 12}, ReportMask::MoneyWide);
    // Building is the outer group and unit the inner one, in the order listed.
    r->groups = {building, unit};
    r->detail.height = 12;
    r->detail.count({0, 0, 26, 11}, ReportAlign::Right);
    r->detail.field(QStringLiteral("TDATE"), {30, 0, 60, 11});
    r->detail.field(QStringLiteral("DESCRIPTION"), {95, 0, 170, 11});
    r->detail.field(QStringLiteral("Category.NAME"), {270, 0, 80, 11});
    r->detail.field(QStringLiteral("INCOME"), {355, 0, 80, 11}, ReportMask::Money,
                    ReportAlign::Right);
    r->detail.field(QStringLiteral("EXPENSE"), {440, 0, 80, 11}, ReportMask::Money,
                    ReportAlign::Right);
    r->summary.height = 18;
    r->summary.label(QStringLiteral("Total:"), {95, 4, 170, 12}, ReportAlign::Left, bold);
    r->summary.count({270, 4, 80, 12});
    r->summary.sum(QStringLiteral("INCOME"), {355, 4, 80, 12});
    r->summary.sum(QStringLiteral("EXPENSE"), {440, 4, 80, 12});
    r->addPageFooter();
    return r;
}

// Lines like the query's, made up one at a time: 12 per unit, 12 units per building.
class GeneratedRows : public RowSource
{
public:
    explicit GeneratedRows(int lines) : m_lines(lines) {}
    QStringList columns() const override
    {
        return {QStringLiteral("ACCID"),   QStringLiteral("TDATE"),   QStringLiteral("DESCRIPTION"),
                QStringLiteral("INCOME"),  QStringLiteral("EXPENSE"), QStringLiteral("CATID"),
                QStringLiteral("APID"),    QStringLiteral("BID"),     QStringLiteral("SUITE"),
                QStringLiteral("BUILDING")};
    }
    // Row i belongs to unit i / 12 and building i / 144, and its month is i mod 12 counted from
    // January 2016. Row 157 is ACCID 158, February 2016, unit 13, building 1, suite 2A, CATID 2.
    // Values are given in the order of columns().
    bool next(QVariantList& v) override
    {
        // Returns false once LINES rows have been given, which ends the report.
        if (m_at >= m_lines)
            return false;
        const int i = m_at++;
        const int unit = i / 12;
        const QDate date = QDate(2016, 1, 1).addMonths(i % 12);
        v = {i + 1,
             date,
             QStringLiteral("Rent %1 %2").arg(unit).arg(date.toString(QStringLiteral("MMM yyyy"))),
             QStringLiteral("1940.00"),
             QStringLiteral("0.00"),
             1 + i % 3,
             unit,
             unit / 12,
             QString::number(unit % 12 + 1) + QLatin1Char('A'),
             QStringLiteral("Market Towers %1").arg(unit / 12)};
        return true;
    }

private:
    // The number of rows to produce.
    int m_lines;
    // The number of rows already given, which is also the index of the next one.
    int m_at = 0;
};

// The child process: one report into a PDF.
int runReport(const QString& file, int lines, const QString& pdf, bool generated)
{
    // Runs as a child so that peak-rss-kb is this report's alone. The database is opened even when
    // the rows are generated.
    Database db(QStringLiteral("bench-report"));
    QString error;
    if (!db.Connect(file, &error)) {
        out << "cannot open " << file << ": " << error << '\n';
        return 1;
    }
    QElapsedTimer timer;
    // The timer covers building the report, laying it out and finishing the PDF, but not
    // connecting.
    timer.start();
    int pages = 0;
    try {
        auto report = benchReport(db, lines);
        if (generated)
            report->rowsFactory = [lines] { return std::make_unique<GeneratedRows>(lines); };
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly)) {
            out << "cannot write " << pdf << '\n';
            return 1;
        }
        PdfCanvas canvas(file, report->caption);
        pages = ReportEngine::render(*report, canvas);
        canvas.finish();
    } catch (const DbError& e) {
        out << "report failed: " << e.message() << '\n';
        return 1;
    }
    out << "report-ms " << timer.elapsed() << "\npages " << pages << "\npeak-rss-kb " << peakRssKb()
        << '\n';
    out.flush();
    return 0;
}

// Runs this program's report mode in an offscreen child and turns each output line containing a
// space into a key and value: "pages 812" gives pages = 812. Returns an empty hash when the child
// failed.
QHash<QString, double> reportChild(const QString& program, const QString& copy, int lines,
                                   const QString& pdf, bool generated = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QStringList args{QStringLiteral("report"), copy, QString::number(lines), pdf};
    if (generated)
        args << QStringLiteral("generated");
    child.start(program, args);
    child.waitForFinished(600000);
    QHash<QString, double> values;
    const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (child.exitCode() != 0) {
        out << "report run failed: " << text << '\n';
        return values;
    }
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char(' ')))
            values.insert(line.section(QLatin1Char(' '), 0, 0),
                          line.section(QLatin1Char(' '), 1).toDouble());
    return values;
}

// A report of 100,000 lines in groups to PDF, and whether memory grows with the pages.
void measureReport(const QString& program, const QString& fixture, int runs, QList<Figure>& figures)
{
    // One copy serves every child, and each child writes the same PDF path, so the file left
    // behind is the last child's.
    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    std::vector<double> times, rss, growth, ownGrowth;
    // One child's peak in kB, or 0 when the key is absent.
    const auto kb = [](const QHash<QString, double>& run) {
        return run.value(QStringLiteral("peak-rss-kb"));
    };
    for (int i = 0; i < runs; ++i) {
        // Four children per run: the query at 10,000 and at 100,000 lines, then generated rows at
        // the same two sizes. A run is kept only if all four succeed.
        const QHash<QString, double> small = reportChild(program, copy, 10000, pdf);
        const QHash<QString, double> big = reportChild(program, copy, 100000, pdf);
        const QHash<QString, double> smallMade = reportChild(program, copy, 10000, pdf, true);
        const QHash<QString, double> bigMade = reportChild(program, copy, 100000, pdf, true);
        if (small.isEmpty() || big.isEmpty() || smallMade.isEmpty() || bigMade.isEmpty())
            continue;
        times.push_back(big.value(QStringLiteral("report-ms")));
        rss.push_back(kb(big) / 1024.0);
        // Growth is the difference of the peaks: 180 MB at 100,000 lines against 150 MB at 10,000
        // gives 30 MB. The generated-row pair leaves out whatever the database holds.
        growth.push_back((kb(big) - kb(small)) / 1024.0);
        ownGrowth.push_back((kb(bigMade) - kb(smallMade)) / 1024.0);
        out << "  report run " << i + 1 << ": 100,000 lines, " << big.value(QStringLiteral("pages"))
            << " pages in " << big.value(QStringLiteral("report-ms")) << " ms, "
            << QFileInfo(pdf).size() / 1024 << " KB of PDF; 10,000 lines, "
            << small.value(QStringLiteral("pages")) << " pages\n";
        out.flush();
    }
    figures.append({QStringLiteral("report, 100,000 lines in groups to PDF, large"), median(times),
                    QStringLiteral("ms"), 10000});
    figures.append(
        {QStringLiteral("peak memory, that report"), median(rss), QStringLiteral("MB"), 300});
    // The database's page cache fills as more rows are read (up to its set size); the
    // engine and the PDF writer hold nothing per page.
    figures.append({QStringLiteral("memory growth, 10,000 to 100,000 lines, with database"),
                    median(growth), QStringLiteral("MB"), 0});
    figures.append({QStringLiteral("memory growth, 10,000 to 100,000 lines, engine and PDF"),
                    median(ownGrowth), QStringLiteral("MB"), 4});
}

// ---- the reports of the Reports menu ------------------------------------------------------

// The child process: one report of the menu, every building chosen as the building question
// offers them, into a PDF.
int runCatalogueReport(const QString& file, const QString& name, const QDate& from, const QDate& to,
                       const QString& pdf)
{
    Database db(QStringLiteral("bench-catalogue"));
    QString error;
    if (!db.Connect(file, &error)) {
        out << "cannot open " << file << ": " << error << '\n';
        return 1;
    }
    // An unknown report name ends the child with 1.
    const MenuReports::Definition* definition = MenuReports::find(name);
    if (!definition) {
        out << "no report " << name << '\n';
        return 1;
    }
    // The day the reports that count from today take it to be.
    Clock::setFixed(FixtureToday);
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    int lines = 0;
    try {
        MenuReports::Answers answers;
        answers.from = from;
        answers.to = to;
        // Only a report that asks for buildings gets them, and it gets every building the question
        // would list.
        if (definition->asks(MenuReports::Question::Buildings)) {
            QList<int> all;
            for (const ReportConditions::Choice& b :
                 ReportConditions::buildings(db, ReportConditions::None))
                all << b.id;
            answers.buildings = ReportConditions::buildingCondition(all);
        }
        std::unique_ptr<Report> report = MenuReports::prepared(*definition, db, answers);
        // Counts the lines as they are laid out.
        report->detail.items.back().expression =
            [&lines, column = report->detail.items.back().column,
             inner = report->detail.items.back().expression](const ReportRow& row) -> QVariant {
            ++lines;
            return inner ? inner(row) : row.value(column);
        };
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly)) {
            out << "cannot write " << pdf << '\n';
            return 1;
        }
        PdfCanvas canvas(file, report->caption);
        pages = ReportEngine::render(*report, canvas);
        canvas.finish();
    } catch (const DbError& e) {
        out << "report failed: " << e.message() << '\n';
        return 1;
    }
    // cpu-ms is the process's whole processor time since launch, start-up and connecting included,
    // not the report's alone.
    out << "report-ms " << timer.elapsed() << "\ncpu-ms " << cpuMs() << "\nlines " << lines
        << "\npages " << pages << "\npeak-rss-kb " << peakRssKb() << '\n';
    out.flush();
    return 0;
}

// The child process: the tenants list from the menu until its preview has laid out every page.
int runTenantsPreview(const QString& file)
{
    Database db(QStringLiteral("bench-preview"));
    QString error;
    if (!db.Connect(file, &error)) {
        out << "cannot open " << file << ": " << error << '\n';
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    try {
        // Prepares the tenants report with no answers, for a high-resolution Letter printer set to
        // the full page.
        std::unique_ptr<Report> report =
            MenuReports::prepared(*MenuReports::find(QStringLiteral("tenants")), db, {});
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setFullPage(true);
        TReportPreview preview(*report, &printer);
        preview.show();
        QCoreApplication::processEvents();
        // After one pass of events the preview's page count is read, and the child exits 1 when it
        // is 0.
        pages = preview.findChild<QPrintPreviewWidget*>()->pageCount();
    } catch (const DbError& e) {
        out << "report failed: " << e.message() << '\n';
        return 1;
    }
    out << "preview-ms " << timer.elapsed() << "\ncpu-ms " << cpuMs() << "\npages " << pages
        << "\npeak-rss-kb " << peakRssKb() << '\n';
    out.flush();
    return pages > 0 ? 0 : 1;
}

// Parses output the same way as reportChild, for any child mode. A failure is reported under the
// mode's name and gives an empty hash.
QHash<QString, double> childValues(const QString& program, const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(program, args);
    child.waitForFinished(600000);
    QHash<QString, double> values;
    const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (child.exitCode() != 0) {
        out << args.first() << " run failed: " << text << '\n';
        return values;
    }
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char(' ')))
            values.insert(line.section(QLatin1Char(' '), 0, 0),
                          line.section(QLatin1Char(' '), 1).toDouble());
    return values;
}

// The cashbook report over the last whole year and over every year, income by building over
// every year, and the tenants list to its preview. On a portfolio whose year holds far more
// than 60,000 lines the periods are narrowed to about 60,000 and 600,000 lines, so that every
// portfolio measures the same amount of output.
void measureCatalogue(const QString& program, const QString& fixture, int runs,
                      QList<Figure>& figures)
{
    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    const QString pdf = dir.filePath(QStringLiteral("catalogue.pdf"));
    QDate first, last;
    qint64 yearLines = 0, allLines = 0;
    QDate yearFrom, yearTo;
    {
        Database db(QStringLiteral("bench-catalogue-range"));
        QString error;
        if (!db.Connect(copy, &error)) {
            out << "cannot open " << copy << ": " << error << '\n';
            return;
        }
        QSqlQuery q =
            db.select(QStringLiteral("select min(tdate), max(tdate), count(*) from cashbook"));
        if (nextRow(q)) {
            first = q.value(0).toDate();
            last = q.value(1).toDate();
            allLines = q.value(2).toLongLong();
        }
        // The last whole year is the one before the last entry's year. A last entry in 2026 gives
        // 2025-01-01 to 2025-12-31.
        yearFrom = QDate(last.year() - 1, 1, 1);
        yearTo = QDate(last.year() - 1, 12, 31);
        QSqlQuery y = db.prepare(
            QStringLiteral("select count(*) from cashbook where tdate >= ? and tdate <= ?"));
        y.bindValue(0, yearFrom);
        y.bindValue(1, yearTo);
        db.execPrepared(y);
        if (nextRow(y))
            yearLines = y.value(0).toLongLong();
    }
    // The period ending with the last whole year that holds about so many lines.
    const auto ending = [&](double lines) {
        // Steps back from the end of that year by as many days as hold LINES at that year's rate.
        // 60,000 of 180,000 lines is 365 / 3, rounded to 122 days, giving 2025-09-01 to
        // 2025-12-31. The max keeps a year with no lines from dividing by zero.
        return yearTo.addDays(1 - qRound(365.0 * lines / std::max<qint64>(1, yearLines)));
    };
    // The whole year is kept up to 90,000 lines and the whole book up to 900,000. Beyond that, the
    // periods shrink to about 60,000 and 600,000 lines, and the long period then ends with the
    // last whole year.
    const QDate oneFrom = yearLines <= 90000 ? yearFrom : ending(60000);
    const QDate oneTo = yearTo;
    const QDate tenFrom = allLines <= 900000 ? first : ending(600000);
    const QDate tenTo = allLines <= 900000 ? last : yearTo;
    const auto report = [&](const char* name, const QDate& from, const QDate& to) {
        return childValues(program, {QStringLiteral("catalogue"), copy, QLatin1String(name),
                                     from.toString(Qt::ISODate), to.toString(Qt::ISODate), pdf});
    };
    std::vector<double> cashbook, cashbookAll, cashbookRss, cashbookGrowth, income, incomeRss,
        growth, preview, cashbookCpu, cashbookAllCpu, incomeCpu, previewCpu;
    for (int i = 0; i < runs; ++i) {
        // Five children per run, kept only if all succeed. The one-period income report is the
        // base for that report's memory growth.
        const QHash<QString, double> year = report("cashbook", oneFrom, oneTo);
        const QHash<QString, double> years = report("cashbook", tenFrom, tenTo);
        const QHash<QString, double> all = report("income-by-building", tenFrom, tenTo);
        const QHash<QString, double> oneYear = report("income-by-building", oneFrom, oneTo);
        const QHash<QString, double> shown =
            childValues(program, {QStringLiteral("tenants-preview"), copy});
        if (year.isEmpty() || years.isEmpty() || all.isEmpty() || oneYear.isEmpty() ||
            shown.isEmpty())
            continue;
        const auto v = [](const QHash<QString, double>& h, const char* key) {
            return h.value(QLatin1String(key));
        };
        cashbook.push_back(v(year, "report-ms"));
        cashbookAll.push_back(v(years, "report-ms"));
        cashbookRss.push_back(v(years, "peak-rss-kb") / 1024.0);
        // Growth from the one-period cashbook run to the long-period run, in MB.
        cashbookGrowth.push_back((v(years, "peak-rss-kb") - v(year, "peak-rss-kb")) / 1024.0);
        income.push_back(v(all, "report-ms"));
        incomeRss.push_back(v(all, "peak-rss-kb") / 1024.0);
        growth.push_back((v(all, "peak-rss-kb") - v(oneYear, "peak-rss-kb")) / 1024.0);
        preview.push_back(v(shown, "preview-ms"));
        cashbookCpu.push_back(v(year, "cpu-ms"));
        cashbookAllCpu.push_back(v(years, "cpu-ms"));
        incomeCpu.push_back(v(all, "cpu-ms"));
        previewCpu.push_back(v(shown, "cpu-ms"));
        const auto period = [](const QDate& from, const QDate& to) {
            return from.toString(Qt::ISODate) + QStringLiteral(" to ") + to.toString(Qt::ISODate);
        };
        out << "  reports run " << i + 1 << ": cashbook " << period(oneFrom, oneTo) << ", "
            << v(year, "lines") << " lines, " << v(year, "pages") << " pages in "
            << v(year, "report-ms") << " ms, " << v(year, "peak-rss-kb") / 1024 << " MB; cashbook "
            << period(tenFrom, tenTo) << ", " << v(years, "lines") << " lines, "
            << v(years, "pages") << " pages in " << v(years, "report-ms") << " ms, "
            << v(years, "peak-rss-kb") / 1024 << " MB; income by building, " << v(all, "lines")
            << " lines, " << v(all, "pages") << " pages in " << v(all, "report-ms") << " ms, "
            << v(all, "peak-rss-kb") / 1024 << " MB (" << v(oneYear, "pages") << " pages, "
            << v(oneYear, "peak-rss-kb") / 1024 << " MB); tenants list " << v(shown, "pages")
            << " pages shown in " << v(shown, "preview-ms") << " ms\n";
        out.flush();
    }
    figures.append({QStringLiteral("cashbook report, one year to PDF, large"), median(cashbook),
                    QStringLiteral("ms"), 3000});
    figures.append({QStringLiteral("cashbook report, ten years to PDF, large"), median(cashbookAll),
                    QStringLiteral("ms"), 15000});
    figures.append({QStringLiteral("peak memory, cashbook report, ten years"), median(cashbookRss),
                    QStringLiteral("MB"), 300});
    figures.append({QStringLiteral("memory growth, cashbook report, one year to ten"),
                    median(cashbookGrowth), QStringLiteral("MB"), 0});
    figures.append({QStringLiteral("income by building, ten years to PDF, large"), median(income),
                    QStringLiteral("ms"), 30000});
    figures.append(
        {QStringLiteral("peak memory, that report"), median(incomeRss), QStringLiteral("MB"), 300});
    figures.append({QStringLiteral("memory growth, that report, one year to ten"), median(growth),
                    QStringLiteral("MB"), 0});
    figures.append({QStringLiteral("tenants list to its preview, large"), median(preview),
                    QStringLiteral("ms"), 1000});
    // The same as processor time, for a machine shared with other work.
    figures.append({QStringLiteral("cashbook report, one year, processor time"),
                    median(cashbookCpu), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("cashbook report, ten years, processor time"),
                    median(cashbookAllCpu), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("income by building, ten years, processor time"),
                    median(incomeCpu), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("tenants list to its preview, processor time"),
                    median(previewCpu), QStringLiteral("ms"), 0});
}

// The shared tables over the history tables at full scale, and the unit work on them.
void measureSharedTables(const QString& program, const QString& fixture, int runs,
                         QList<Figure>& figures)
{
    {
        QTemporaryDir dir;
        const QString copy = copyFixture(fixture, dir);
        Started p;
        // Started on the copy's folder, whose DATA.FDB is the copy just made.
        if (!p.start(dir.path()))
            return;
        Database& db = p.state.db;
        SharedTables& t = p.state.tables();

        // The first rows of a shared history table, as a grid over it would show them.
        auto firstRows = [&](Dataset* d) {
            // Refreshes the dataset and reads the first column of up to 40 rows, what a grid first
            // shows, timing each run.
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                d->refresh();
                for (int i = 0; i < std::min(40, d->rowCount()); ++i)
                    d->valueAt(i, 0);
                times.push_back(msSince(timer));
            }
            return median(times);
        };
        figures.append({QStringLiteral("shared CHARGES, first rows, large"), firstRows(t.Charges),
                        QStringLiteral("ms"), 50});
        // TRANS and PAYMENTS are timed separately and their medians added.
        figures.append({QStringLiteral("shared TRANS with PAYMENTS, first rows, large"),
                        firstRows(t.Trans) + firstRows(t.Payments), QStringLiteral("ms"), 50});
        figures.append({QStringLiteral("shared CASHBOOK, first rows, large"), firstRows(t.Cashbook),
                        QStringLiteral("ms"), 50});

        // The units window on its largest building: moving down its units, each move
        // followed by the unit's recurring charges, schedules and work orders.
        int building = 0;
        const QList<int> units = unitsWithAgreements(db, &building);
        if (units.isEmpty() || !unitsWindowOn(*p.window, p.state, building, units.first()))
            return;
        // Each detail table is asked for its rows once before timing, so a first load falls
        // outside the moves.
        for (Dataset* d : {t.Recurs, t.Schedules, t.Maint})
            d->rowCount();
        std::vector<double> moves;
        t.Apartments->first();
        // At most 40 moves. A failed next() at the last unit ends the loop without adding a time.
        while (moves.size() < 40) {
            QElapsedTimer timer;
            timer.start();
            if (!t.Apartments->next())
                break;
            t.Recurs->rowCount();
            t.Maint->rowCount();
            QCoreApplication::processEvents();
            moves.push_back(msSince(timer));
        }
        figures.append({QStringLiteral("moving in the units list with its details, large"),
                        median(moves), QStringLiteral("ms"), 20});

        std::vector<double> removed, created, added;
        // Each run works on a different unit, located first so that addRecurringCharge reads that
        // unit's tenant. The number of runs is limited by the number of units.
        for (int run = 0; run < runs && run < units.size(); ++run) {
            t.Apartments->locate(QStringLiteral("APID"), units.at(run));
            UnitWork work{p.state, units.at(run)};
            removed.push_back(work.removeAgreement());
            created.push_back(work.createAgreement());
            added.push_back(work.addRecurringCharge());
        }
        figures.append({QStringLiteral("deleting an agreement, large"), median(removed),
                        QStringLiteral("ms"), 200});
        figures.append({QStringLiteral("creating an agreement, large"), median(created),
                        QStringLiteral("ms"), 200});
        figures.append({QStringLiteral("adding a recurring charge, large"), median(added),
                        QStringLiteral("ms"), 200});
        p.window->command(QStringLiteral("closeAll"))->trigger();
    }

    // Peak memory, in a process of its own so that nothing else counts.
    QTemporaryDir dir;
    std::vector<double> rss;
    // At most two runs, each a windows child on a restored copy. Peak lines are read before the
    // exit code is checked.
    for (int run = 0; run < std::min(runs, 2); ++run) {
        const QString copy = copyFixture(fixture, dir);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(program, {QStringLiteral("windows"), copy});
        child.waitForFinished(600000);
        const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("peak-rss-kb ")))
                rss.push_back(line.mid(12).toDouble() / 1024.0);
        if (child.exitCode() != 0)
            out << "windows run failed: " << text << '\n';
    }
    figures.append({QStringLiteral("peak memory, every window open and an agreement made, large"),
                    median(rss), QStringLiteral("MB"), 150});
}

// Answers the late-fee question No, everything else as QuietMessages does.
class NoLateFees : public MessageSink
{
public:
    int show(const Message& m) override
    {
        // Matches the whole question text. A question worded any other way gets the default
        // answer.
        if (m.text == QLatin1String("Do you want to bill late fees?"))
            return Message::No;
        return (m.buttons & Message::Ok) ? Message::Ok : Message::Yes;
    }
};

// The child process: one collection of rent as a user makes it, on a tenant with the whole
// history of the portfolio and at least two open charges. Prints the time from the picker's OK
// to the payment screen shown, from the screen's OK (two charges paid in full, no receipt) to
// the screen closed and the shared tables read again, and the peak memory.
int runPayment(const QString& file)
{
    // Runs as a child so the peak memory belongs to this collection. NoLateFees replaces the sink
    // that Started installed.
    Started p;
    if (!p.start(QFileInfo(file).absolutePath()))
        return 1;
    NoLateFees messages;
    Messages::install(&messages);
    Database& db = p.state.db;
    // The tenant with the earliest open charge, among those that have a unit with an agreement and
    // at least two open charges. Gives 0 when there is none.
    const int tid = db.scalar(QStringLiteral("select first 1 c.tid from charges c where c.amt <> 0 "
                                             "and exists (select 1 from apartments a where a.tid "
                                             "= c.tid and a.agreeid > 0) group by c.tid having "
                                             "count(*) >= 2 order by min(c.fordate)"))
                        .toInt();
    // The tenant's ID text, typed into the picker's search as a user would type it.
    const QString code =
        db.scalar(QStringLiteral("select ID from tenants where TID = %1").arg(tid)).toString();
    QElapsedTimer timer;
    double openMs = -1, confirmMs = -1;
    int history =
        db.scalar(QStringLiteral("select count(*) from charges where tid = %1").arg(tid)).toInt();
    // Handles the dialogs that collectRent opens. The picker gets the code typed and rows selected
    // until the tenant is current (at most 1000 rows), and the timer starts just before its OK.
    // The charge form is the dialog being timed, and any other dialog is rejected.
    Dialogs::setHandler([&](QDialog* d) {
        if (auto* picker = qobject_cast<TSelTen*>(d)) {
            picker->searchEdit()->setText(code);
            QCoreApplication::processEvents();
            for (int row = 0; picker->selectedId() != tid && row < 1000; ++row)
                picker->list()->selectRow(row);
            timer.start();
            picker->accept();
            return;
        }
        auto* form = qobject_cast<TChargeForm*>(d);
        if (!form) {
            d->reject();
            return;
        }
        QCoreApplication::processEvents();
        openMs = msSince(timer);
        // Pays the first two rows in full, taking each amount from the shared Charges table's row
        // with the same index. The grid and the table must therefore list charges in the same
        // order.
        QAbstractItemModel* m = form->chargesGrid()->model();
        Money total;
        for (int row = 0; row < 2; ++row) {
            const Money owed =
                Dataset::toMoney(p.state.tables().Charges->valueAt(row, QStringLiteral("AMT")));
            m->setData(m->index(row, TChargeForm::Paying), owed.roundedToCents().toSql());
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            total += owed;
        }
        // Cash equals the two amounts and no receipts are printed. The timer restarts just before
        // OK, so confirmMs runs from here.
        form->cashEdit()->setText(total.roundedToCents().toSql());
        form->printReceiptsBox()->setChecked(false);
        timer.start();
        form->accept();
    });
    p.window->command(QStringLiteral("collectRent"))->trigger();
    QCoreApplication::processEvents();
    // Taken after the command and one pass of events, when the screen has closed and the tables
    // have been read again.
    confirmMs = msSince(timer);
    Dialogs::setHandler(nullptr);
    // Payment lines stored on the fixture day for this tenant. The child succeeds only with
    // exactly two and a timed screen.
    const int paid = db.scalar(QStringLiteral("select count(*) from payments p join trans t on "
                                              "t.transid = p.transid where t.tid = %1 and t.tdate "
                                              "= '%2'")
                                   .arg(tid)
                                   .arg(SqlDate(FixtureToday)))
                         .toInt();
    out << "tenant " << tid << " with " << history << " charges; payment lines written " << paid
        << "\nopen-ms " << openMs << "\nconfirm-ms " << confirmMs << "\npeak-rss-kb " << peakRssKb()
        << '\n';
    out.flush();
    return paid == 2 && openMs >= 0 ? 0 : 1;
}

// Collecting rent at full scale, each run in a process of its own on a fresh copy.
// The maintenance log of the unit with the most work orders, from "&Maintenance..." to the
// painted dialog; the Equipment Manager from its command to the painted window; and choosing
// another unit in it.
void measureMaintenance(const QString& fixture, int runs, QList<Figure>& figures)
{
    QTemporaryDir dir;
    copyFixture(fixture, dir);
    Started p;
    if (!p.start(dir.path()))
        return;
    TMain& window = *p.window;
    Database& db = p.state.db;
    // The unit with the most work orders, and then its building for the units window.
    const int apId =
        db.scalar(QStringLiteral(
                      "select first 1 apid from maintenance group by apid order by count(*) desc"))
            .toInt();
    const int building =
        db.scalar(QStringLiteral("select bid from apartments where apid = %1").arg(apId)).toInt();
    TFApart* units = unitsWindowOn(window, p.state, building, apId);
    // Without the window on that unit, no figure is measured.
    if (!units || !units->selectUnit(apId))
        return;
    std::vector<double> log;
    int orders = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        // The handler receives the log dialog. Events run, the time is recorded, the work orders
        // are counted from its first table, and the dialog is rejected so openMaintenance returns
        // for the next run. T is captured by reference and started just after this.
        Dialogs::setHandler([&](QDialog* d) {
            QCoreApplication::processEvents();
            log.push_back(msSince(t));
            if (auto* grid = d->findChild<QTableView*>())
                orders = grid->model()->rowCount();
            d->reject();
        });
        t.start();
        units->openMaintenance();
    }
    Dialogs::setHandler(nullptr);
    out << "  maintenance log of unit " << apId << ": " << orders << " orders\n";
    figures.append({QStringLiteral("opening a unit's maintenance log, large"), median(log),
                    QStringLiteral("ms"), 50});

    std::vector<double> manager, select;
    // The highest APID, chosen in the Equipment Manager in each run.
    const int lastUnit = db.scalar(QStringLiteral("select max(apid) from apartments")).toInt();
    for (int run = 0; run < runs; ++run) {
        // Every run starts with no windows open and pending deletes delivered, so the manager is
        // built afresh.
        window.command(QStringLiteral("closeAll"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        window.command(QStringLiteral("equipment"))->trigger();
        QCoreApplication::processEvents();
        manager.push_back(msSince(t));
        auto* equipment = window.findChild<TEquipForm*>();
        // With no manager window, the function returns before its two figures are appended.
        if (!equipment)
            return;
        t.restart();
        equipment->tables().selectUnit(lastUnit);
        QCoreApplication::processEvents();
        select.push_back(msSince(t));
    }
    window.command(QStringLiteral("closeAll"))->trigger();
    figures.append({QStringLiteral("opening the Equipment Manager, large"), median(manager),
                    QStringLiteral("ms"), 50});
    figures.append({QStringLiteral("Equipment Manager, another unit chosen, large"), median(select),
                    QStringLiteral("ms"), 50});
}

// Runs the payment child on a restored copy each run and reads its lines by key. The prefix
// lengths 8, 11 and 12 are the key names plus their space. The tenant line is echoed from the
// first run only.
void measurePayment(const QString& program, const QString& fixture, int runs,
                    QList<Figure>& figures)
{
    QTemporaryDir dir;
    std::vector<double> open, confirm, rss;
    for (int run = 0; run < runs; ++run) {
        const QString copy = copyFixture(fixture, dir);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(program, {QStringLiteral("payment"), copy});
        child.waitForFinished(600000);
        const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
        if (child.exitCode() != 0) {
            out << "payment run failed: " << text << '\n';
            continue;
        }
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("open-ms ")))
                open.push_back(line.mid(8).toDouble());
            else if (line.startsWith(QLatin1String("confirm-ms ")))
                confirm.push_back(line.mid(11).toDouble());
            else if (line.startsWith(QLatin1String("peak-rss-kb ")))
                rss.push_back(line.mid(12).toDouble() / 1024.0);
            else if (run == 0 && line.startsWith(QLatin1String("tenant ")))
                out << "  " << line << '\n';
        }
    }
    figures.append({QStringLiteral("payment screen, picker OK to shown, large"), median(open),
                    QStringLiteral("ms"), 50});
    figures.append({QStringLiteral("payment of two charges, OK to closed, large"), median(confirm),
                    QStringLiteral("ms"), 20});
    figures.append({QStringLiteral("peak memory after a payment, large"), median(rss),
                    QStringLiteral("MB"), 300});
}

// Notes when a grid has first painted its rows after arm(), timed by the given timer: what
// the user sees as the rows shown. Whatever the event loop does after that paint does not
// count.
class GridPaints : public QObject
{
public:
    // Watches every object's events through an application-wide filter for as long as this object
    // exists.
    GridPaints() { qApp->installEventFilter(this); }
    ~GridPaints() override { qApp->removeEventFilter(this); }
    // Names the grid to watch and the timer the paint is measured by. The timer must outlive the
    // wait.
    void arm(const QString& gridName, const QElapsedTimer& timer)
    {
        m_name = gridName;
        m_timer = &timer;
        painted = false;
        ms = -1;
    }
    // Runs the event loop until the grid has painted (10 s at most); the time, or -1.
    double wait()
    {
        QElapsedTimer idle;
        idle.start();
        // Events run in slices of at most 20 ms, so the ten-second limit is checked often.
        while (!painted && idle.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ms;
    }
    bool painted = false;
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_busy skips the paint event that this filter resends itself.
        if (event->type() != QEvent::Paint || painted || m_busy)
            return false;
        auto* grid = qobject_cast<Grid*>(watched->parent());
        // Only the viewport of the named Grid counts, and only once its model has rows.
        if (!grid || grid->viewport() != watched || grid->objectName() != m_name ||
            !grid->model() || grid->model()->rowCount() == 0)
            return false;
        // The whole grid, not a row repainted for the selection, and with its cells laid out.
        if (!static_cast<QPaintEvent*>(event)->region().contains(grid->viewport()->rect()) ||
            grid->horizontalHeader()->count() == 0 || grid->rowAt(0) < 0 || grid->columnAt(0) < 0)
            return false;
        // Painted here (through the grid's own filters), so that the time is taken when the
        // rows are drawn.
        m_busy = true;
        // Sends the event to the viewport now and returns true, so the rows are painted once and
        // the time is taken after they are drawn.
        QCoreApplication::sendEvent(watched, event);
        m_busy = false;
        painted = true;
        ms = msSince(*m_timer);
        return true;
    }

private:
    QString m_name;
    // Points at the caller's timer; set by arm.
    const QElapsedTimer* m_timer = nullptr;
    bool m_busy = false;
};

// The child process: the Cashbook window on a copy of a portfolio, as a user works in it.
int runCashbook(const QString& file)
{
    Started p;
    if (!p.start(QFileInfo(file).absolutePath()))
        return 1;
    Database& db = p.state.db;
    GridPaints paints;
    QElapsedTimer timer;

    // Opening the window: the first rows on screen, then the totals beside them.
    timer.start();
    // Armed before the command, so the grid's first full paint after it ends openMs.
    paints.arm(QStringLiteral("grid"), timer);
    p.window->command(QStringLiteral("cashbook"))->trigger();
    const double openMs = paints.wait();
    if (openMs < 0)
        return 1;
    auto* form = p.window->findChild<TCashForm*>();
    if (!form)
        return 1;
    // Waits up to ten seconds from the command for the income total to leave 0.00. A book whose
    // income really is 0.00 waits out the full time.
    while (form->totalIncomeLabel()->text() == QLatin1String("0.00") && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double totalsMs = msSince(timer);
    const QString totalsBefore = form->totalExpenseLabel()->text();
    ListWindow* list = form->list();
    Grid* grid = list->grid();

    // Searches: a word most entries have, one that a few in a hundred have, one entry's own.
    const QString one =
        db.scalar(QStringLiteral("select first 1 description from cashbook where description "
                                 "containing 'Invoice' order by accid desc"))
            .toString();
    // Timed from the click to the grid's next full paint. Prints the rows loaded, with + when more
    // can be fetched.
    auto search = [&](const QString& text) {
        list->criteriaEdit()->setText(text);
        timer.start();
        paints.arm(QStringLiteral("grid"), timer);
        list->searchButton()->click();
        const double ms = paints.wait();
        out << "search \"" << text << "\": " << list->table().rowsAvailable()
            << (list->table().canFetchMore() ? "+" : "") << " rows\n";
        return ms;
    };
    const double searchCommon = search(QStringLiteral("rent"));
    const double searchSome = search(QStringLiteral("invoice"));
    const double searchOne = search(one);
    list->clearButton()->click();
    QCoreApplication::processEvents();

    // Ctrl+End, as often as it takes, until the last row of the book is the one selected.
    auto toEnd = [&] {
        Dataset& book = list->table();
        timer.start();
        double ms = -1;
        for (int i = 0;
             i < 5 && (book.canFetchMore() || book.currentIndex() != book.rowsAvailable() - 1);
             ++i) {
            paints.arm(QStringLiteral("grid"), timer);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::sendEvent(grid, &press);
            ms = paints.wait();
        }
        return ms;
    };
    const double endMs = toEnd();
    const int lastRow = list->table().currentIndex();
    // The last of a search's rows: counting the search comes with it.
    search(QStringLiteral("invoice"));
    const double searchEndMs = toEnd();
    list->clearButton()->click();
    QCoreApplication::processEvents();

    // Storing: a new expense dated today, then its amount changed, each through the dialog,
    // until the totals and the row are on screen.
    const QString repairs =
        db.scalar(
              QStringLiteral("select first 1 name from categories where type = 0 order by catid"))
            .toString();
    double storeMs = -1, editMs = -1;
    // Handles the entry dialog. A new entry, with an empty description, gets its text and
    // category. The amount is 145.00 while storeMs is still -1, that is during newEntry, and
    // 150.00 for the edit. The timer restarts just before OK.
    Dialogs::setHandler([&](QDialog* d) {
        auto* entry = qobject_cast<TCashProp*>(d);
        if (!entry) {
            d->reject();
            return;
        }
        if (entry->descriptionEdit()->text().isEmpty()) {
            entry->descriptionEdit()->setText(QStringLiteral("Gutters cleaned"));
            entry->categoryBox()->setCurrentIndex(entry->categoryBox()->findText(repairs));
        }
        entry->amountEdit()->setText(storeMs < 0 ? QStringLiteral("145.00")
                                                 : QStringLiteral("150.00"));
        timer.start();
        d->accept();
    });
    paints.arm(QStringLiteral("grid"), timer);
    form->newEntry();
    storeMs = paints.wait();
    // Read between the two stores, so the output shows how the expense total moved.
    const QString totalsAfter = form->totalExpenseLabel()->text();
    paints.arm(QStringLiteral("grid"), timer);
    form->editEntry();
    editMs = paints.wait();
    Dialogs::setHandler(nullptr);

    // The parent echoes this first line. The rest are the key-value lines that runChild collects.
    out << "book of " << list->table().rowCount() << " entries; last row " << lastRow
        << "; total expense " << totalsBefore << " -> " << totalsAfter << " -> "
        << form->totalExpenseLabel()->text() << "\nopen-ms " << openMs << "\ntotals-ms " << totalsMs
        << "\nsearch-common-ms " << searchCommon << "\nsearch-some-ms " << searchSome
        << "\nsearch-one-ms " << searchOne << "\nend-ms " << endMs << "\nsearch-end-ms "
        << searchEndMs << "\nstore-ms " << storeMs << "\nedit-ms " << editMs << "\npeak-rss-kb "
        << peakRssKb() << '\n';
    out.flush();
    return 0;
}

// The child process: the payment history of the tenant with the most payments.
int runHistory(const QString& file)
{
    Started p;
    if (!p.start(QFileInfo(file).absolutePath()))
        return 1;
    Database& db = p.state.db;
    // The tenant with the most transactions, the lowest TID on a tie.
    const int tid = db.scalar(QStringLiteral("select first 1 tid from trans group by tid order by "
                                             "count(*) desc, tid"))
                        .toInt();
    GridPaints paints;
    QElapsedTimer timer;
    double shownMs = -1;
    int rows = 0;
    // When the history dialog arrives, it is shown and the armed timer waits for its transactions
    // grid to paint. Every dialog is then rejected so that showPaymentHistory returns.
    Dialogs::setHandler([&](QDialog* d) {
        auto* form = qobject_cast<TTHForm*>(d);
        if (form) {
            form->show();
            shownMs = paints.wait();
            rows = form->transactionsGrid()->model()->rowCount();
        }
        d->reject();
    });
    // Timed from before the call, so the figure includes loading the history.
    timer.start();
    paints.arm(QStringLiteral("transactionsGrid"), timer);
    showPaymentHistory(p.state, tid, p.window.get());
    Dialogs::setHandler(nullptr);
    out << "tenant " << tid << " with " << rows << " payments\nshown-ms " << shownMs << '\n';
    out.flush();
    return shownMs >= 0 && rows > 0 ? 0 : 1;
}

// The child process: the overview opened, then narrowed to the owner and to the building with
// the most units, then the whole portfolio again. Every panel is filled before the command or
// the choice returns.
int runOverview(const QString& file)
{
    Started p;
    if (!p.start(QFileInfo(file).absolutePath()))
        return 1;
    Database& db = p.state.db;
    QElapsedTimer timer;
    // Processor time is taken around each step as a difference, because cpuMs counts from process
    // start.
    qint64 cpu = cpuMs();
    timer.start();
    p.window->command(QStringLiteral("overview"))->trigger();
    QCoreApplication::processEvents();
    const double openMs = msSince(timer);
    const qint64 openCpu = cpuMs() - cpu;
    auto* o = p.window->findChild<TOverview*>();
    if (!o)
        return 1;
    // The owner with the most units, the lowest OID on a tie.
    const int owner = db.scalar(QStringLiteral("select first 1 b.oid from buildings b join "
                                               "apartments a on a.bid = b.buildid group by b.oid "
                                               "order by count(*) desc, b.oid"))
                          .toInt();
    // Selects the item whose data is ID and times the selection in wall and processor time. When
    // ID is not in the box, the index is -1 and the time comes back as -1.
    const auto choose = [&](QComboBox* box, int id, qint64* cpuUsed) {
        const int index = box->findData(id);
        cpu = cpuMs();
        timer.start();
        box->setCurrentIndex(index);
        QCoreApplication::processEvents();
        *cpuUsed = cpuMs() - cpu;
        return index < 0 ? -1.0 : msSince(timer);
    };
    qint64 ownerCpu = 0, buildingCpu = 0, allCpu = 0;
    const double ownerMs = choose(o->ownerCombo(), owner, &ownerCpu);
    QSqlQuery q = db.prepare(QStringLiteral("select first 1 a.bid from apartments a join buildings "
                                            "b on b.buildid = a.bid where b.oid = ? group by "
                                            "a.bid order by count(*) desc, a.bid"));
    q.addBindValue(owner);
    db.execPrepared(q);
    const int building = nextRow(q) ? q.value(0).toInt() : 0;
    const double buildingMs = choose(o->buildingCombo(), building, &buildingCpu);
    // Chooses the item whose data is 0, timed as every owner again.
    const double allMs = choose(o->ownerCombo(), 0, &allCpu);
    const PortfolioFigures::Overview& f = o->figures();
    out << "units " << f.occupancy.units() << ", " << f.arrears.byTenant.size() << " tenants owing "
        << f.arrears.total().format() << "; owner " << owner << " with "
        << o->buildingCombo()->count() - 1 << " buildings, building " << building << "\nopen-ms "
        << openMs << "\nopen-cpu-ms " << openCpu << "\nowner-ms " << ownerMs << "\nowner-cpu-ms "
        << ownerCpu << "\nbuilding-ms " << buildingMs << "\nbuilding-cpu-ms " << buildingCpu
        << "\nall-ms " << allMs << "\nall-cpu-ms " << allCpu << '\n';
    out.flush();
    // The child fails when the owner or the building was not in its box.
    return ownerMs >= 0 && buildingMs >= 0 ? 0 : 1;
}

// Runs a child process on fresh copies of the fixture; returns each "name value" line's values.
QHash<QString, std::vector<double>> runChild(const QString& program, const QString& part,
                                             const QString& fixture, int runs)
{
    // One temporary folder holds the copy, restored before each run.
    QHash<QString, std::vector<double>> values;
    QTemporaryDir dir;
    for (int run = 0; run < runs; ++run) {
        const QString copy = copyFixture(fixture, dir);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(program, {part, copy});
        child.waitForFinished(600000);
        const QString text = QString::fromLocal8Bit(child.readAllStandardOutput());
        if (child.exitCode() != 0) {
            out << part << " run failed: " << text << '\n';
            continue;
        }
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QStringList words = line.split(QLatin1Char(' '));
            bool number = false;
            // Only two-word lines ending in a number count. Keys ending in -ms keep their value,
            // and peak-rss-kb becomes MB under the same key ("peak-rss-kb 204800" adds 200). Other
            // non-empty lines are echoed from the first run.
            const double v = words.size() == 2 ? words.at(1).toDouble(&number) : 0;
            if (number && words.at(0).endsWith(QLatin1String("-ms")))
                values[words.at(0)].push_back(v);
            else if (number && words.at(0) == QLatin1String("peak-rss-kb"))
                values[words.at(0)].push_back(v / 1024.0);
            else if (run == 0 && !line.isEmpty())
                out << "  " << line << '\n';
        }
    }
    return values;
}

void measureCashbook(const QString& program, const QString& fixture, int runs,
                     QList<Figure>& figures)
{
    auto v = runChild(program, QStringLiteral("cashbook"), fixture, runs);
    // A key missing from every run gives an empty vector, and so a value of 0.
    auto figure = [&](const char* key, const char* name, const char* unit, double budget) {
        figures.append({QLatin1String(name), median(v.value(QLatin1String(key))),
                        QLatin1String(unit), budget});
    };
    figure("open-ms", "cashbook window, command to first rows shown, large", "ms", 50);
    figure("totals-ms", "cashbook window, command to totals shown, large", "ms", 0);
    figure("search-common-ms", "cashbook search, most entries match, to rows shown", "ms", 50);
    figure("search-some-ms", "cashbook search, 3 entries in 100 match, to rows shown", "ms", 150);
    figure("search-one-ms", "cashbook search, one entry matches, to rows shown", "ms", 150);
    figure("end-ms", "cashbook, Ctrl+End to the last row shown, large", "ms", 50);
    figure("search-end-ms", "cashbook, Ctrl+End to a search's last row shown", "ms", 1000);
    figure("store-ms", "cashbook, new entry stored, totals and row shown", "ms", 100);
    figure("edit-ms", "cashbook, entry changed, totals and row shown", "ms", 100);
    figure("peak-rss-kb", "peak memory, cashbook scrolled to the end, large", "MB", 300);
}

void measureHistory(const QString& program, const QString& fixture, int runs,
                    QList<Figure>& figures)
{
    auto v = runChild(program, QStringLiteral("history"), fixture, runs);
    // shown-ms ends in -ms, so runChild has collected it.
    figures.append({QStringLiteral("payment history, ten years of payments, to shown"),
                    median(v.value(QStringLiteral("shown-ms"))), QStringLiteral("ms"), 50});
}

// The overview on the large portfolio, and the rent roll and the aged receivables to PDF.
void measureOverview(const QString& program, const QString& fixture, int runs,
                     QList<Figure>& figures)
{
    auto v = runChild(program, QStringLiteral("overview"), fixture, runs);
    auto figure = [&](const char* key, const char* name, double budget) {
        figures.append({QLatin1String(name), median(v.value(QLatin1String(key))),
                        QStringLiteral("ms"), budget});
    };
    figure("open-ms", "overview, command to four panels filled, large", 300);
    figure("owner-ms", "overview, one owner chosen, panels refreshed", 150);
    figure("building-ms", "overview, one building chosen, panels refreshed", 150);
    figure("all-ms", "overview, every owner again, panels refreshed", 300);
    figure("open-cpu-ms", "overview opened, processor time", 0);
    figure("owner-cpu-ms", "overview, one owner, processor time", 0);
    figure("building-cpu-ms", "overview, one building, processor time", 0);
    figure("all-cpu-ms", "overview, every owner again, processor time", 0);

    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    const QString pdf = dir.filePath(QStringLiteral("landlord.pdf"));
    // Both reports take the fixture day as both their from and to dates.
    for (const char* name : {"aged-receivables", "rent-roll"}) {
        std::vector<double> ms, cpu;
        for (int i = 0; i < runs; ++i) {
            const QHash<QString, double> r =
                childValues(program, {QStringLiteral("catalogue"), copy, QLatin1String(name),
                                      FixtureToday.toString(Qt::ISODate),
                                      FixtureToday.toString(Qt::ISODate), pdf});
            if (r.isEmpty())
                continue;
            ms.push_back(r.value(QStringLiteral("report-ms")));
            cpu.push_back(r.value(QStringLiteral("cpu-ms")));
            if (i == 0)
                out << "  " << name << ": " << r.value(QStringLiteral("lines")) << " lines, "
                    << r.value(QStringLiteral("pages")) << " pages\n";
        }
        figures.append({QLatin1String(name) + QStringLiteral(" to PDF, large"), median(ms),
                        QStringLiteral("ms"), 3000});
        figures.append({QLatin1String(name) + QStringLiteral(" to PDF, processor time"),
                        median(cpu), QStringLiteral("ms"), 0});
    }
}

// Backup and restore of the large portfolio the program's way: the backup taken with the
// database open; the restore checked (unpacked, made usable, validated, opened) and swapped in
// place of the open database, which is then reopened with the schema upgrade.
void measureBackup(const QString& fixture, int runs, QList<Figure>& figures)
{
    std::vector<double> backupMs, checkMs, restoreMs, validateMs, archiveMb;
    // The fixture's size in MB, printed beside the archive's.
    const double databaseMb = double(QFileInfo(fixture).size()) / (1024.0 * 1024.0);
    for (int run = 0; run < runs; ++run) {
        // Fresh folders each run, so each backup writes a new archive and restores onto a new
        // copy.
        QTemporaryDir folder;
        QTemporaryDir target;
        const QString copy = copyFixture(fixture, folder);
        const QString archive = target.filePath(QStringLiteral("large.bck"));
        Database db(QStringLiteral("bench-backup"));
        QString error;
        if (!db.Connect(copy, &error)) {
            out << "backup: " << error << '\n';
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const BackupOutcome backup = Backup(db).run(archive);
        if (!backup.ok()) {
            out << "backup failed: " << backup.error << '\n';
            return;
        }
        backupMs.push_back(msSince(timer));
        archiveMb.push_back(double(backup.archiveBytes) / (1024.0 * 1024.0));

        RestoreHooks hooks;
        // The restore calls these around its swap. Release closes the connection to the copy;
        // reopen connects again, upgrades the schema and hands back the upgrade's error on
        // failure.
        hooks.release = [&db] { db.Disconnect(); };
        hooks.reopen = [&db, &copy](QString* error) {
            if (!db.Connect(copy, error))
                return false;
            const UpgradeResult upgrade = UpgradeSchema(db);
            if (!upgrade.ok)
                *error = upgrade.error;
            return upgrade.ok;
        };
        // The timer is not restarted between the check and the restore, so restoreMs includes the
        // check.
        timer.start();
        RestoreJob job(archive, copy);
        if (!job.check(&error)) {
            out << "restore check failed: " << error << '\n';
            return;
        }
        checkMs.push_back(msSince(timer));
        if (!job.restore(hooks, &error)) {
            out << "restore failed: " << error << '\n';
            return;
        }
        restoreMs.push_back(msSince(timer));
        // The connection is closed before the file is validated alone.
        db.Disconnect();

        timer.start();
        // A validation error is printed, but its time still counts.
        if (!EngineServices::validate(copy, &error))
            out << "validation: " << error << '\n';
        validateMs.push_back(msSince(timer));
    }
    out << "database " << QString::number(databaseMb, 'f', 0) << " MB, backup file "
        << QString::number(median(archiveMb), 'f', 0) << " MB\n";
    figures.append({QStringLiteral("backup of the large portfolio, database open"),
                    median(backupMs), QStringLiteral("ms"), 60000});
    figures.append({QStringLiteral("restore of the large portfolio, checked and reopened"),
                    median(restoreMs), QStringLiteral("ms"), 60000});
    figures.append({QStringLiteral("restore's check (unpack, fix-up, validation, open)"),
                    median(checkMs), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("full validation of the large portfolio alone"),
                    median(validateMs), QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("backup file of the large portfolio"), median(archiveMb),
                    QStringLiteral("MB"), 0});
}

// The tenant statement of the tenant with the most charges over the whole ten years, to its
// pages laid out (every page: an upper bound on the first); the owner statement of the owner
// with the most units over the last full year, to a PDF file.
void measureStatements(const QString& fixture, int runs, QList<Figure>& figures)
{
    QTemporaryDir dir;
    const QString copy = copyFixture(fixture, dir);
    Database db(QStringLiteral("bench-statements"));
    QString error;
    if (!db.Connect(copy, &error)) {
        out << "cannot open " << copy << ": " << error << '\n';
        return;
    }
    // A fixture made by an older build lacks the management fee periods.
    if (const UpgradeResult upgrade = UpgradeSchema(db); !upgrade.ok) {
        out << "  upgrade failed: " << upgrade.error << '\n';
        return;
    }
    // The tenant with the most charges, and below it the owner whose buildings hold the most
    // units.
    const int tid = db.scalar(QStringLiteral("select first 1 tid from charges group by tid "
                                             "order by count(*) desc"))
                        .toInt();
    const int oid =
        db.scalar(QStringLiteral("select first 1 buildings.oid from apartments join buildings on "
                                 "buildings.buildid = apartments.bid group by buildings.oid "
                                 "order by count(*) desc"))
            .toInt();
    QDate first, last;
    {
        QSqlQuery q = db.select(QStringLiteral("select min(fordate), max(fordate) from charges"));
        if (nextRow(q)) {
            first = q.value(0).toDate();
            last = q.value(1).toDate();
        }
    }
    // The last whole year of charges: with a last charge in 2026, this is 2025-01-01 to
    // 2025-12-31.
    const QDate yearFrom(last.year() - 1, 1, 1), yearTo(last.year() - 1, 12, 31);
    // The letterhead is read once, outside the timings.
    const QStringList letterhead = Letterhead::load(db);
    const QString pdf = dir.filePath(QStringLiteral("owner.pdf"));
    std::vector<double> tenantMs, tenantCpu, ownerMs, ownerCpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        qint64 cpu = cpuMs();
        const TenantStatement s = TenantStatement::load(db, tid, first, last);
        std::unique_ptr<Report> tenant = StatementReports::tenantStatement(s, letterhead);
        CapturedPages pages;
        // The tenant statement is rendered into captured pages in memory, with every page laid
        // out; the owner statement goes to a PDF file.
        const int tenantPages = ReportEngine::render(*tenant, pages);
        tenantMs.push_back(msSince(timer));
        tenantCpu.push_back(double(cpuMs() - cpu));

        timer.restart();
        cpu = cpuMs();
        const OwnerAccount a = OwnerAccount::load(db, oid, yearFrom, yearTo);
        std::unique_ptr<Report> owner = StatementReports::ownerStatement(a, letterhead);
        ReportOutput::writePdf(*owner, pdf);
        ownerMs.push_back(msSince(timer));
        ownerCpu.push_back(double(cpuMs() - cpu));
        out << "  statements run " << i + 1 << ": tenant " << tid << ", " << s.lines.size()
            << " lines, " << tenantPages << " pages in " << tenantMs.back() << " ms; owner " << oid
            << ", " << a.units.size() << " units, income " << a.income.format() << " in "
            << yearFrom.year() << ", to PDF in " << ownerMs.back() << " ms\n";
        out.flush();
    }
    figures.append({QStringLiteral("tenant statement, ten years, to its pages, large"),
                    median(tenantMs), QStringLiteral("ms"), 500});
    figures.append({QStringLiteral("owner statement, largest owner, one year to PDF, large"),
                    median(ownerMs), QStringLiteral("ms"), 5000});
    figures.append({QStringLiteral("tenant statement, processor time"), median(tenantCpu),
                    QStringLiteral("ms"), 0});
    figures.append({QStringLiteral("owner statement, processor time"), median(ownerCpu),
                    QStringLiteral("ms"), 0});
}

// The name of a figure measured on huge: its size word replaced, or added when the part
// names no size (or named it "large" whatever the fixture).
QString hugeName(const QString& name)
{
    // "opening the tenants window, large" becomes "…, huge". "raw insert rate, same rows" gets ",
    // huge" appended. A name that already says huge is kept as it is.
    static const QRegularExpression large(QStringLiteral("\\blarge\\b"));
    static const QRegularExpression huge(QStringLiteral("\\bhuge\\b"));
    if (name.contains(huge))
        return name;
    if (name.contains(large))
        return QString(name).replace(large, QStringLiteral("huge"));
    return name + QStringLiteral(", huge");
}

// Figures whose output or work grows with the portfolio itself (a report of every line of a
// year, of every unit or tenant; a copy or check of the whole file; posting every unit's
// month): on huge their ratio is taken per line, that is divided by the portfolios' size ratio.
bool growsWithPortfolio(const QString& name)
{
    // Matched as prefixes, so the size word later in a name does not matter.
    static const char* const prefixes[] = {"posting catch-up, twelve months",
                                           "schema upgrade of an older fixture",
                                           "cashbook report, one year",
                                           "income by building, ten years",
                                           "tenants list to its preview",
                                           "aged-receivables to PDF",
                                           "rent-roll to PDF",
                                           "backup of the",
                                           "backup file of the",
                                           "restore of the",
                                           "restore's check",
                                           "full validation of the"};
    for (const char* prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Pairs the figures one part measured on huge with the same part's on large, in the order the
// part appends them.
void pairWithLarge(const QList<Figure>& onLarge, QList<Figure>& onHuge, double sizeRatio)
{
    // Each large figure pairs at most once, in order, so repeated names pair first with first. A
    // pair needs the same unit and either the same name or the large name with huge put in:
    // "start-up to idle window, large, user control on" pairs with the huge run's "…, huge, …".
    QList<bool> used(onLarge.size(), false);
    for (Figure& f : onHuge) {
        for (qsizetype i = 0; i < onLarge.size(); ++i) {
            const Figure& l = onLarge.at(i);
            if (used.at(i) || l.unit != f.unit || (l.name != f.name && hugeName(l.name) != f.name))
                continue;
            used[i] = true;
            f.paired = true;
            f.onLarge = onLarge.at(i).value;
            // The name checked here is still the huge run's own, before the renaming below.
            f.perSize = growsWithPortfolio(f.name) ? sizeRatio : 1;
            break;
        }
        // Every huge figure is renamed, whether it was paired or not.
        f.name = hugeName(f.name);
    }
}

int runAll(const QString& program, const QString& fixtures, int runs, const QString& only,
           bool huge)
{
    auto wanted = [&only](const char* part) {
        // An empty --only runs every part.
        return only.isEmpty() || only == QLatin1String(part);
    };
    QList<Figure> figures;
    const QString small = fixtures + QStringLiteral("/small.fdb");
    const QString large = fixtures + QStringLiteral("/large.fdb");
    const QString hugeFile = fixtures + QStringLiteral("/huge.fdb");
    // Every fixture needed is checked before any measuring starts.
    for (const QString& file :
         huge ? QStringList{small, large, hugeFile} : QStringList{small, large})
        if (!QFile::exists(file)) {
            out << "missing fixture " << file << '\n';
            return 1;
        }
    // The huge portfolio's units over the large one's, used as perSize for figures that grow with
    // the portfolio.
    const double sizeRatio = double(PortfolioSize::named(QStringLiteral("huge")).units) /
                             PortfolioSize::named(QStringLiteral("large")).units;

    // Each part measured on one fixture; SIZE is the fixture's size word.
    using Part = std::function<void(const QString& fixture, const QString& size, QList<Figure>&)>;
    // The parts, in the order they run and print. Each receives the fixture and its size word.
    const std::vector<std::pair<const char*, Part>> parts = {
        {"startup",
         [&](const QString& f, const QString& size, QList<Figure>& into) {
             for (bool on : {false, true})
                 measureStartup(program, f, size, on, runs, into);
         }},
        {"charges", [&](const QString& f, const QString&,
                        QList<Figure>& into) { measureOpenCharges(f, into); }},
        {"screens", [&](const QString& f, const QString&,
                        QList<Figure>& into) { measureScreens(f, runs, into); }},
        {"shared", [&](const QString& f, const QString&,
                       QList<Figure>& into) { measureSharedTables(program, f, runs, into); }},
        {"posting",
         [&](const QString& f, const QString&, QList<Figure>& into) {
             measurePosting(f, runs, into);
             measurePostingStop(f, runs, into);
         }},
        {"report", [&](const QString& f, const QString&,
                       QList<Figure>& into) { measureReport(program, f, runs, into); }},
        {"reports", [&](const QString& f, const QString&,
                        QList<Figure>& into) { measureCatalogue(program, f, runs, into); }},
        {"payment", [&](const QString& f, const QString&,
                        QList<Figure>& into) { measurePayment(program, f, runs, into); }},
        {"maintenance", [&](const QString& f, const QString&,
                            QList<Figure>& into) { measureMaintenance(f, runs, into); }},
        {"cashbook", [&](const QString& f, const QString&,
                         QList<Figure>& into) { measureCashbook(program, f, runs, into); }},
        {"history", [&](const QString& f, const QString&,
                        QList<Figure>& into) { measureHistory(program, f, runs, into); }},
        {"overview", [&](const QString& f, const QString&,
                         QList<Figure>& into) { measureOverview(program, f, runs, into); }},
        {"backup", [&](const QString& f, const QString&,
                       QList<Figure>& into) { measureBackup(f, runs, into); }},
        {"statements", [&](const QString& f, const QString&,
                           QList<Figure>& into) { measureStatements(f, runs, into); }},
        {"desks",
         [&](const QString& f, const QString& size, QList<Figure>& into) {
             // Eight clients of 500 payments each, so 4000 payments on this fixture. The rate
             // counts as 0 when the run failed.
             const ServerLoadResult load = measureServerLoad(f, 8, 500);
             out << "desks (" << size << "): " << load.payments << " payments by 8 clients in "
                 << QString::number(load.seconds, 'f', 1) << " s, " << load.conflicts
                 << " refused as changed at another desk and taken again\n";
             if (!load.ok)
                 out << "desks: FAULT " << load.error << '\n';
             into.append({QStringLiteral("8 desks on a server, payments per second"),
                          load.ok ? load.throughput() : 0, QStringLiteral("/s"), 50, false});
             into.append({QStringLiteral("8 desks on a server, one payment, p99"), load.p99Ms,
                          QStringLiteral("ms"), 1000});
             into.append({QStringLiteral("8 desks on a server, one payment, median"), load.p50Ms,
                          QStringLiteral("ms"), 0});
         }},
    };

    // Start-up alone is also measured on small, before the parts and without a huge pair.
    if (wanted("startup"))
        for (bool on : {false, true})
            measureStartup(program, small, QStringLiteral("small"), on, runs, figures);
    for (const auto& [part, run] : parts) {
        if (!wanted(part))
            continue;
        QList<Figure> onLarge;
        // Each part runs on large, then on huge when asked, and the huge figures are paired with
        // these.
        run(large, QStringLiteral("large"), onLarge);
        figures += onLarge;
        if (huge) {
            QList<Figure> onHuge;
            run(hugeFile, QStringLiteral("huge"), onHuge);
            pairWithLarge(onLarge, onHuge, sizeRatio);
            figures += onHuge;
        }
        // The new-database figures follow the start-up part once, whatever the sizes.
        if (qstrcmp(part, "startup") == 0)
            measureNewDatabase(runs, figures);
    }

    QJsonArray json;
    out << '\n';
    for (const Figure& f : figures) {
        // Ratio units print with two decimals and the rest with none. Names are padded to 52
        // characters so the columns line up.
        out << QStringLiteral("%1  %2 %3  budget %4 %5  %6\n")
                   .arg(f.name.leftJustified(52))
                   .arg(f.value, 0, 'f', f.unit == QLatin1String("ratio") ? 2 : 0)
                   .arg(f.unit)
                   .arg(f.lowerIsBetter ? QStringLiteral("<=") : QStringLiteral(">="))
                   .arg(f.budget)
                   .arg(f.budget == 0 ? QStringLiteral("info")
                        : f.pass()    ? QStringLiteral("pass")
                                      : QStringLiteral("FAIL"));
        QJsonObject o;
        o[QStringLiteral("name")] = f.name;
        o[QStringLiteral("value")] = f.value;
        o[QStringLiteral("unit")] = f.unit;
        o[QStringLiteral("budget")] = f.budget;
        o[QStringLiteral("result")] = f.budget == 0 ? QStringLiteral("info")
                                      : f.pass()    ? QStringLiteral("pass")
                                                    : QStringLiteral("fail");
        // Paired figures carry the large value and, when they have a ratio, its result. ratio_per
        // marks a ratio divided by the size ratio.
        if (f.paired) {
            o[QStringLiteral("large")] = f.onLarge;
            if (f.hasRatio()) {
                o[QStringLiteral("ratio")] = f.ratio();
                if (f.perSize != 1)
                    o[QStringLiteral("ratio_per")] = QStringLiteral("line");
                o[QStringLiteral("ratio_result")] =
                    f.ratioPass() ? QStringLiteral("pass") : QStringLiteral("fail");
            }
        }
        json.append(o);
    }
    if (huge) {
        // Side by side: huge against large, the ratio judged as the cost growing with history.
        out << "\nhuge against large (ratio huge/large; \"per line\": divided by " << sizeRatio
            << ", the portfolios' size ratio):\n";
        int failed = 0;
        for (const Figure& f : std::as_const(figures)) {
            if (!f.paired)
                continue;
            const int decimals = f.unit == QLatin1String("ratio") ? 2 : 0;
            out << QStringLiteral("%1  large %2 %3  huge %4 %3  %5  %6\n")
                       .arg(f.name.leftJustified(52))
                       .arg(f.onLarge, 0, 'f', decimals)
                       .arg(f.unit)
                       .arg(f.value, 0, 'f', decimals)
                       .arg(f.hasRatio()
                                ? QStringLiteral("ratio %1%2")
                                      .arg(f.ratio(), 0, 'f', 2)
                                      .arg(f.perSize != 1 ? QStringLiteral(" per line") : QString())
                                : QStringLiteral("ratio -"))
                       .arg(!f.hasRatio()   ? QStringLiteral("info")
                            : f.ratioPass() ? QStringLiteral("pass")
                                            : QStringLiteral("FAIL"));
            // Unpaired figures were skipped above. Paired ones without a ratio pass, so they are
            // not counted as failed.
            failed += f.ratioPass() ? 0 : 1;
        }
        out << failed << " ratio" << (failed == 1 ? "" : "s") << " failed\n";
    }
    out << '\n' << QJsonDocument(json).toJson(QJsonDocument::Indented);
    // Returns 0 even when budgets fail; the results are in the output.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Created first, because every mode may build widgets.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child modes are chosen by the first argument, provided enough arguments follow it. A mode
    // word with too few arguments falls through and is taken as FIXTURES_DIR.
    if (args.size() >= 4 && args.at(1) == QLatin1String("startup"))
        return runStartup(args.at(2), args.at(3) == QLatin1String("on"));
    if (args.size() >= 3 && args.at(1) == QLatin1String("windows"))
        return runWindows(args.at(2));
    if (args.size() >= 5 && args.at(1) == QLatin1String("report"))
        return runReport(args.at(2), args.at(3).toInt(), args.at(4),
                         args.size() >= 6 && args.at(5) == QLatin1String("generated"));
    if (args.size() >= 7 && args.at(1) == QLatin1String("catalogue"))
        return runCatalogueReport(args.at(2), args.at(3),
                                  QDate::fromString(args.at(4), Qt::ISODate),
                                  QDate::fromString(args.at(5), Qt::ISODate), args.at(6));
    if (args.size() >= 3 && args.at(1) == QLatin1String("tenants-preview"))
        return runTenantsPreview(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("payment"))
        return runPayment(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("cashbook"))
        return runCashbook(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("history"))
        return runHistory(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("overview"))
        return runOverview(args.at(2));
    if (args.size() < 2) {
        out << "Usage: keystead-bench FIXTURES_DIR [--runs N] [--size large|huge] [--only "
               "startup|charges|screens|shared|posting|report|reports|payment|maintenance|cashbook|"
               "history|overview|backup|statements|desks]"
               "\n";
        return 2;
    }
    int runs = 3;
    // An index above 0 skips the program name. A value below 1 or not a number gives one run.
    const int r = args.indexOf(QStringLiteral("--runs"));
    if (r > 0 && r + 1 < args.size())
        runs = std::max(1, args.at(r + 1).toInt());
    const int o = args.indexOf(QStringLiteral("--only"));
    const QString only = (o > 0 && o + 1 < args.size()) ? args.at(o + 1) : QString();
    const int z = args.indexOf(QStringLiteral("--size"));
    const QString size = (z > 0 && z + 1 < args.size()) ? args.at(z + 1) : QString();
    // Only large or huge are accepted, and large runs the same as giving no --size.
    if (!size.isEmpty() && size != QLatin1String("large") && size != QLatin1String("huge")) {
        out << "--size must be large or huge\n";
        return 2;
    }
    // The bench passes its own path, so the child modes run this same program.
    return runAll(app.applicationFilePath(), args.at(1), runs, only, size == QLatin1String("huge"));
}
