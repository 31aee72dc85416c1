/*
 * Runs a multi-client payment load against a private Firebird server and checks the books
 * afterwards. measureServerLoad starts the server program in a temporary folder, waits for its
 * READY line, copies the fixture in as DATA.FDB and connects over loopback. One setup connection
 * upgrades the schema and inserts one charge per payment, under keys reserved from the charges
 * generator. Each client thread then opens its own connection and pays its share of those charges,
 * retrying a payment refused as changed elsewhere, and merges its timings under a mutex. A last
 * connection counts payment lines and balances, and every return after the start stops the server
 * first.
 */
#include "ServerLoad.h"

#include "data/Database.h"
#include "data/Money.h"
#include "data/SchemaUpgrade.h"
#include "ledger/Payment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The same login is handed to the private server when it starts and to Database::setServerLogin,
// so every connection below uses the pair the server was started with.
const char* const User = "SYSDBA";
const char* const Password = "pinewheel";
const char* const ChargeType = "Bench load";

// One prepared payment: the tenant to pay for, the charge made for it beforehand, and the amount,
// which is both that charge's balance and the sum paid against it.
struct Job
{
    int tid = 0;
    int chId = 0;
    Money amount;
};

// Nearest-rank percentile of a sorted copy of V: the index is p·(n−1) rounded half up and clamped
// to the last element. With 4000 samples and p = 0.99 that is 3959.01 + 0.5, truncated to 3959. An
// empty vector gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

ServerLoadResult measureServerLoad(const QString& fixture, int clients, int payments)
{
    ServerLoadResult result;
    QTemporaryDir dir;
    QProcess server;
    // Errors from the server go straight to the bench's own stderr, while its stdout stays
    // readable here for the READY line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(
        QStringLiteral(KEYSTEAD_FIREBIRD_SERVER),
        {dir.filePath(QStringLiteral("server")), QLatin1String(User), QLatin1String(Password)});
    QByteArray ready;
    // Reads until the server's first whole line, waiting up to 60 s for each chunk. A server that
    // exits or stays silent leaves READY empty, and the check below then fails the run.
    while (server.waitForReadyRead(60000))
        if (server.canReadLine()) {
            ready = server.readLine().trimmed();
            break;
        }
    // Closes the server's standard input and waits up to 60 s for it to end. Every return after
    // the start goes through this.
    auto stopServer = [&server] {
        server.closeWriteChannel();
        server.waitForFinished(60000);
    };
    if (!ready.startsWith("READY ")) {
        result.error = QStringLiteral("the private Firebird server did not start");
        stopServer();
        return result;
    }
    const QString file = dir.filePath(QStringLiteral("server/DATA.FDB"));
    if (!QFile::copy(fixture, file)) {
        result.error = QStringLiteral("cannot copy %1").arg(fixture);
        stopServer();
        return result;
    }
    // Makes the copy readable and writable by its owner, because the payments below write to it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString path =
        QStringLiteral("127.0.0.1/%1:%2").arg(QString::fromLatin1(ready.mid(6)), file);
    // This is set before any Database below connects, so the setup, client and check connections
    // all use it.
    Database::setServerLogin(QLatin1String(User), QLatin1String(Password));

    // One new charge for each payment, spread over the tenants that have a unit.
    std::vector<Job> jobs;
    {
        Database db(QStringLiteral("bench-load-setup"));
        QString error;
        if (!db.Connect(path, &error)) {
            result.error = error;
            stopServer();
            return result;
        }
        // The fixture is upgraded before any charge is written, so the inserts and payments run
        // against the current schema.
        const UpgradeResult upgrade = UpgradeSchema(db);
        if (!upgrade.ok) {
            result.error = upgrade.error;
            stopServer();
            return result;
        }
        try {
            std::vector<std::pair<int, int>> units; // TID, APID
            // The lowest APID of each tenant stands as that tenant's unit. Tenants with TID 0 or
            // below are left out.
            QSqlQuery q = db.select(QStringLiteral(
                "select min(APID), TID from apartments where TID > 0 group by TID order by TID"));
            while (nextRow(q))
                units.emplace_back(q.value(1).toInt(), q.value(0).toInt());
            if (units.empty())
                throw DbError(QStringLiteral("the portfolio has no tenant with a unit"));
            const int total = clients * payments;
            // Advances the charges generator by TOTAL and returns its new value, so the keys in
            // between are reserved. With the generator at 1000 and 4000 jobs, LAST is 5000 and
            // keys 1001 to 5000 are used.
            const int last = db.scalar(QStringLiteral("SELECT Gen_ID(GEN_CHARGES_ID,%1) FROM "
                                                      "RDB$DATABASE")
                                           .arg(total))
                                 .toInt();
            // All the charges go in under one transaction, committed after the last insert.
            Transaction t(db);
            QSqlQuery insert = db.prepare(QStringLiteral(
                "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, "
                "LATEFEEFLAT, PERDAY, APPLIED, PAID, LFD, MEMO) values (?, ?, ?, ?, "
                "'2026-12-01', ?, ?, 0, 0, 0, 0, 0, '')"));
            for (int i = 0; i < total; ++i) {
                // Neighbouring jobs go to different clients, and now and then two clients pay
                // the same tenant at once.
                const auto& [tid, apId] = units[size_t(i * 7) % units.size()];
                // Job i takes tenant (7·i) mod n and key last − total + 1 + i. Amounts cycle from
                // 1000 to 5999 cents.
                const Job job{tid, last - total + 1 + i, Money::fromCents(1000 + i % 5000)};
                insert.bindValue(0, job.chId);
                insert.bindValue(1, tid);
                insert.bindValue(2, apId);
                insert.bindValue(3, QLatin1String(ChargeType));
                insert.bindValue(4, job.amount.toSql());
                insert.bindValue(5, job.amount.toSql());
                db.execPrepared(insert);
                // JOBS is indexed by insertion order i, and the threads rely on that index below.
                jobs.push_back(job);
            }
            t.commit();
        } catch (const DbError& e) {
            result.error = e.message();
            stopServer();
            return result;
        }
    }

    std::mutex lock;
    std::vector<double> times;
    QStringList faults;
    int conflicts = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // Each thread works on a connection of its own, named by its client number, and shares
        // only the job list, read-only, until the merge at its end.
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            int refused = 0;
            QString fault;
            {
                Database db(QStringLiteral("bench-load-%1").arg(c));
                QString error;
                if (!db.Connect(path, &error)) {
                    fault = error;
                } else {
                    for (int k = 0; k < payments && fault.isEmpty(); ++k) {
                        // Client c takes jobs c, c + clients, c + 2·clients and so on. With 8
                        // clients, client 3 pays jobs 3, 11 and 19, and the clients together cover
                        // every job exactly once.
                        const Job& job = jobs[size_t(k * clients + c)];
                        for (;;) {
                            // The timer restarts on each attempt, so only the attempt that
                            // succeeds is recorded. Refused attempts show only in the conflict
                            // count.
                            QElapsedTimer one;
                            one.start();
                            try {
                                const PaymentUnit unit = *PaymentUnit::ofTenant(db, job.tid);
                                Payment p(db, unit);
                                p.apply(job.chId, job.amount);
                                p.setReceived(job.amount, Money(), Money());
                                p.confirm();
                                mine.push_back(double(one.nsecsElapsed()) / 1e6);
                                break;
                            } catch (const PaymentRefused& e) {
                                // Only a refusal carrying the ChangedElsewhere message is retried.
                                // Any other refusal, or a DbError, sets FAULT, which also stops
                                // this client's outer loop.
                                if (e.message() != Payment::ChangedElsewhere) {
                                    fault = e.message();
                                    break;
                                }
                                ++refused;
                            } catch (const DbError& e) {
                                fault = e.message();
                                break;
                            }
                        }
                    }
                }
            }
            // Reached after the connection's scope has closed. The shared vectors and counters are
            // touched only under the lock.
            std::lock_guard<std::mutex> guard(lock);
            times.insert(times.end(), mine.begin(), mine.end());
            conflicts += refused;
            if (!fault.isEmpty())
                faults << QStringLiteral("client %1: %2").arg(c).arg(fault);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Wall time runs from before the first thread starts to the last join, so throughput is stored
    // payments over the whole concurrent phase.
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    result.payments = int(times.size());
    result.conflicts = conflicts;
    result.p50Ms = percentile(times, 0.50);
    result.p99Ms = percentile(times, 0.99);

    // Every payment once; every charge owes what its payment lines leave.
    try {
        Database db(QStringLiteral("bench-load-check"));
        QString error;
        if (!db.Connect(path, &error))
            throw DbError(error);
        // The charge type as a quoted SQL literal, appended to each check query so that only the
        // bench's own charges count.
        const QString type = QStringLiteral("'%1'").arg(QLatin1String(ChargeType));
        // Every payment row against a bench charge is counted, so a payment stored twice counts
        // twice.
        const int lines = db.scalar(QStringLiteral("select count(*) from payments p join charges "
                                                   "c on c.CHID = p.CHID where c.TYPE = ") +
                                    type)
                              .toInt();
        // The number of distinct bench charges that received any payment.
        const int charges = db.scalar(QStringLiteral("select count(distinct p.CHID) from "
                                                     "payments p join charges c on c.CHID = "
                                                     "p.CHID where c.TYPE = ") +
                                      type)
                                .toInt();
        // Counts the charges whose AMT is not ORIGAMOUNT minus the sum of their payment rows (0
        // when they have none).
        const int owing =
            db.scalar(QStringLiteral("select count(*) from charges c where c.TYPE = ") + type +
                      QStringLiteral(" and c.AMT <> c.ORIGAMOUNT - coalesce((select "
                                     "sum(p.AMOUNT) from payments p where p.CHID = "
                                     "c.CHID), 0)"))
                .toInt();
        // Counts the bench charges that still have a balance.
        const int open = db.scalar(QStringLiteral("select count(*) from charges where AMT <> 0 "
                                                  "and TYPE = ") +
                                   type)
                             .toInt();
        const int expected = clients * payments;
        // With 8 clients of 500 payments each, the first two counts must be 4000 and the other two
        // 0.
        if (lines != expected || charges != expected || owing != 0 || open != 0)
            faults << QStringLiteral("after the run: %1 payment lines and %2 charges paid of %3, "
                                     "%4 charges owing other than their lines leave, %5 still "
                                     "open")
                          .arg(lines)
                          .arg(charges)
                          .arg(expected)
                          .arg(owing)
                          .arg(open);
    } catch (const DbError& e) {
        faults << e.message();
    }
    stopServer();
    result.error = faults.join(QLatin1Char('\n'));
    // OK needs no fault from any client or from the check, and every payment stored. ERROR is
    // empty unless some fault was recorded.
    result.ok = faults.isEmpty() && result.payments == clients * payments;
    return result;
}
