/*
 * Tests the schema upgrade that brings a database file written by an earlier release up to the
 * current schema. Most tests build a TestDb in its earlier-release form, seed rows, reconnect, run
 * UpgradeSchema and then either read data back or compare the file against a freshly created one
 * through the system-table description that schema() builds. Database::beforeExec is the shared
 * hook here: StatementLog records every statement through it, and several tests throw DbError from
 * it to fail a chosen statement, then clear it and run the upgrade again. MessageLog takes over
 * the installed message sink for one test, so start-up messages are collected rather than shown.
 */
#include "data/Cipher.h"
#include "data/Clock.h"
#include "data/SchemaUpgrade.h"
#include "data/WordIndex.h"
#include "ledger/Posting.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/Startup.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Any DbError counts as absent, so a missing table or a dropped column both give false here.
bool exists(Database& db, const QString& sql)
{
    try {
        db.select(sql);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Makes one line per result row: cells trimmed, NULL written as "null", joined by single spaces.
// For example, a row ('column', 'USERS', NULL) gives "column USERS null". Trimming matters because
// the system tables pad their names with blanks.
QStringList rows(Database& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db.select(sql);
    const int n = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("null")
                                          : q.value(i).toString().trimmed());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// Everything a file's schema says about its user tables, one sorted line per item; column
// order is left out (the upgrade appends the columns it adds).
QStringList schema(Database& db)
{
    QStringList s;
    s << rows(db, QStringLiteral("select 'charset', RDB$CHARACTER_SET_NAME from RDB$DATABASE"));
    // RDB$FIELD_POSITION is not selected, so two files whose columns match in type, length,
    // character set, not-null flag and default compare equal even when the columns are in a
    // different order.
    s << rows(
        db,
        QStringLiteral(
            "select 'column', rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, "
            "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, "
            "f.RDB$CHARACTER_LENGTH, "
            "cs.RDB$CHARACTER_SET_NAME, coalesce(rf.RDB$NULL_FLAG, 0), "
            "cast(rf.RDB$DEFAULT_SOURCE as varchar(100)) "
            "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
            "rf.RDB$FIELD_SOURCE "
            "left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
            "where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0"));
    // Only key, unique and foreign-key constraints are listed, by name and table.
    s << rows(
        db,
        QStringLiteral(
            "select 'constraint', RDB$CONSTRAINT_NAME, RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE "
            "from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE', "
            "'FOREIGN KEY')"));
    // Constraint indexes carry generated names; they are described by their columns.
    s << rows(
        db,
        QStringLiteral(
            "select 'index', iif(rc.RDB$CONSTRAINT_NAME is null, i.RDB$INDEX_NAME, "
            "rc.RDB$CONSTRAINT_NAME), "
            "i.RDB$RELATION_NAME, list(trim(s.RDB$FIELD_NAME)), coalesce(i.RDB$INDEX_TYPE, 0), "
            "coalesce(i.RDB$UNIQUE_FLAG, 0), coalesce(i.RDB$INDEX_INACTIVE, 0) "
            "from RDB$INDICES i join (select RDB$INDEX_NAME, RDB$FIELD_NAME from "
            "RDB$INDEX_SEGMENTS "
            "order by RDB$INDEX_NAME, RDB$FIELD_POSITION) s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "left join RDB$RELATION_CONSTRAINTS rc on rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 "
            "group by 1, 2, 3, 5, 6, 7"));
    // Only user generators are listed; the trigger-filled keys depend on these existing under the
    // expected names.
    s << rows(db, QStringLiteral("select 'generator', RDB$GENERATOR_NAME from RDB$GENERATORS "
                                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // Type, sequence and the inactive flag are included, so a trigger left disabled shows up as a
    // difference.
    s << rows(db, QStringLiteral(
                      "select 'trigger', RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                      "RDB$TRIGGER_SEQUENCE, coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS "
                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // Names with the server's own prefixes are skipped, so only the domains the schema itself
    // defines are compared.
    s << rows(db, QStringLiteral("select 'domain', RDB$FIELD_NAME from RDB$FIELDS "
                                 "where RDB$FIELD_NAME not starting with 'RDB$' "
                                 "and RDB$FIELD_NAME not starting with 'SEC$' "
                                 "and RDB$FIELD_NAME not starting with 'MON$'"));
    // Sorting removes any dependence on the order in which the server returns rows, and it keeps
    // failure messages easy to scan.
    s.sort();
    return s;
}

// Each table's columns in their order.
QStringList columnOrder(Database& db)
{
    // The subquery orders by field position before list() collapses each table into one line such
    // as "USERS WID,ID,NPASSWORD"; grouping and ordering by name gives one line per table.
    return rows(db,
                QStringLiteral("select rf.RDB$RELATION_NAME, list(trim(rf.RDB$FIELD_NAME)) from "
                               "(select RDB$RELATION_NAME, RDB$FIELD_NAME from RDB$RELATION_FIELDS "
                               " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by "
                               "RDB$RELATION_NAME, RDB$FIELD_POSITION) rf "
                               "group by 1 order by 1"));
}

// Creates a new current-schema TestDb on each call and compares the two descriptions line by line.
// Lines only the fresh file has are reported as "missing:", and lines only the upgraded file has
// as "extra:". An empty list means the two files describe themselves identically.
QStringList missingFromNewSchema(Database& upgraded)
{
    TestDb fresh;
    const QStringList want = schema(fresh.db());
    const QStringList got = schema(upgraded);
    QStringList faults;
    for (const QString& line : want)
        if (!got.contains(line))
            faults << QStringLiteral("missing: ") + line;
    for (const QString& line : got)
        if (!want.contains(line))
            faults << QStringLiteral("extra: ") + line;
    return faults;
}

// Every statement a start runs; a current file must see probes only.
struct StatementLog
{
    // Holds every statement in the order it reached the database, probes included.
    QStringList all;
    explicit StatementLog(Database& db)
    {
        // Replaces any hook already set on db, and the lambda keeps a pointer to this log.
        db.beforeExec = [this](const QString& sql) { all << sql; };
    }
    // A statement counts as a change unless, after trimming, it starts with "select" in any case;
    // for example "  SELECT rdb$..." is a probe and "ALTER TABLE ..." is a change.
    QStringList changes() const
    {
        QStringList out;
        for (const QString& s : all)
            if (!s.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                out << s;
        return out;
    }
};

// While it lives, every message passed to Messages lands in texts and is answered with
// Message::Ok.
class MessageLog : public MessageSink
{
public:
    QStringList texts;
    MessageLog() { Messages::install(this); }
    // Installs nullptr on destruction; it does not put back whatever sink was installed before.
    ~MessageLog() override { Messages::install(nullptr); }
    int show(const Message& m) override
    {
        texts << m.text;
        return Message::Ok;
    }
};

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    // A file that is already current must produce no steps and no planned statements, and only
    // select probes may reach the database.
    void currentDatabaseIsLeftUntouched()
    {
        TestDb t;
        StatementLog log(t.db());
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.stepsRun.isEmpty());
        QVERIFY(r.statements.isEmpty());
        QVERIFY2(log.changes().isEmpty(), qPrintable(log.changes().join(QLatin1Char('\n'))));
    }

    // Users, passwords and the new tables; afterwards the file describes itself exactly as a
    // new one does, and the next start changes nothing.
    void earlierReleaseIsUpgradedInOneStart()
    {
        TestDb t(TestDb::EarlierRelease);
        // Pairs of user id and plain password, covering a null and an empty password, a trailing
        // blank, quotes inside both fields and non-ASCII letters.
        const QList<QPair<QString, QString>> users = {
            {QStringLiteral("ADMIN"), QString()},
            {QStringLiteral("mary"), QStringLiteral("s3cret ")},
            {QStringLiteral("joe"), QStringLiteral("")},
            {QStringLiteral("o'hara"), QStringLiteral("a'b")},
            {QStringLiteral("jürgen"), QStringLiteral("Grüße€")},
            // Too long for the 30 characters NPASSWORD had in the earlier release.
            {QStringLiteral("long"), QString(25, QLatin1Char('x'))}};
        // Reconnecting means the upgrade starts on a new connection rather than the one that wrote
        // the old rows.
        setOldUsers(t.db(), users);
        t.reconnect();

        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));

        // The old PASSWORD column must be gone, so selecting it has to fail.
        QVERIFY(!exists(t.db(), QStringLiteral("select \"PASSWORD\" from users")));
        // The loop pairs rows with the users list in order, so it relies on WID following the
        // order in which setOldUsers wrote them.
        QSqlQuery q = t.db().select(QStringLiteral("select id, npassword from users order by wid"));
        for (const auto& [id, password] : users) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), id);
            // Each NPASSWORD holds Encipher of the old plain password, including the null and
            // empty ones.
            QCOMPARE(q.value(1).toString(), Encipher(password));
        }
        // No rows may exist beyond the listed users.
        QVERIFY(!q.next());

        // The new tables come with keys filled by their triggers, but without rows.
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from letters")).toInt(), 0);
        // No key values are given in these inserts; the two checks below confirm that the triggers
        // filled LID and DEPID.
        t.db().exec(QStringLiteral("insert into letters (title) values ('x')"));
        t.db().exec(QStringLiteral("insert into deposits (tid, amount) values (1, 10)"));
        QVERIFY(!t.db().scalar(QStringLiteral("select lid from letters")).isNull());
        QVERIFY(!t.db().scalar(QStringLiteral("select depid from deposits")).isNull());

        t.reconnect();
        const QStringList faults = missingFromNewSchema(t.db());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        // The second run is the "next start" from the test's comment: it may issue probes only.
        StatementLog log(t.db());
        const UpgradeResult again = UpgradeSchema(t.db());
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY2(log.changes().isEmpty(), qPrintable(log.changes().join(QLatin1Char('\n'))));
    }

    // The entries an earlier release wrote have their words once upgraded, and entries
    // written afterwards get theirs from the trigger.
    void cashbookWordsAfterUpgrade()
    {
        // earlierText writes the description the way the earlier release stored it, so the upgrade
        // has to index these existing rows itself.
        TestDb t(TestDb::EarlierRelease);
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (1, %1)")
                        .arg(earlierText(QStringLiteral("Heizöl Müller"))));
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (2, %1)")
                        .arg(earlierText(QStringLiteral("Heizöl Meier"))));
        t.reconnect();
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));
        // This row is written after the upgrade, so only the trigger can index it.
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (3, "
                                   "'Müllabfuhr')"));
        // "MÜLL" finds accid 1 ("Müller", indexed by the upgrade) and 3 ("Müllabfuhr", indexed by
        // the trigger). "ÖL" finds 1 and 2 through "Heizöl", so a search also matches inside a
        // word.
        QCOMPARE(WordIndex::candidates(t.db(), QStringLiteral("MÜLL")), (QVector<int>{1, 3}));
        QCOMPARE(WordIndex::candidates(t.db(), QStringLiteral("ÖL")), (QVector<int>{1, 2}));
    }

    // A bulk load with the trigger off: rebuild() finds the words of what was loaded, and
    // the trigger keeps them again afterwards.
    void cashbookWordsRebuiltAfterBulkLoad()
    {
        TestDb t;
        // The trigger indexes "Rent" for accid 1 before the index is suspended.
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (1, 'Rent')"));
        // From here until rebuild(), the update and the insert change descriptions without the
        // trigger indexing them.
        WordIndex::suspend(t.db());
        t.db().exec(QStringLiteral("update cashbook set description = 'Gutters' where accid = 1"));
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (2, 'Rent "
                                   "Gutters')"));
        WordIndex::rebuild(t.db());
        t.db().exec(QStringLiteral("insert into cashbook (accid, description) values (3, "
                                   "'gutter')"));
        // "gutter" matches 1 and 2 (found by rebuild) and 3 (the trigger is active again). "rent"
        // matches only 2, so the rebuild also dropped the stale "Rent" entry for accid 1.
        QCOMPARE(WordIndex::candidates(t.db(), QStringLiteral("gutter")), (QVector<int>{1, 2, 3}));
        QCOMPARE(WordIndex::candidates(t.db(), QStringLiteral("rent")), (QVector<int>{2}));
        // After suspend and rebuild the schema must match a new file's, which includes the trigger
        // being active, because schema() compares the inactive flag.
        const QStringList faults = missingFromNewSchema(t.db());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The earlier release wrote Windows-1252 bytes into columns without a character set.
    // They read as their letters afterwards and are written back unchanged; bytes of a binary
    // blob stay bytes, and no column moves.
    void storedBytesReadAsTheirLetters()
    {
        TestDb t(TestDb::EarlierRelease);
        Database& db = t.db();
        db.exec(QStringLiteral("insert into tenants (tid, lastname, address) values (1, %1, %2)")
                    .arg(earlierText(QStringLiteral("Müller")),
                         earlierText(QStringLiteral("Hauptstraße 5"))));
        db.exec(QStringLiteral("insert into apartments (apid, notes) values (1, %1)")
                    .arg(earlierText(QStringLiteral("Grüße – „Küche“ 5 €"))));
        db.exec(QStringLiteral("insert into owners (oid, notes) values (1, %1)")
                    .arg(earlierText(QStringLiteral("Müller"))));
        db.exec(
            QStringLiteral("insert into cashbook (accid, description, notes) values (1, %1, %2)")
                .arg(earlierText(QStringLiteral("Öl")), earlierText(QStringLiteral("Œuvre"))));
        // Taken before the upgrade so that column positions can be compared afterwards.
        const QStringList order = columnOrder(db);
        t.reconnect();

        const UpgradeResult r = UpgradeSchema(db);
        QVERIFY2(r.ok, qPrintable(r.error));
        t.reconnect();

        QCOMPARE(db.scalar(QStringLiteral("select lastname from tenants")).toString(),
                 QStringLiteral("Müller"));
        QCOMPARE(db.scalar(QStringLiteral("select address from tenants")).toString(),
                 QStringLiteral("Hauptstraße 5"));
        // Text blobs come back as bytes, so they are decoded as UTF-8 here; the text covers a
        // dash, typographic quotes and the euro sign.
        QCOMPARE(QString::fromUtf8(
                     db.scalar(QStringLiteral("select notes from apartments")).toByteArray()),
                 QStringLiteral("Grüße – „Küche“ 5 €"));
        QCOMPARE(db.scalar(QStringLiteral("select description from cashbook")).toString(),
                 QStringLiteral("Öl"));
        QCOMPARE(QString::fromUtf8(
                     db.scalar(QStringLiteral("select notes from cashbook")).toByteArray()),
                 QStringLiteral("Œuvre"));
        // owners.notes is a binary blob, so it must return exactly the bytes written before the
        // upgrade, unconverted.
        QCOMPARE(db.scalar(QStringLiteral("select notes from owners")).toByteArray(),
                 QByteArray("M\xfcller"));

        // Read and written back, the bytes are those the earlier release stored.
        QSqlQuery update =
            db.prepare(QStringLiteral("update tenants set lastname = ?, address = ?"));
        // Binding the values as read back covers the round trip through the client and the
        // converted column.
        update.addBindValue(db.scalar(QStringLiteral("select lastname from tenants")));
        update.addBindValue(db.scalar(QStringLiteral("select address from tenants")));
        db.execPrepared(update);
        // Casting to octets compares raw stored bytes, so exactly one row must hold the same bytes
        // that the earlier-release text had.
        QCOMPARE(
            db.scalar(QStringLiteral(
                          "select count(*) from tenants where "
                          "cast(lastname as varchar(100) character set octets) = x'4dfc6c6c6572' "
                          "and cast(address as varchar(255) character set octets) = "
                          "x'486175707473747261df652035'"))
                .toInt(),
            1);

        QStringList moved;
        for (const QString& table : order) {
            // Each line carries a table's whole column list, so any change to its columns, order
            // included, makes the old line absent.
            if (!columnOrder(db).contains(table))
                moved << table;
        }
        // USERS loses PASSWORD, gains NPASSWORD; the others the upgrade extends at their end.
        const QStringList changedByDesign = {QStringLiteral("AGREEMENTS"), QStringLiteral("SETUP"),
                                             QStringLiteral("USERS"), QStringLiteral("MISC"),
                                             QStringLiteral("FEES")};
        // section() takes the table name, the text before the first blank.
        for (const QString& line : moved)
            QVERIFY2(changedByDesign.contains(line.section(QLatin1Char(' '), 0, 0)),
                     qPrintable(line));
        // Matching the count means every table listed by design really changed, and no other table
        // did.
        QCOMPARE(moved.size(), changedByDesign.size());
    }

    // States that an interrupted upgrade (this one or the earlier release's) leaves behind.
    void halfDoneUpgradesAreFinished_data()
    {
        // Each row lists statements run on an earlier-release file before the upgrade, leaving it
        // as an interrupted run would.
        QTest::addColumn<QStringList>("leftBehind");
        QTest::newRow("generator without its table")
            << QStringList{QStringLiteral("CREATE GENERATOR GEN_DEPOSITS_ID")};
        QTest::newRow("table without key or trigger") << QStringList{
            QStringLiteral("CREATE GENERATOR GEN_LETTERS_ID"),
            QStringLiteral("CREATE TABLE LETTERS (LID INTEGER NOT NULL, TITLE VARCHAR(255), "
                           "BODY BLOB SUB_TYPE 0 SEGMENT SIZE 80)")};
        QTest::newRow("narrow NPASSWORD")
            << QStringList{QStringLiteral("ALTER TABLE USERS ADD NPASSWORD VARCHAR(30)")};
        QTest::newRow("SETUPORDER without numbers")
            << QStringList{QStringLiteral("ALTER TABLE SETUP ADD SETUPORDER INTEGER")};
        QTest::newRow("default character set already set")
            << QStringList{QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252")};
        QTest::newRow("copy column of a text blob")
            << QStringList{QStringLiteral("ALTER TABLE CASHBOOK ADD NOTES_W1252 BLOB SUB_TYPE TEXT "
                                          "CHARACTER SET WIN1252")};
    }
    void halfDoneUpgradesAreFinished()
    {
        QFETCH(QStringList, leftBehind);
        TestDb t(TestDb::EarlierRelease);
        // One user and one cashbook note are enough to check that the password and blob
        // conversions still complete from each partial state.
        setOldUsers(t.db(), {{QStringLiteral("ADMIN"), QStringLiteral("pw")}});
        t.db().exec(QStringLiteral("insert into cashbook (accid, notes) values (1, %1)")
                        .arg(earlierText(QStringLiteral("Grüße"))));
        for (const QString& statement : leftBehind)
            t.db().exec(statement);
        t.reconnect();

        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));
        t.reconnect();
        const QStringList faults = missingFromNewSchema(t.db());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(QString::fromUtf8(
                     t.db().scalar(QStringLiteral("select notes from cashbook")).toByteArray()),
                 QStringLiteral("Grüße"));
        QCOMPARE(t.db().scalar(QStringLiteral("select npassword from users")).toString(),
                 Encipher(QStringLiteral("pw")));
    }

    // An old password whose enciphered form is longer than any column the upgrade plans for
    // widens NPASSWORD further instead of stopping the start.
    void passwordLongerThanTheColumnWidensIt()
    {
        TestDb t(TestDb::EarlierRelease);
        // At 110 characters, the enciphered form exceeds any column width the upgrade plans for,
        // per this test's comment.
        const QString password(110, QLatin1Char('y'));
        setOldUsers(t.db(),
                    {{QStringLiteral("ADMIN"), QString()}, {QStringLiteral("long"), password}});
        // Starts from the narrow 30-character NPASSWORD, as the "narrow NPASSWORD" data row does.
        t.db().exec(QStringLiteral("ALTER TABLE USERS ADD NPASSWORD VARCHAR(30)"));
        t.reconnect();
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(t.db()
                     .scalar(QStringLiteral("select npassword from users where id = 'long'"))
                     .toString(),
                 Encipher(password));
        // The stored value must also decipher back to the full password, so nothing was cut off
        // when the column was widened.
        QCOMPARE(Decipher(Encipher(password)), password);
    }

    // Interrupted between copying a text blob and dropping the old column: the next start
    // finishes with the texts intact and the column in its place.
    void interruptedConversionResumes()
    {
        TestDb t(TestDb::EarlierRelease);
        t.db().exec(QStringLiteral(
                        "insert into maintenance (mainid, description, notes) values (1, %1, %2)")
                        .arg(earlierText(QStringLiteral("Kühlschrank")),
                             earlierText(QStringLiteral("Tür klemmt"))));
        const QStringList order = columnOrder(t.db());
        t.reconnect();
        // Throwing from the hook stops the upgrade right at the DROP, after the copy of the
        // MAINTENANCE texts and before the old column is removed.
        t.db().beforeExec = [](const QString& sql) {
            if (sql.startsWith(QLatin1String("ALTER TABLE \"MAINTENANCE\" DROP")))
                throw DbError(QStringLiteral("lock conflict on no wait transaction"), sql);
        };
        // The first run must fail and carry the server's message in its error.
        const UpgradeResult failed = UpgradeSchema(t.db());
        QVERIFY(!failed.ok);
        QVERIFY2(failed.error.contains(QLatin1String("lock conflict")), qPrintable(failed.error));
        t.db().beforeExec = nullptr;
        t.reconnect();

        // The hook is cleared and the connection renewed, so this run starts from the
        // half-finished state.
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY2(r.ok, qPrintable(r.error));
        t.reconnect();
        QCOMPARE(t.db().scalar(QStringLiteral("select description from maintenance")).toString(),
                 QStringLiteral("Kühlschrank"));
        QCOMPARE(QString::fromUtf8(
                     t.db().scalar(QStringLiteral("select notes from maintenance")).toByteArray()),
                 QStringLiteral("Tür klemmt"));
        // Picks the MAINTENANCE line out of columnOrder's output, or an empty string if there is
        // none.
        const auto maintenance = [](const QStringList& tables) {
            for (const QString& line : tables)
                if (line.startsWith(QLatin1String("MAINTENANCE ")))
                    return line;
            return QString();
        };
        // The column must end up in the same position it had before the interrupted run.
        QCOMPARE(maintenance(columnOrder(t.db())), maintenance(order));
    }

    // SETUP rows are read in SETUPORDER now; they keep the order the earlier release read
    // them in, which is the order the database returns them.
    void setupRowsKeepTheirOrder()
    {
        TestDb t(TestDb::EarlierRelease);
        t.db().exec(QStringLiteral("delete from setup"));
        for (const char* text : {"k", "b", "z", "c"})
            t.db().exec(QStringLiteral("insert into setup (\"int\", str) values (3, '%1')")
                            .arg(QLatin1String(text)));
        // Deleting and re-inserting means the unordered select's row order need not match
        // insertion order; whatever order the database gives is what the upgrade must keep.
        t.db().exec(QStringLiteral("delete from setup where str = 'b'"));
        t.db().exec(QStringLiteral("insert into setup (\"int\", str) values (3, 'a')"));
        // Read before the upgrade, without an ORDER BY, which is how the test's comment describes
        // the earlier release reading these rows.
        const QStringList stored = rows(t.db(), QStringLiteral("select str from setup"));
        t.reconnect();

        QVERIFY(UpgradeSchema(t.db()).ok);
        QCOMPARE(rows(t.db(), QStringLiteral("select str from setup order by setuporder")), stored);
        // The four remaining rows get SETUPORDER 1 to 4 with no gaps.
        QCOMPARE(rows(t.db(), QStringLiteral("select setuporder from setup order by setuporder")),
                 (QStringList{"1", "2", "3", "4"}));
    }

    // The start-up of an earlier file: upgrade, every shared table, the SETUP values, then
    // posting of a due rent.
    void earlierReleaseStartsAndPosts()
    {
        // Fixing the clock makes the rent recurrence due on a known day; Clock::reset() at the end
        // puts the real clock back for later tests.
        Clock::setFixed(QDate(2026, 12, 11));
        TestDb t(TestDb::EarlierRelease);
        setOldUsers(t.db(), {{QStringLiteral("ADMIN"), QString()}});
        Database& db = t.db();
        // The owner name is stored in the earlier release's form, so the check on OwnerInfo below
        // shows that start-up reads it decoded.
        db.exec(QStringLiteral("update setup set \"int\" = 0, str = %1")
                    .arg(earlierText(QStringLiteral("Müller GmbH"))));
        db.exec(QStringLiteral("insert into tenants (tid, lastname) values (1, 'Roe')"));
        db.exec(QStringLiteral(
            "insert into apartments (apid, bid, suite, tid, agreeid) values (1, 1, '1A', 1, 1)"));
        db.exec(QStringLiteral(
            "insert into agreements (rid, apid, tid, leaseend) values (1, 1, 1, '2030-01-01')"));
        db.exec(QStringLiteral(
            "insert into recur (recid, apid, tid, type, amount, freq, startdate, enddate, "
            "nextdate, completed) values (1, 1, 1, 'Rent', 500, 3, '2026-11-01', "
            "'2099-12-31', '2026-11-01', 0)"));
        // The test's connection is closed so that Startup opens the file itself from the data
        // folder.
        db.Disconnect();

        MessageLog messages;
        AppState state;
        state.DataFolder = t.dir() + QLatin1Char('/');
        // Startup must upgrade, load the shared tables and the SETUP values without showing any
        // message.
        QCOMPARE(Startup::openDatabase(state), Startup::Continue);
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
        QCOMPARE(state.OwnerInfo.first(), QStringLiteral("Müller GmbH"));
        // Posting runs on the connection that start-up opened, and the test expects it to write
        // two charges for the recurrence.
        const PostingReport report = Posting(state.db).PostDueCharges(state.ChargeAheadDays);
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.chargesWritten, 2);
        Clock::reset();
    }

    void failingStatementStopsAndIsReported()
    {
        TestDb t(TestDb::EarlierRelease);
        setOldUsers(t.db(), {{QStringLiteral("ADMIN"), QStringLiteral("pw")}});
        t.reconnect();
        // The hook rejects the statement that creates LETTERS before it runs, standing in for a
        // server permission error.
        t.db().beforeExec = [](const QString& sql) {
            if (sql.startsWith(QLatin1String("CREATE TABLE LETTERS")))
                throw DbError(QStringLiteral("no permission for CREATE access to TABLE LETTERS"),
                              sql);
        };
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY(!r.ok);
        // The error names both the server's message and the failing statement.
        QVERIFY(r.error.contains(QLatin1String("no permission")));
        QVERIFY(r.error.contains(QLatin1String("CREATE TABLE LETTERS")));
        // Nothing of the step, and nothing after it, ran.
        QVERIFY(!exists(t.db(), QStringLiteral("select * from letters")));
        QVERIFY(!exists(t.db(), QStringLiteral("select * from deposits")));
        t.db().beforeExec = nullptr;
        // With the hook cleared, the same file upgrades completely.
        QVERIFY(UpgradeSchema(t.db()).ok);
        QVERIFY(exists(t.db(), QStringLiteral("select * from letters")));
    }

    void failedPasswordConversionKeepsThePlainPasswords()
    {
        TestDb t(TestDb::EarlierRelease);
        setOldUsers(t.db(), {{QStringLiteral("ADMIN"), QStringLiteral("a")},
                             {QStringLiteral("b"), QStringLiteral("b")}});
        t.reconnect();
        int updates = 0;
        // The first update of users goes through and the second throws, so the conversion fails
        // partway.
        t.db().beforeExec = [&](const QString& sql) {
            if (sql.startsWith(QLatin1String("update users")) && ++updates == 2)
                throw DbError(QStringLiteral("lock conflict"), sql);
        };
        const UpgradeResult r = UpgradeSchema(t.db());
        QVERIFY(!r.ok);
        t.db().beforeExec = nullptr;
        // The plain PASSWORD column is still there, and no NPASSWORD is filled, not even the first
        // user's, so the conversion was undone as a whole.
        QVERIFY(exists(t.db(), QStringLiteral("select \"PASSWORD\" from users")));
        QCOMPARE(
            t.db()
                .scalar(QStringLiteral("select count(*) from users where npassword is not null"))
                .toInt(),
            0);
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
