/*
 * Checks the program's shared tables against a private copy of the database. Each test fills rows
 * through the fixture's own connection, then reads them through AppState's connection and its
 * SharedTables datasets. Filtering is driven by state fields (SearchField, SearchText,
 * TransFilterMode), so those must be set before setFiltered or refilter. The cashbook search is
 * compared row for row with a plain CONTAINING query, together with whether the word index narrows
 * that search. Other tests cover computed display columns, the buildings-changed flag, and reading
 * and writing Settings keys.
 */
#include "data/Dataset.h"
#include "data/WordIndex.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"
#include "support/TestDb.h"

#include <QLocale>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// The program state on a private copy of the database, with the shared tables open.
struct Shared
{
    // Owns the private database file; the state connects to its path rather than sharing this
    // connection.
    TestDb t;
    AppState state;
    explicit Shared(const std::function<void(Database&)>& fill = {})
    {
        if (fill)
            fill(t.db());
        // Order matters: rows are written through the TestDb connection, which is closed before
        // the state connects to the same file, so the state's connection is the only one left open
        // on it.
        t.db().Disconnect();
        // Either failure aborts the whole run with qFatal rather than failing one test, since
        // nothing below can run without the tables; the error text from OpenSharedTables is
        // printed.
        if (!state.db.Connect(t.path()))
            qFatal("cannot connect");
        QString error;
        if (!state.OpenSharedTables(&error))
            qFatal("%s", qPrintable(error));
    }
    // Valid only while this Shared lives, since the tables belong to its state.
    SharedTables& tables() { return state.tables(); }
};

} // namespace

class TestSharedTables : public QObject
{
    Q_OBJECT
    std::unique_ptr<Shared> m_book;

private slots:
    // Each row gives typed text and the last names expected. 'SMITH' finds both names regardless
    // of case; 'ers ' keeps its trailing blank, so Smithers no longer matches.
    void searchFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("contains, any case") << "SMITH" << QStringList{"Smithers", "Blacksmith"};
        QTest::newRow("typed blank counts") << "ers " << QStringList();
        QTest::newRow("inside") << "ack" << QStringList{"Blacksmith"};
    }
    void searchFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        Shared s([](Database& db) {
            db.exec("insert into tenants (tid, lastname) values (1, 'Smithers')");
            db.exec("insert into tenants (tid, lastname) values (2, 'Blacksmith')");
            // A tenant with a null last name never matches, but must still come back when the
            // filter is cleared.
            db.exec("insert into tenants (tid, lastname) values (3, null)");
        });
        Dataset* tenants = s.tables().Tenants;
        // The filter reads both field and text from the state, so they are assigned before
        // setFiltered(true) applies them.
        s.state.SearchField = QStringLiteral("LASTNAME");
        s.state.SearchText = text;
        tenants->setFiltered(true);
        QStringList names;
        for (int i = 0; i < tenants->rowCount(); ++i)
            names << tenants->valueAt(i, "LASTNAME").toString();
        QCOMPARE(names, shown);
        // Clearing the filter must bring back all three rows, the null-named tenant included.
        tenants->setFiltered(false);
        QCOMPARE(tenants->rowCount(), 3);
    }

    // The cashbook's search reads the entries its word index names: it finds what CONTAINING
    // over the whole book finds, after entries were added, changed and removed, and a word
    // too many entries have is searched without the index.
    void cashbookSearchThroughItsWords_data()
    {
        QTest::addColumn<QString>("text");
        // Whether CONTAINING over the whole book finds at least one entry.
        QTest::addColumn<bool>("found");
        // Whether WordIndex::candidates returns a set of entries rather than no value, which would
        // mean a search without the index.
        QTest::addColumn<bool>("narrowed");
        QTest::newRow("word, other case") << "INVOICE" << true << true;
        QTest::newRow("inside a word") << "2998" << true << true;
        // Matches 'Invoice 29988' across the blank between its two words.
        QTest::newRow("across a blank") << "ce 29" << true << true;
        QTest::newRow("whole description") << "Invoice 29988" << true << true;
        QTest::newRow("accented, other case") << "CAFÉ" << true << true;
        QTest::newRow("accented inside") << "üll" << true << true;
        QTest::newRow("sharp s") << "straße" << true << true;
        // Matches only 'Gutters  cleaned', which has two blanks in a row.
        QTest::newRow("two blanks") << "s  c" << true << true;
        // The trailing blank matches 'Heating oil ' but not the entry 'oil'.
        QTest::newRow("trailing blank") << "oil " << true << true;
        // Entry 3 began as 'Rent March' and is updated to 'Rent April' after the inserts, so the
        // index must follow an update.
        QTest::newRow("changed away") << "March" << false << true;
        QTest::newRow("changed to") << "April" << true << true;
        QTest::newRow("removed") << "Removed" << false << true;
        QTest::newRow("no entry") << "xyz" << false << true;
        // Blanks alone still find the double-blank entry, but are expected to give the index
        // nothing to narrow with.
        QTest::newRow("blanks only") << "  " << true << false;
        // 'Rent' is in more than WordIndex::Limit entries, so the index is expected to give no
        // candidates.
        QTest::newRow("too common") << "Rent" << true << false;
        // The rarer '7' part is expected to let the index narrow the search even though 'Rent'
        // alone is too common.
        QTest::newRow("common and rare") << "Rent 7" << true << true;
    }
    void cashbookSearchThroughItsWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(bool, narrowed);
        // One book for every row: entries with the trigger, changed and removed.
        if (!m_book)
            m_book = std::make_unique<Shared>([](Database& db) {
                const char* descriptions[] = {"Invoice 29988", "invoice 2998",
                                              "Rent March",    "Café Müller",
                                              "CAFÉ MÜLLER",   "Gutters  cleaned",
                                              "Heating oil ",  "Straße",
                                              "To be Removed", "oil"};
                // accid runs 1 to 10 in list order, so 'Rent March' is entry 3 and 'To be Removed'
                // is entry 9.
                int id = 0;
                for (const char* d : descriptions)
                    db.exec(
                        QStringLiteral("insert into cashbook (accid, tdate, description) values "
                                       "(%1, '2026-01-01', '%2')")
                            .arg(++id)
                            .arg(QString::fromUtf8(d)));
                // An entry with a null description must neither match nor break the search.
                db.exec("insert into cashbook (accid, tdate) values (100, '2026-01-02')");
                // The block inserts Limit + 1 rows, 'Rent 0' up to 'Rent ' followed by Limit, at
                // accid 1000 + i, so 'Rent' exceeds WordIndex::Limit entries.
                db.exec(
                    QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) "
                                   "do begin insert into cashbook (accid, tdate, description) "
                                   "values (1000 + :i, '2026-02-01', 'Rent ' || :i); i = i + 1; "
                                   "end end")
                        .arg(WordIndex::Limit + 1));
                // The update and the delete run after all inserts, so the index has to reflect
                // changed and removed entries, not only added ones.
                db.exec("update cashbook set description = 'Rent April' where accid = 3");
                db.exec("delete from cashbook where accid = 9");
            });
        Shared& s = *m_book;
        Database& db = s.state.db;
        // The reference result is the database's own CONTAINING over every row, with the text
        // bound as a parameter.
        QSqlQuery q =
            db.prepare(QStringLiteral("select accid from cashbook where description containing ?"));
        q.addBindValue(text);
        db.execPrepared(q);
        QList<int> want;
        while (nextRow(q))
            want << q.value(0).toInt();
        QCOMPARE(!want.isEmpty(), found);
        // Checks the index decision separately, so a row that falls back to the full search still
        // has to match the reference.
        QCOMPARE(WordIndex::candidates(db, text).has_value(), narrowed);

        Dataset* book = s.tables().Cashbook;
        s.state.SearchField = QStringLiteral("DESCRIPTION");
        s.state.SearchText = text;
        book->setFiltered(true);
        QList<int> got;
        for (int i = 0; i < book->rowCount(); ++i)
            got << book->valueAt(i, "ACCID").toInt();
        // Both lists are sorted because the dataset's row order need not match the query's.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, want);
        // Turned off so the next data row starts from the unfiltered book.
        book->setFiltered(false);
    }
    // Frees the shared book after the last row, closing its connection before the run ends.
    void cleanupTestCase() { m_book.reset(); }

    void displayColumns()
    {
        Shared s([](Database& db) {
            db.exec("insert into owners (oid, code) values (1, 'OWN')");
            db.exec("insert into buildings (buildid, oid, description) values (1, 1, 'Elm Court')");
            // Tenant 1 has blank names but a company, so myTenant is expected to show the company.
            db.exec("insert into tenants (tid, firstname, lastname, company) values (1, '', '', "
                    "'Acme Ltd')");
            // First name 'Ann' with a null last name is expected to show as 'Ann ', with a
            // trailing blank.
            db.exec("insert into tenants (tid, firstname, lastname) values (2, 'Ann', null)");
            db.exec("insert into apartments (apid, bid, suite, tid, agreeid) values (1, 1, '1A', "
                    "1, 1)");
            db.exec("insert into apartments (apid, bid, suite, tid, agreeid) values (2, 1, '1B', "
                    "2, 2)");
            db.exec("insert into schedules (schid, agreeid, tdate, paid) values (1, 1, "
                    "'2008-03-01', 1)");
            db.exec("insert into schedules (schid, agreeid, tdate, paid) values (2, 1, "
                    "'2008-04-01', 0)");
            // completed 1 is expected to show as 'Yes' and null as 'No'.
            db.exec("insert into recur (recid, apid, completed) values (1, 1, 1)");
            db.exec("insert into recur (recid, apid, completed) values (2, 1, null)");
        });
        SharedTables& t = s.tables();
        QCOMPARE(t.Buildings->asText("OwnerCode"), QStringLiteral("OWN"));
        QCOMPARE(t.Apartments->rowCount(), 2);
        QCOMPARE(t.Apartments->valueAt(0, "myTenant").toString(), QStringLiteral("Acme Ltd"));
        QCOMPARE(t.Apartments->valueAt(1, "myTenant").toString(), QStringLiteral("Ann "));
        QCOMPARE(t.Apartments->valueAt(0, "Buildings").toString(), QStringLiteral("Elm Court"));

        // The schedules and recurring rows inserted here all belong to agreement 1 and apartment
        // 1, the first apartment.
        t.Apartments->first();
        QCOMPARE(t.Schedules->rowCount(), 2);
        // The paid schedule's Display ends in PAID; the unpaid one must not contain it.
        QCOMPARE(t.Schedules->valueAt(0, "Display").toString(),
                 QStringLiteral("3/1/08*******PAID"));
        QVERIFY(!t.Schedules->valueAt(1, "Display").toString().contains(QLatin1String("PAID")));
        QCOMPARE(t.Recurs->valueAt(0, "thecompleted").toString(), QStringLiteral("Yes"));
        QCOMPARE(t.Recurs->valueAt(1, "thecompleted").toString(), QStringLiteral("No"));

        // The fill inserts no categories, so Rent and Repairs are expected in the database the
        // copy starts from.
        QVERIFY(t.Categories->locate("NAME", QStringLiteral("Rent")));
        QCOMPARE(t.Categories->asText("thetype"), QStringLiteral("Income"));
        QVERIFY(t.Categories->locate("NAME", QStringLiteral("Repairs")));
        QCOMPARE(t.Categories->asText("thetype"), QStringLiteral("Expense"));
    }

    void buildingsChangedAfterPostAndDelete()
    {
        Shared s([](Database& db) { db.exec("insert into owners (oid, code) values (1, 'OWN')"); });
        Dataset* b = s.tables().Buildings;
        // The flag starts cleared on a fresh state.
        QVERIFY(!s.state.BuildingsChanged);
        b->append();
        b->setValue("BUILDID", 5);
        b->setValue("DESCRIPTION", QStringLiteral("New"));
        b->post();
        QVERIFY(s.state.BuildingsChanged);
        // Cleared between steps so the next check proves the delete alone sets the flag again.
        s.state.BuildingsChanged = false;
        b->remove();
        QVERIFY(s.state.BuildingsChanged);
    }

    void chargesAndTransactionsFilters()
    {
        Shared s([](Database& db) {
            // Apartment 1 belongs to tenant 7; the filters below follow it once it is the current
            // row.
            db.exec("insert into apartments (apid, bid, suite, tid, agreeid) values (1, null, "
                    "'1A', 7, 1)");
            db.exec("insert into charges (chid, tid, apid, amt) values (1, 7, 1, 10)");
            db.exec("insert into charges (chid, tid, apid, amt) values (2, 7, 1, 0)");
            db.exec("insert into charges (chid, tid, apid, amt) values (3, 8, 1, 10)");
            db.exec("insert into trans (transid, tid, apid) values (1, 7, 1)");
            db.exec("insert into trans (transid, tid, apid) values (2, 8, 1)");
        });
        SharedTables& t = s.tables();
        t.Apartments->releaseLink();
        // Makes apartment 1 the current row before the dependent filters are applied.
        t.Apartments->first();
        t.Charges->setFiltered(true);
        // Of the three charges, only CHID 1 is tenant 7's with a non-zero amount; CHID 2 has
        // amount 0 and CHID 3 belongs to tenant 8.
        QCOMPARE(t.Charges->rowCount(), 1);
        QCOMPARE(t.Charges->asInt("CHID"), 1);
        // In mode 1 only transaction 1, tenant 7's, is expected.
        s.state.TransFilterMode = 1;
        t.Trans->setFiltered(true);
        QCOMPARE(t.Trans->rowCount(), 1);
        // In mode 2 the search text '8' is expected to pick tenant 8's transaction; refilter
        // re-reads the state without switching the filter off.
        s.state.TransFilterMode = 2;
        s.state.SearchText = QStringLiteral("8");
        t.Trans->refilter();
        QCOMPARE(t.Trans->rowCount(), 1);
        QCOMPARE(t.Trans->asInt("TRANSID"), 2);
    }

    void settingsReadWhatIsPresent_data()
    {
        QTest::addColumn<QStringList>("stored"); // name=value pairs
        QTest::addColumn<QList<bool>>("read");   // PasswordChecking, STCB, printrec, printprev
        QTest::newRow("nothing stored") << QStringList() << QList<bool>{true, true, true, true};
        QTest::newRow("all off") << QStringList{"PasswordChecking=0", "STCB=0", "printrec=0",
                                                "printprev=0"}
                                 << QList<bool>{false, false, false, false};
        // printprev stored alone is expected to be ignored, so all four values stay at their true
        // defaults.
        QTest::newRow("printprev without printrec is ignored")
            << QStringList{"printprev=0"} << QList<bool>{true, true, true, true};
        // A stored 5 reads as true; printrec 0 reads false; printprev, not stored, stays true.
        QTest::newRow("any non-zero is yes") << QStringList{"PasswordChecking=5", "printrec=0"}
                                             << QList<bool>{true, true, false, true};
    }
    void settingsReadWhatIsPresent()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<bool>, read);
        QTemporaryDir dir;
        // An INI file in a temporary folder, so no real settings are read or changed.
        QSettings store(dir.filePath("k.ini"), QSettings::IniFormat);
        for (const QString& pair : stored)
            store.setValue("2008/data/" + pair.section('=', 0, 0), pair.section('=', 1).toInt());
        Settings s;
        s.read(store);
        QCOMPARE((QList<bool>{s.PasswordChecking, s.STCB, s.printrec, s.printprev}), read);
        // After writing, printprev is expected as 1 or 0, matching what was read.
        s.write(store);
        QCOMPARE(store.value("2008/data/printprev").toInt(), read.at(3) ? 1 : 0);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSharedTables)
#include "tst_sharedtables.moc"
