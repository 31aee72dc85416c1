#include "data/Clock.h"
#include "data/SqlText.h"
#include "support/TestDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The built programs, started for real and stopped the way a system shutdown or kill does.
// They run on the real clock, so the fixtures are dated from today. Each test waits for the
// program to say that it has come where the signal is to find it: the window program through
// the test driver (tests/support/Driver.cpp, loaded with LD_PRELOAD), keystead-admin through
// KEYSTEAD_STOP_WAIT_AT, which holds it at a given stop check until the signal has come.

namespace {

// A started program whose output is read a line at a time.
class Program
{
public:
    QProcess process;
    QStringList out, err; // every line read so far

    // Waits for a line on CHANNEL that starts with START; false when the program ends or a
    // minute passes first (the bound of a hung program, not a measure of speed).
    bool waitForLine(QProcess::ProcessChannel channel, const QString& start)
    {
        QStringList& lines = channel == QProcess::StandardOutput ? out : err;
        process.setReadChannel(channel);
        const QDeadlineTimer deadline(60000);
        for (;;) {
            while (process.canReadLine()) {
                lines << QString::fromUtf8(process.readLine()).trimmed();
                if (lines.last().startsWith(start))
                    return true;
            }
            if (deadline.hasExpired())
                return false;
            // False once the program has ended (or the minute is over) with no more lines.
            if (!process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) &&
                !process.canReadLine())
                return false;
        }
    }

    // One command to the test driver.
    void tell(const QString& command)
    {
        process.write(command.toUtf8() + '\n');
        process.waitForBytesWritten();
    }

    // Sends SIGNAL (none for 0) and waits for the program to end (a minute at most: a hung
    // program fails the test instead of holding the suite); true when it ended by itself.
    bool stop(int signal)
    {
        if (signal != 0)
            ::kill(pid_t(process.processId()), signal);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            qWarning("still running a minute after the signal");
            return false;
        }
        process.setReadChannel(QProcess::StandardOutput);
        while (process.canReadLine())
            out << QString::fromUtf8(process.readLine()).trimmed();
        err << QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        if (process.exitStatus() != QProcess::NormalExit)
            qWarning("the program crashed:\n%s", qPrintable(errText()));
        return process.exitStatus() == QProcess::NormalExit;
    }
    QString errText() const { return err.join(QLatin1Char('\n')); }
};

// The window program in a folder of its own: a copy of it, which takes its data folder from
// beside itself, a copy of the template database there, and settings of its own (no login).
class WindowProgram : public Program
{
public:
    WindowProgram()
    {
        const QString program = m_dir.filePath(QStringLiteral("keystead"));
        QFile::copy(QStringLiteral(KEYSTEAD_APP), program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_dir.path()).mkpath(QStringLiteral("MYDATA"));
        QDir(m_dir.path()).mkpath(QStringLiteral("config/Marbleway"));
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestDb::copyTemplate(databasePath());
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("2008/data/PasswordChecking"), 0);
    }

    QString databasePath() const { return m_dir.filePath(QStringLiteral("MYDATA/DATA.FDB")); }
    QString settingsPath() const
    {
        return m_dir.filePath(QStringLiteral("config/Marbleway/keystead.conf"));
    }

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KEYSTEAD_DRIVER));
        // A sanitizer build wants its runtime first; the driver comes before it here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
        process.setProcessEnvironment(env);
        process.start(m_dir.filePath(QStringLiteral("keystead")), {});
    }

    bool waitFor(const char* line)
    {
        const bool seen = waitForLine(QProcess::StandardOutput, QLatin1String(line));
        if (!seen)
            qWarning("waited for \"%s\"; the program said:\n%s", line,
                     qPrintable(out.join(QLatin1Char('\n'))));
        return seen;
    }
    void tell(const char* command) { Program::tell(QLatin1String(command)); }

    // The Tenants window open, showing a search.
    bool searchTenants()
    {
        tell("trigger tenants");
        tell("type criteriaEdit Ann");
        tell("click searchButton");
        tell("say searched");
        return waitFor("searched");
    }

    // The settings were written back at the close.
    bool settingsWritten() const
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        return s.contains(QStringLiteral("2008/data/printrec")) &&
               s.value(QStringLiteral("2008/data/PasswordChecking")).toInt() == 0;
    }

private:
    QTemporaryDir m_dir;
};

// Recurring charges whose NEXTDATE and charges disagree: each row either has no charge and its
// first NEXTDATE, or all its PERIODS weekly charges and the NEXTDATE after them. Each row bills
// its own tenant.
int halfWritten(Database& db, const QDate& first, int periods)
{
    QHash<int, int> charges;
    QSqlQuery c = db.select(QStringLiteral("select tid, count(*) from charges group by tid"));
    while (c.next())
        charges.insert(c.value(0).toInt(), c.value(1).toInt());
    int bad = 0;
    QSqlQuery r = db.select(QStringLiteral("select tid, nextdate from recur"));
    while (r.next()) {
        const int n = charges.value(r.value(0).toInt());
        const QDate next = r.value(1).toDate();
        if (!((n == 0 && next == first) || (n == periods && next == first.addDays(7 * periods))))
            ++bad;
    }
    return bad;
}

// ROWS weekly recurring charges, each PERIODS weeks overdue, each for its own tenant and unit.
void addOverdueRows(Database& db, int rows, int periods)
{
    const QDate today = Clock::today();
    Transaction t(db);
    QSqlQuery q = db.prepare(QStringLiteral(
        "insert into recur (recid, apid, tid, type, amount, freq, startdate, enddate, nextdate, "
        "completed, latefee, perday) values (?, ?, ?, 'Rent', 100, 5, ?, ?, ?, 0, 0, 0)"));
    const QDate first = today.addDays(-7 * (periods - 1));
    for (int i = 1; i <= rows; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, i);
        q.bindValue(2, i);
        q.bindValue(3, first);
        q.bindValue(4, today.addYears(1));
        q.bindValue(5, first);
        db.execPrepared(q);
    }
    t.commit();
}

// Tenant T1 rents unit 10 under an agreement and owes rent that fell due ten days ago, with a
// late fee; nothing is due for posting.
void addOverdueTenant(Database& db)
{
    const QDate today = Clock::today();
    Transaction t(db);
    for (const char* s : {
             "insert into owners (OID, CODE) values (1, 'OWN')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "set generator gen_charges_id to 100",
         })
        db.exec(QLatin1String(s));
    QSqlQuery charge = db.prepare(QStringLiteral(
        "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, "
        "PERDAY, LFD, APPLIED) values (1, 1, 10, 'Rent', ?, 500, 500, 25, 2.5, 0, 0)"));
    charge.addBindValue(today.addDays(-10));
    db.execPrepared(charge);
    QSqlQuery recur = db.prepare(QStringLiteral(
        "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, NEXTDATE, "
        "COMPLETED) values (1, 10, 1, 'Rent', 500, 3, ?, ?, ?, 0)"));
    recur.addBindValue(today.addMonths(-2));
    recur.addBindValue(today.addYears(1));
    recur.addBindValue(today.addMonths(1));
    db.execPrepared(recur);
    t.commit();
}

} // namespace

class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void programClosesAsFileCloseDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void programClosesAsFileCloseDoes()
    {
        QFETCH(int, signal);
        WindowProgram p;
        {
            // Three weekly charges to post at start-up, then the late-charges warning waits
            // for an answer.
            Database db(QStringLiteral("fixture"));
            QVERIFY(db.Connect(p.databasePath()));
            addOverdueRows(db, 1, 3);
        }
        p.start();
        QVERIFY(p.waitFor("shown messageBox: There are late charges!"));
        QVERIFY(p.stop(signal));
        QCOMPARE(p.process.exitCode(), 0);
        QVERIFY2(!p.errText().contains(QLatin1String("terminate")), qPrintable(p.errText()));

        // The settings were written back and the database reopens, nothing half-written.
        QVERIFY(p.settingsWritten());
        Database db(QStringLiteral("after"));
        QVERIFY(db.Connect(p.databasePath()));
        QCOMPARE(halfWritten(db, Clock::today().addDays(-14), 3), 0);
    }

    // The payment screen open, its late fee billed, and the Tenants window showing a search:
    // the signal cancels the screen as its Cancel would, and the program closes as File >
    // Close does, the child windows gone before the database.
    void paymentScreenIsCancelledByTheStop()
    {
        WindowProgram p;
        {
            Database db(QStringLiteral("fixture"));
            QVERIFY(db.Connect(p.databasePath()));
            addOverdueTenant(db);
        }
        p.start();
        QVERIFY(p.waitFor("shown messageBox: There are late charges!"));
        p.tell("click OK");
        QVERIFY(p.waitFor("started 1"));
        QVERIFY(p.searchTenants());
        p.tell("trigger collectRent");
        QVERIFY(p.waitFor("shown TSelTen"));
        p.tell("type searchEdit T1");
        p.tell("click okButton");
        QVERIFY(p.waitFor("shown messageBox: Do you want to bill late fees?"));
        p.tell("click Yes");
        QVERIFY(p.waitFor("shown TChargeForm"));

        QVERIFY(p.stop(SIGTERM));
        QCOMPARE(p.process.exitCode(), 0);
        QVERIFY2(!p.errText().contains(QLatin1String("terminate")), qPrintable(p.errText()));
        QVERIFY(p.settingsWritten());

        // The late fee was billed in the payment's transaction, which was rolled back.
        Database db(QStringLiteral("after"));
        QVERIFY(db.Connect(p.databasePath()));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select coalesce(LFD, 0) from charges where CHID = 1"))
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from trans")).toInt(), 0);
    }

    // A child window gives its search back as it goes, which the database must still be there
    // for: File > Close and a stop signal alike.
    void childWindowsCloseBeforeTheDatabase_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("File > Close") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void childWindowsCloseBeforeTheDatabase()
    {
        QFETCH(int, signal);
        WindowProgram p;
        {
            Database db(QStringLiteral("fixture"));
            QVERIFY(db.Connect(p.databasePath()));
            addOverdueTenant(db);
        }
        p.start();
        QVERIFY(p.waitFor("shown messageBox: There are late charges!"));
        p.tell("click OK");
        QVERIFY(p.waitFor("started 1"));
        QVERIFY(p.searchTenants());
        if (signal == 0) {
            p.tell("trigger close");
            QVERIFY(p.stop(0));
        } else {
            QVERIFY(p.stop(signal));
        }
        QCOMPARE(p.process.exitCode(), 0);
        QVERIFY2(!p.errText().contains(QLatin1String("terminate")), qPrintable(p.errText()));
        QVERIFY(p.settingsWritten());
    }

    // post-due ends after the recurring charge it is at; what it posted is committed.
    void adminStopsBetweenRecurringCharges()
    {
        TestDb t;
        const int rows = 40, periods = 3;
        addOverdueRows(t.db(), rows, periods);
        t.db().Disconnect();

        Program p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The signal comes at the eleventh recurring charge: ten are posted.
        env.insert(QStringLiteral("KEYSTEAD_STOP_WAIT_AT"), QStringLiteral("11"));
        p.process.setProcessEnvironment(env);
        p.process.start(QStringLiteral(KEYSTEAD_ADMIN), {QStringLiteral("post-due"), t.path()});
        QVERIFY(
            p.waitForLine(QProcess::StandardError, QStringLiteral("waiting for a stop signal")));
        QVERIFY(p.stop(SIGTERM));
        QVERIFY2(p.errText().contains(QLatin1String("stopped by SIGTERM")),
                 qPrintable(p.errText()));
        QCOMPARE(p.process.exitCode(), 128 + SIGTERM);
        QVERIFY2(
            p.errText().contains(QStringLiteral(" %1 recurring charges are left").arg(rows - 10)),
            qPrintable(p.errText()));

        t.reconnect();
        const QDate first = Clock::today().addDays(-7 * (periods - 1));
        QCOMPARE(halfWritten(t.db(), first, periods), 0);
        QCOMPARE(t.db()
                     .scalar(QStringLiteral("select count(*) from recur where nextdate='%1'")
                                 .arg(SqlDate(first)))
                     .toInt(),
                 rows - 10);
    }

    // generate ends between its batches and removes the unfinished file.
    void adminGenerateStopsAndRemovesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("portfolio.fdb"));
        Program p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A tiny portfolio's units make one batch: the third check comes after it, before the
        // expenses.
        env.insert(QStringLiteral("KEYSTEAD_STOP_WAIT_AT"), QStringLiteral("3"));
        p.process.setProcessEnvironment(env);
        p.process.start(
            QStringLiteral(KEYSTEAD_ADMIN),
            {QStringLiteral("generate"), path, QStringLiteral("--size"), QStringLiteral("tiny")});
        QVERIFY(
            p.waitForLine(QProcess::StandardError, QStringLiteral("waiting for a stop signal")));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(p.stop(SIGINT));
        QCOMPARE(p.process.exitCode(), 128 + SIGINT);
        QVERIFY2(p.errText().contains(QLatin1String("stopped by SIGINT")), qPrintable(p.errText()));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
