/*
 * Tests backup and restore of the database folder from end to end. The helpers in the anonymous
 * namespace turn a database into sorted text lines (content, contentOf), seed rows (addRows) and
 * fingerprint a folder (folderState), so each test can compare states before and after.
 * initTestCase builds one good archive in m_shared, which the damage, swap-failure and in-place
 * tests reuse. cleanup resets Clock after each test because one test fixes the time. Backup is
 * driven through its whileFrozen, beforeWrite and progress hooks, and RestoreJob through check(),
 * then restore() with RestoreHooks and beforeMove to inject failures.
 */
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Dataset.h"
#include "data/SchemaUpgrade.h"
#include "shell/AppState.h"
#include "shell/Backup.h"
#include "shell/Restore.h"
#include "shell/SharedTables.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <stdexcept>

namespace {

// Collects the first column of every row as trimmed text, so padded names can be pasted back into
// SQL as content does.
QStringList column(Database& db, const QString& sql)
{
    QStringList values;
    QSqlQuery q = db.select(sql);
    while (q.next())
        values << q.value(0).toString().trimmed();
    return values;
}

// Every row of every table and the value of every generator, as sorted lines of text.
QStringList content(Database& db)
{
    QStringList lines;
    // Takes user tables only: relations with a non-zero system flag and views (those with view
    // BLR) are left out.
    const QStringList tables =
        column(db, QStringLiteral("select rdb$relation_name from rdb$relations where "
                                  "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
    for (const QString& table : tables) {
        QSqlQuery q = db.select(QStringLiteral("select * from ") + table);
        const int columns = q.record().count(); // the driver reads the columns' metadata
        while (q.next()) {
            // Each line starts with the table name, so identical rows in different tables stay
            // distinct and sorting groups a table's rows together.
            QStringList values{table};
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                // Nulls get a marker so they differ from empty strings, and byte arrays are
                // hex-encoded so blob bytes compare exactly; a 300-byte run of 'b' becomes 600 hex
                // characters.
                values << (v.isNull() ? QStringLiteral("<null>")
                           : v.metaType().id() == QMetaType::QByteArray
                               ? QString::fromLatin1(v.toByteArray().toHex())
                               : v.toString());
            }
            lines << values.join(QLatin1Char('|'));
        }
    }
    // gen_id(name, 0) returns a generator's current value without advancing it, so taking the
    // snapshot does not change what it records.
    for (const QString& g :
         column(db, QStringLiteral("select rdb$generator_name from rdb$generators where "
                                   "coalesce(rdb$system_flag, 0) = 0")))
        lines << g + QLatin1Char('=') +
                     db.scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(g))
                         .toString();
    // Sorting makes the result independent of the order in which the engine returns rows, so two
    // databases with the same rows and generators compare equal.
    lines.sort();
    return lines;
}

QStringList contentOf(const QString& path)
{
    Database db(QStringLiteral("content"));
    QString error;
    // A failure to open stops the whole run through qFatal rather than failing one test, since no
    // comparison could follow.
    if (!db.Connect(path, &error))
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
    return content(db);
}

void addRows(Database& db, int first, int count)
{
    for (int id = first; id < first + count; ++id) {
        db.exec(QStringLiteral("insert into owners (oid, code, name, city) values "
                               "(%1, 'O%1', 'Owner %1 Müller', 'Zürich')")
                    .arg(id));
        // The day is 1 + id % 28, which keeps it in 1..28 and so valid for March: id 5 gives day 6
        // and id 28 gives day 1. The income id.25 makes each decimal distinct.
        db.exec(QStringLiteral("insert into cashbook (accid, tdate, description, income, notes) "
                               "values (%1, '2025-03-%2', 'Rent %1', %1.25, 'note %1')")
                    .arg(id)
                    .arg(1 + id % 28));
        // The notes are bound as a 300-byte array through a prepared statement; the letter cycles
        // with id % 26, so id 1 gives 300 'b's.
        QSqlQuery q = db.prepare(
            QStringLiteral("insert into todo (todoid, description, notes) values (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("Call %1").arg(id));
        q.addBindValue(QByteArray(300, char('a' + id % 26)));
        db.execPrepared(q);
    }
    // The generator is set after the inserts, so a restored copy must carry generator values too,
    // which content compares.
    db.exec(QStringLiteral("set generator gen_owners_id to %1").arg(first + count));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure and ends the run, since later checks would rest on a wrong
    // file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array; callers compare it against the
    // expected bytes instead of treating it as an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every name in a folder (hidden ones too) and, for files other than databases, their bytes.
QMap<QString, QByteArray> folderState(const QString& dir)
{
    QMap<QString, QByteArray> state;
    for (const QFileInfo& f :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Entries are keyed by name. Files get a SHA-256 of their bytes, while folders and names
        // ending in .FDB get an empty value, so database files count by presence only and their
        // rows are compared through content.
        state.insert(f.fileName(), f.isFile() && !f.fileName().endsWith(QLatin1String(".FDB"))
                                       ? QCryptographicHash::hash(readFile(f.filePath()),
                                                                  QCryptographicHash::Sha256)
                                       : QByteArray());
    }
    return state;
}

int backupState(Database& db)
{
    // The tests expect 0 once any backup has ended and 1 right after ALTER DATABASE BEGIN BACKUP.
    return db.scalar(QStringLiteral("select mon$backup_state from mon$database")).toInt();
}

// Connects, upgrades and closes, as keystead-admin's restore does.
RestoreHooks openAndClose(const QString& path)
{
    RestoreHooks hooks;
    // The path is captured by value, so the lambda stays valid after openAndClose returns. If
    // connecting succeeds but the upgrade fails, the upgrade's message goes into error and false
    // is returned.
    hooks.reopen = [path](QString* error) {
        Database db(QStringLiteral("reopen"));
        if (!db.Connect(path, error))
            return false;
        const UpgradeResult upgrade = UpgradeSchema(db);
        if (!upgrade.ok)
            *error = upgrade.error;
        return upgrade.ok;
    };
    return hooks;
}

QString takeBackup(Database& db, const QString& target)
{
    // A failed backup ends the run through qFatal. Returning the target lets a caller take a
    // backup and keep its path in one expression.
    const BackupOutcome outcome = Backup(db).run(target);
    if (!outcome.ok())
        qFatal("backup failed: %s", qPrintable(outcome.error));
    return target;
}

} // namespace

// Each test builds its own TestDb and temporary folders; only m_shared, m_good and m_goodContent
// last across tests.
class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_shared;
    QString m_good; // a backup of the template plus rows 1..5, with a notes file
    // Taken just before the backup, so it is exactly what restoring m_good must produce.
    QStringList m_goodContent;

private slots:
    void initTestCase()
    {
        // The TestDb ends with initTestCase while the archive stays in m_shared, so later tests
        // depend only on the archive file.
        TestDb t;
        addRows(t.db(), 1, 5);
        writeFile(t.dir() + QStringLiteral("/notes.txt"), "from the backup\n");
        m_goodContent = content(t.db());
        m_good = takeBackup(t.db(), m_shared.filePath(QStringLiteral("good.bck")));
    }

    void cleanup() { Clock::reset(); }

    void backupOfAnOpenDatabaseRestoresIdentically()
    {
        // A fixed clock makes the archive's creation time known in advance; job.info().created is
        // checked against it below.
        Clock::setFixed(QDate(2026, 3, 14), QTime(9, 30, 5));
        TestDb t;
        addRows(t.db(), 1, 40);
        // The notes hold a 0x01 and a 0xff byte (8 text bytes plus 2 gives the length 10), so the
        // archive must carry arbitrary bytes, not text only.
        writeFile(t.dir() + QStringLiteral("/notes.txt"), QByteArray("letters\n\x01\xff", 10));
        // An older .bck beside the database checks that backups are left out of the archive, as
        // the final folder listing confirms.
        writeFile(t.dir() + QStringLiteral("/older.bck"), "an earlier backup");
        // Another connection has a change under way that it commits only after the backup.
        Database writer(QStringLiteral("writer"));
        QVERIFY(writer.Connect(t.path()));
        // The transaction stays open through the backup, so the uncommitted row 9001 must appear
        // neither in expected nor in the restored copy.
        Transaction pending(writer);
        writer.exec(QStringLiteral("insert into owners (oid, name) values (9001, 'Uncommitted')"));
        const QStringList expected = content(t.db());

        QTemporaryDir out;
        Backup backup(t.db());
        QList<int> percents;
        // Committed while the file is frozen: after the backup's moment, so not in it.
        backup.whileFrozen = [&] {
            t.db().exec(QStringLiteral("insert into owners (oid, name) values (9002, 'Later')"));
        };
        const BackupOutcome outcome =
            backup.run(out.filePath(QStringLiteral("x.bck")), [&percents](int p) {
                percents << p;
                return true;
            });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        pending.commit();
        // Progress must start at 0, end at 100 and never go back; the callback returns true so the
        // backup goes on.
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // Only x.bck is in out: no temporary or partial file is left beside the archive.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("x.bck")});
        // The open database was thawed and kept every change.
        QCOMPARE(backupState(t.db()), 0);
        QCOMPARE(
            t.db().scalar(QStringLiteral("select count(*) from owners where oid > 9000")).toInt(),
            2);

        QTemporaryDir place;
        const QString restored = place.filePath(QStringLiteral("DATA.FDB"));
        RestoreJob job(out.filePath(QStringLiteral("x.bck")), restored);
        QString error;
        // check reads the archive and fills info() without writing anything, which the empty
        // listing of place confirms.
        QVERIFY2(job.check(&error), qPrintable(error));
        QCOMPARE(job.info().created.date(), QDate(2026, 3, 14));
        QCOMPARE(job.info().created.time(), QTime(9, 30, 5));
        QCOMPARE(job.info().database, QStringLiteral("DATA.FDB"));
        QCOMPARE(QDir(place.path()).entryList(QDir::Files), QStringList());
        // restore calls the reopen hook from openAndClose, which connects to the restored file and
        // upgrades its schema.
        QVERIFY2(job.restore(openAndClose(restored), &error), qPrintable(error));

        QCOMPARE(contentOf(restored), expected);
        QCOMPARE(readFile(place.filePath(QStringLiteral("notes.txt"))),
                 QByteArray("letters\n\x01\xff", 10));
        // Backups are never packed into backups; nothing unpacked is left behind.
        QCOMPARE(
            QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("DATA.FDB"), QStringLiteral("notes.txt")}));
    }

    void damagedBackupsAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a byte flipped in the middle") << "flip-middle";
        QTest::newRow("a byte flipped near the end") << "flip-end";
        QTest::newRow("cut to half") << "half";
        QTest::newRow("the last bytes missing") << "short";
        QTest::newRow("empty") << "empty";
        QTest::newRow("not a backup") << "text";
    }
    void damagedBackupsAreRefused()
    {
        QFETCH(QString, damage);
        // flip-middle toggles bit 0x10 of the middle byte and flip-end bit 0x01 of the byte 40
        // from the end; for a 5000-byte archive that is byte 2500, then byte 4960. half keeps 2500
        // bytes, short drops 30, and text replaces the archive with a list of names. The size
        // check keeps these offsets inside the data.
        QByteArray bytes = readFile(m_good);
        QVERIFY(bytes.size() > 1000);
        if (damage == QLatin1String("flip-middle"))
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
        else if (damage == QLatin1String("flip-end"))
            bytes[bytes.size() - 40] = char(bytes[bytes.size() - 40] ^ 0x01);
        else if (damage == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("short"))
            bytes.chop(30);
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else
            bytes = "DATA.FDB\nnotes.txt\n";
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("damaged.bck"));
        writeFile(archive, bytes);

        // A live target with other rows and other notes, so any partial restore shows up in the
        // before and files comparisons.
        TestDb t;
        addRows(t.db(), 100, 3);
        writeFile(t.dir() + QStringLiteral("/notes.txt"), "current\n");
        const QStringList before = content(t.db());
        const auto files = folderState(t.dir());

        RestoreJob job(archive, t.path());
        QString error;
        QVERIFY(!job.check(&error));
        QVERIFY2(error.contains(archive) && error.endsWith(QLatin1String("Nothing was changed.")),
                 qPrintable(error));
        // Records whether restore tried to let go of the target's connection; a refused archive
        // must not get that far.
        bool released = false;
        RestoreHooks hooks;
        hooks.release = [&released] { released = true; };
        QVERIFY(!job.restore(hooks, &error));
        QVERIFY(!released);
        QCOMPARE(folderState(t.dir()), files);
        QCOMPARE(content(t.db()), before);
    }

    // A backup whose database the engine finds damaged is refused before anything changes.
    void databaseFailingValidationIsRefused()
    {
        TestDb t;
        addRows(t.db(), 1, 30);
        t.db().Disconnect();
        // The last data page holds rows just written; garble the records at its end.
        QFile file(t.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 pageSize = 8192;
        qint64 dataPage = -1;
        // Scans each whole 8192-byte page and keeps the last whose first byte is 5; dataPage > 0
        // requires a match past page 0.
        for (qint64 page = 0; page < file.size() / pageSize; ++page) {
            file.seek(page * pageSize);
            if (file.read(1) == QByteArray(1, char(5)))
                dataPage = page;
        }
        QVERIFY(dataPage > 0);
        // Garbles 400 bytes starting 600 before the page end, leaving the last 200: for page 3
        // that is file offsets 32168 to 32567. XOR with 0x5a changes every byte.
        file.seek(dataPage * pageSize + pageSize - 600);
        QByteArray garbled = file.read(400);
        for (char& c : garbled)
            c = char(c ^ 0x5a);
        file.seek(dataPage * pageSize + pageSize - 600);
        file.write(garbled);
        file.close();
        t.reconnect();

        QTemporaryDir out;
        // The backup itself must succeed; the damage is expected to surface only when check
        // validates the archive.
        const QString archive = takeBackup(t.db(), out.filePath(QStringLiteral("bad.bck")));
        QTemporaryDir place;
        RestoreJob job(archive, place.filePath(QStringLiteral("DATA.FDB")));
        QString error;
        QVERIFY(!job.check(&error));
        QVERIFY2(error.contains(QLatin1String("is damaged")) && error.contains(archive),
                 qPrintable(error));
        QCOMPARE(
            QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void stoppedBackupLeavesNoFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel at once") << "cancel-0";
        QTest::newRow("cancel while copying") << "cancel-later";
        QTest::newRow("disk full") << "full";
    }
    void stoppedBackupLeavesNoFile()
    {
        QFETCH(QString, how);
        TestDb t;
        addRows(t.db(), 1, 10);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("week.bck"));
        // The older file at target must survive every kind of stop with its bytes unchanged.
        writeFile(target, "last week's backup");

        Backup backup(t.db());
        if (how == QLatin1String("full")) {
            // Every write fails with a disk-full message, so the run ends as Failed rather than
            // Cancelled.
            backup.beforeWrite = [](qint64, QString* error) {
                *error = QStringLiteral("No space left on device");
                return false;
            };
        }
        int calls = 0;
        // cancel-0 stops at the first report; cancel-later lets calls 1 and 2 return true and
        // stops at call 3; full always goes on, so only the write hook stops it.
        const BackupOutcome outcome = backup.run(target, [&](int) {
            ++calls;
            return how == QLatin1String("cancel-0")       ? false
                   : how == QLatin1String("cancel-later") ? calls < 3
                                                          : true;
        });
        if (how == QLatin1String("full")) {
            QCOMPARE(outcome.status, BackupOutcome::Failed);
            QVERIFY2(outcome.error.contains(target) &&
                         outcome.error.contains(QLatin1String("No space left on device")),
                     qPrintable(outcome.error));
        } else {
            QCOMPARE(outcome.status, BackupOutcome::Cancelled);
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("week.bck")});
        QCOMPARE(readFile(target), QByteArray("last week's backup"));
        QCOMPARE(backupState(t.db()), 0);
        // An insert after the stop shows the database still takes writes once thawed.
        t.db().exec(QStringLiteral("insert into owners (oid, name) values (500, 'After')"));
        // The database folder holds only DATA.FDB: no delta or temporary file remains.
        QCOMPARE(QDir(t.dir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("DATA.FDB")});
    }

    // The program was killed while its backup had the file frozen: the next backup (and the
    // next start) end that state and merge what was written meanwhile.
    void aFreezeLeftBehindIsEnded()
    {
        TestDb t;
        // Freezes the file; the test then expects a .delta file beside it holding the insert made
        // meanwhile.
        t.db().exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        t.db().exec(QStringLiteral("insert into owners (oid, name) values (77, 'Meanwhile')"));
        // Reconnecting stands for a new start with the frozen state still set, so backupState
        // reads 1.
        t.reconnect();
        QCOMPARE(backupState(t.db()), 1);
        QVERIFY(QFileInfo::exists(t.path() + QStringLiteral(".delta")));

        QTemporaryDir out;
        // A backup of a frozen database must end the freeze: state 0, the .delta file gone and row
        // 77 merged, which the restored comparison checks.
        const QString archive = takeBackup(t.db(), out.filePath(QStringLiteral("x.bck")));
        QCOMPARE(backupState(t.db()), 0);
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".delta")));
        const QStringList expected = content(t.db());
        QTemporaryDir place;
        const QString restored = place.filePath(QStringLiteral("DATA.FDB"));
        RestoreJob job(archive, restored);
        QString error;
        QVERIFY2(job.restore(openAndClose(restored), &error), qPrintable(error));
        QCOMPARE(contentOf(restored), expected);

        // Freezes again and calls endUnfinished directly, the path taken at start without a
        // backup.
        t.db().exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        t.reconnect();
        Backup::endUnfinished(t.db());
        QCOMPARE(backupState(t.db()), 0);
    }

    void unwritableTargetIsNamed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "missing/x.bck";
        QTest::newRow("a file as folder") << "plain.txt/x.bck";
        QTest::newRow("the database itself") << "DATA.FDB";
    }
    void unwritableTargetIsNamed()
    {
        QFETCH(QString, target);
        TestDb t;
        writeFile(t.dir() + QStringLiteral("/plain.txt"), "text");
        // The full path is built here because the error must name it exactly.
        const QString path = t.dir() + QLatin1Char('/') + target;
        const auto before = folderState(t.dir());
        const BackupOutcome outcome = Backup(t.db()).run(path);
        QCOMPARE(outcome.status, BackupOutcome::Failed);
        QVERIFY2(outcome.error.contains(path), qPrintable(outcome.error));
        QCOMPARE(folderState(t.dir()), before);
        QCOMPARE(backupState(t.db()), 0);
    }

    void failedSwapPutsOldDataBack_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("restored database does not open") << "reopen";
        QTest::newRow("a file cannot be moved") << "move";
    }
    void failedSwapPutsOldDataBack()
    {
        QFETCH(QString, failure);
        TestDb t;
        addRows(t.db(), 200, 4);
        writeFile(t.dir() + QStringLiteral("/notes.txt"), "current\n");
        const QStringList before = content(t.db());
        const QByteArray notes = readFile(t.dir() + QStringLiteral("/notes.txt"));
        const QStringList names =
            QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        RestoreJob job(m_good, t.path());
        int reopened = 0;
        RestoreHooks hooks;
        // release closes the test's own connection before the swap. reopen fails only on its first
        // call in the reopen case; later calls reconnect, which is how putting the old data back
        // reopens it.
        hooks.release = [&t] { t.db().Disconnect(); };
        hooks.reopen = [&](QString* error) {
            if (++reopened == 1 && failure == QLatin1String("reopen")) {
                *error = QStringLiteral("injected failure");
                return false;
            }
            return t.db().Connect(t.path(), error);
        };
        int moves = 0;
        // In the move case the third move throws; restore must report that error together with
        // "has been put back".
        job.beforeMove = [&](const QString&) {
            if (++moves == 3 && failure == QLatin1String("move"))
                throw std::runtime_error("injected failure");
        };
        QString error;
        QVERIFY(!job.restore(hooks, &error));
        QVERIFY2(error.contains(QLatin1String("injected failure")) &&
                     error.contains(QLatin1String("has been put back")),
                 qPrintable(error));
        // After the failure the old connection is open again, and rows, notes and entry names
        // match the state before.
        QVERIFY(t.db().isOpen());
        QCOMPARE(content(t.db()), before);
        QCOMPARE(readFile(t.dir() + QStringLiteral("/notes.txt")), notes);
        QCOMPARE(QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 names);
    }

    // The program's own connection: released, swapped, reopened, its shared tables re-read.
    void restoreInPlaceReopensTheProgramState()
    {
        AppState state;
        TestDb t;
        // TestDb's own connection is closed so that only state.db holds the file.
        t.db().Disconnect();
        state.DataFolder = t.dir() + QLatin1Char('/');
        QVERIFY(state.db.Connect(state.databasePath()));
        QString error;
        QVERIFY2(state.OpenSharedTables(&error), qPrintable(error));
        addRows(state.db, 1, 3);
        // Owners is refreshed after the inserts so it sees oid 2 before the restore; finding oid 5
        // afterwards shows the shared table was re-read from m_good's rows 1..5.
        state.tables().Owners->refresh();
        QVERIFY(state.tables().Owners->locate(QStringLiteral("OID"), 2));

        RestoreJob job(m_good, state.databasePath());
        QVERIFY2(job.restore(RestoreJob::hooksFor(state), &error), qPrintable(error));
        QVERIFY(state.db.isOpen());
        QCOMPARE(content(state.db), m_goodContent);
        QVERIFY(state.tables().Owners->locate(QStringLiteral("OID"), 5));
        QCOMPARE(readFile(t.dir() + QStringLiteral("/notes.txt")), QByteArray("from the backup\n"));
        QCOMPARE(QDir(t.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("DATA.FDB"), QStringLiteral("notes.txt")}));
    }

    void adminRoundTripAndTheForceRule()
    {
        TestDb t;
        addRows(t.db(), 1, 6);
        const QStringList expected = content(t.db());
        t.db().Disconnect();
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("admin.bck"));
        QString text, err;
        // runAdmin returns 0 on success with its output in text; a second backup to an existing
        // archive is refused and the error names --force.
        QCOMPARE(runAdmin({QStringLiteral("backup"), t.path(), archive}, &text, &err), 0);
        QVERIFY2(text.contains(QLatin1String("Backed up DATA.FDB")), qPrintable(text));
        QVERIFY(runAdmin({QStringLiteral("backup"), t.path(), archive}, nullptr, &err) != 0);
        QVERIFY2(err.contains(QLatin1String("--force")), qPrintable(err));

        // The target lies under a subfolder that does not exist yet, and restore must still
        // succeed.
        const QString restored = out.filePath(QStringLiteral("new/DATA.FDB"));
        QCOMPARE(runAdmin({QStringLiteral("restore"), archive, restored}, &text, &err), 0);
        QCOMPARE(contentOf(restored), expected);

        {
            // The block ends this connection's lifetime before contentOf opens the file again.
            Database db(QStringLiteral("change"));
            QVERIFY(db.Connect(restored));
            db.exec(QStringLiteral("delete from owners"));
        }
        const QStringList changed = contentOf(restored);
        // Restoring over an existing file without --force is refused, names the target and leaves
        // the changed rows in place.
        QVERIFY(runAdmin({QStringLiteral("restore"), archive, restored}, nullptr, &err) != 0);
        QVERIFY2(err.contains(restored) && err.contains(QLatin1String("--force")), qPrintable(err));
        QCOMPARE(contentOf(restored), changed);
        QCOMPARE(runAdmin({QStringLiteral("restore"), archive, restored, QStringLiteral("--force")},
                          &text, &err),
                 0);
        QCOMPARE(contentOf(restored), expected);

        writeFile(out.filePath(QStringLiteral("broken.bck")), "nothing");
        // Even with --force, a broken archive is refused before anything changes.
        QVERIFY(runAdmin({QStringLiteral("restore"), out.filePath(QStringLiteral("broken.bck")),
                          restored, QStringLiteral("--force")},
                         nullptr, &err) != 0);
        QVERIFY2(err.contains(QLatin1String("Nothing was changed")), qPrintable(err));
        QCOMPARE(contentOf(restored), expected);
    }
};

// Runs every private slot in order, each with its data rows, without a GUI application object.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
