// Several desks on one database served by a private Firebird server on loopback.
#include "data/Database.h"
#include "data/Desks.h"
#include "data/SchemaUpgrade.h"
#include "ledger/Payment.h"
#include "shell/AppState.h"
#include "shell/DeskEvents.h"
#include "shell/SharedTables.h"
#include "support/FirebirdServer.h"
#include "support/TestDb.h"

#include "data/Dataset.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// A tenant of unit 10 with two open charges of 100.00 (CHID 1 and 2), and 150 recurring rents
// whose twelve monthly periods of 2026 are due.
const char* const Fixture[] = {
    "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
    "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
    "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, PERDAY, "
    "LFD, APPLIED) values (1, 1, 10, 'Rent', '2026-11-01', 100, 100, 0, 0, 0, 0)",
    "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, PERDAY, "
    "LFD, APPLIED) values (2, 1, 10, 'Rent', '2026-12-01', 100, 100, 0, 0, 0, 0)",
    "set generator GEN_CHARGES_ID to 2",
    "execute block as declare i integer = 1; begin while (i <= 150) do begin "
    "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, NEXTDATE, "
    "COMPLETED) values (:i, 1000 + :i, 1000 + :i, 'Rent', 500, 3, '2026-01-01', '2030-12-31', "
    "'2026-01-01', 0); i = i + 1; end end"};

// Reads the statement's single value through QVariant::toInt, so a null or non-numeric result
// counts as 0.
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Another desk: keystead-admin with the server's login, its password on its input.
QProcess* startAdmin(const QString& host, const QStringList& args)
{
    // The caller owns the returned process; each test here holds it in a unique_ptr.
    auto* p = new QProcess;
    p->start(QStringLiteral(KEYSTEAD_ADMIN),
             QStringList{QStringLiteral("--server"), host, QStringLiteral("--password-stdin")} +
                 args);
    // The password goes on standard input, and the channel is closed at once so the program sees
    // end of input after the one line.
    p->write(QByteArray(FirebirdServer::Password) + '\n');
    p->closeWriteChannel();
    return p;
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdServer> m_server;
    QString m_path; // the database's connection string
    QString m_file; // its path on the server

private slots:
    void initTestCase()
    {
        // One server serves every test function; the login is set for all connections before any
        // of them connects.
        m_server = std::make_unique<FirebirdServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        Database::setServerLogin(QLatin1String(FirebirdServer::User),
                                 QLatin1String(FirebirdServer::Password));
    }

    void init()
    {
        // Slots run in declaration order, so the first data row of refusals gets desks1.fdb, a
        // file that exists. The wrong-password row is therefore refused for its login, not for a
        // missing file.
        static int n = 0;
        m_file = QStringLiteral("desks%1.fdb").arg(++n);
        // Each test function and each data row gets a fresh copy of the template, so one test's
        // payments or postings never reach the next.
        m_path = m_server->copyTemplate(m_file);
        Database db(QStringLiteral("fixture"));
        QString error;
        // The fixture rows are written through a connection of their own, which closes when init
        // returns.
        QVERIFY2(db.Connect(m_path, &error), qPrintable(error));
        for (const char* statement : Fixture)
            db.exec(QLatin1String(statement));
    }

    // What the user is told when the server refuses: the server's name in each.
    void refusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("login");
        QTest::newRow("wrong password") << "nope"
                                        << "desks1.fdb" << true;
        QTest::newRow("no such database") << FirebirdServer::Password << "missing.fdb" << false;
    }
    void refusals()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, login);
        // The global login is changed only for this connection and restored before any check. A
        // failing QVERIFY returns early and would otherwise leave the wrong password for every
        // later test.
        Database::setServerLogin(QLatin1String(FirebirdServer::User), password);
        Database db(QStringLiteral("refused"));
        QString error;
        const bool opened = db.Connect(m_server->database(database), &error);
        Database::setServerLogin(QLatin1String(FirebirdServer::User),
                                 QLatin1String(FirebirdServer::Password));
        QVERIFY(!opened);
        const QString host = m_server->host();
        // The expected text is filled with the server's host and either the user name or the
        // database's path as the server sees it.
        QCOMPARE(error, login ? Database::BadLogin.arg(host, QStringLiteral("SYSDBA"))
                              : Database::NoDatabase.arg(host, m_server->file(database)));
    }

    // Both desks open the payment screen; the first to confirm wins, the second is refused
    // with the message and leaves nothing behind, its whole screen undone.
    void twoPaymentsForOneTenant()
    {
        Database a(QStringLiteral("deskA")), b(QStringLiteral("deskB"));
        QVERIFY(a.Connect(m_path));
        QVERIFY(b.Connect(m_path));
        // Both payment screens are built from the same unit read at desk A, so both start from the
        // same open charges.
        const PaymentUnit unit = *PaymentUnit::ofTenant(a, 1);
        Payment first(a, unit);
        Payment second(b, unit);
        // The second desk's screen has work of its own: a one-time charge.
        second.addCharge(QStringLiteral("Keys"), Money::fromCents(500), QDate(2026, 12, 1));

        // The first desk confirms completely before the second desk touches the charge.
        first.apply(1, Money::fromCents(10000));
        first.setReceived(Money::fromCents(10000), Money(), Money());
        QVERIFY(first.confirm().transId > 0);

        // The refusal is expected at apply, not at confirm, because charge 1 has already been paid
        // elsewhere.
        try {
            second.apply(1, Money::fromCents(10000));
            QFAIL("the second payment was taken");
        } catch (const PaymentRefused& e) {
            QCOMPARE(e.message(), Payment::ChangedElsewhere);
        }
        // After the refusal, the second screen is closed along with its one-time Keys charge.
        QVERIFY(!second.isOpen());

        Database check(QStringLiteral("check"));
        QVERIFY(check.Connect(m_path));
        // Only the first desk's payment remains: one transaction and one payment. No Keys charge
        // was saved. Charge 1 is paid down from 100 to 0, and charge 2 is untouched.
        QCOMPARE(count(check, QStringLiteral("select count(*) from trans")), 1);
        QCOMPARE(count(check, QStringLiteral("select count(*) from payments")), 1);
        QCOMPARE(count(check, QStringLiteral("select count(*) from charges where type = 'Keys'")),
                 0);
        QCOMPARE(check.scalar(QStringLiteral("select AMT from charges where CHID = 1")).toInt(), 0);
        QCOMPARE(check.scalar(QStringLiteral("select APPLIED from charges where CHID = 2")).toInt(),
                 0);
    }

    // Two desks post at start-up at the same moment: every period once.
    void postingAtTwoDesksAtOnce()
    {
        // The server's own file path is passed, with today fixed at 2026-12-01. The fixture's
        // rents start at 2026-01-01, which makes twelve periods due.
        const QStringList onServer = {QStringLiteral("post-due"), m_server->file(m_file),
                                      QStringLiteral("--today"), QStringLiteral("2026-12-01")};
        std::unique_ptr<QProcess> one(startAdmin(m_server->host(), onServer));
        std::unique_ptr<QProcess> two(startAdmin(m_server->host(), onServer));
        // Both processes run at the same time; each one is given up to two minutes and must exit
        // with 0.
        for (QProcess* p : {one.get(), two.get()}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        Database db(QStringLiteral("check"));
        QVERIFY(db.Connect(m_path));
        // 150 rents times 12 periods gives 1800 charges. The distinct count equals it, so no
        // period was posted twice. Every rent's NEXTDATE is also moved past the last posted
        // period.
        QCOMPARE(count(db, QStringLiteral("select count(*) from charges where APID > 1000")),
                 150 * 12);
        QCOMPARE(count(db, QStringLiteral("select count(*) from (select distinct APID, FORDATE "
                                          "from charges where APID > 1000)")),
                 150 * 12);
        QCOMPARE(count(db, QStringLiteral("select count(*) from recur where NEXTDATE <> "
                                          "'2027-01-01'")),
                 0);
    }

    // A change committed at one desk shows in the other's shared tables without a restart.
    void changeAtOneDeskShowsAtTheOther()
    {
        AppState here;
        QVERIFY(here.db.Connect(m_path));
        QString error;
        // The shared tables are opened before listening begins, so the tenant from the fixture is
        // already loaded as one row.
        QVERIFY2(here.OpenSharedTables(&error), qPrintable(error));
        here.listenToOtherDesks();
        QVERIFY(here.deskEvents());
        Dataset& tenants = *here.tables().Tenants;
        QCOMPARE(tenants.rowCount(), 1);

        // The other desk pays 100 in cash against charge 2 and commits it in a separate process.
        std::unique_ptr<QProcess> other(
            startAdmin(m_server->host(),
                       {QStringLiteral("pay"), m_server->file(m_file), QStringLiteral("--tenant"),
                        QStringLiteral("1"), QStringLiteral("--cash"), QStringLiteral("100"),
                        QStringLiteral("--apply"), QStringLiteral("2=100")}));
        QVERIFY(other->waitForFinished(60000));
        QVERIFY2(other->exitCode() == 0, other->readAllStandardError().constData());
        Dataset& trans = *here.tables().Trans;
        // QTRY_COMPARE_WITH_TIMEOUT keeps the event loop running while it polls, so the other
        // desk's event can arrive and reload Trans within 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(trans.rowCount(), 1, 30000);

        Database there(QStringLiteral("there"));
        QVERIFY(there.Connect(m_path));
        // A plain insert from a second connection must reach the shared tenants table as well, not
        // only a payment.
        there.exec(
            QStringLiteral("insert into tenants (TID, ID, LASTNAME) values (2, 'T2', 'Ng')"));
        QTRY_COMPARE_WITH_TIMEOUT(tenants.rowCount(), 2, 30000);
    }

    // Who is connected, and an upgrade that waits until the others have gone.
    void upgradeWaitsForTheOthers()
    {
        Database db;
        QVERIFY(db.Connect(m_path));
        // This program's own connections are not other desks.
        Database mine(QStringLiteral("mine"));
        QVERIFY(mine.Connect(m_path));
        // Both db and mine belong to this process, so neither of them is counted as another desk.
        QCOMPARE(Desks::others(db).size(), 0);

        // Dropping the trigger leaves the upgrade real work to do. The check after the upgrade
        // expects the trigger to exist again.
        db.exec(QStringLiteral("drop trigger CHARGES_CHANGED"));
        {
            // FileHolder keeps a connection open from a separate program, which the desk list
            // reports as holddb.
            FileHolder other(m_path);
            QVERIFY2(other.isHolding(), qPrintable(other.error()));
            const QList<Desks::Desk> desks = Desks::others(db);
            QCOMPARE(desks.size(), 1);
            QVERIFY2(desks.first().program.contains(QLatin1String("holddb")),
                     qPrintable(desks.first().program));

            // While another desk is connected, the upgrade is refused with that reason and runs no
            // statement at all.
            const UpgradeResult refused = UpgradeSchema(db);
            QVERIFY(!refused.ok);
            QVERIFY2(refused.error.contains(QLatin1String("while other desks are connected")),
                     qPrintable(refused.error));
            QVERIFY(refused.statements.isEmpty());
        }
        // The holder has gone out of scope here, so the same upgrade now succeeds.
        const UpgradeResult done = UpgradeSchema(db);
        QVERIFY2(done.ok, qPrintable(done.error));
        QCOMPARE(count(db, QStringLiteral("select count(*) from RDB$TRIGGERS where "
                                          "RDB$TRIGGER_NAME = 'CHARGES_CHANGED'")),
                 1);
    }

    // Last: the server goes away.
    void serverDown()
    {
        // The host is read before the server stops. Serverdown runs last in declaration order, and
        // init has already copied its file while the server was still up.
        const QString host = m_server->host();
        m_server->stop();
        Database db(QStringLiteral("down"));
        QString error;
        QVERIFY(!db.Connect(m_path, &error));
        QCOMPARE(error, Database::ServerDown.arg(host));
    }
};

// GUI-less main: the tests need an event loop and QProcess but no windows.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
