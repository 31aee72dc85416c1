#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/RowFetch.h"
#include "support/TestDb.h"

#include <QTest>
#include <functional>

namespace {

// Passes reads on to the database and keeps their text.
class CountingFetch : public RowFetch
{
public:
    explicit CountingFetch(Database& db) : m_db(db) {}
    QVector<SqlRow> rows(const SqlStatement& s, int columns, int limit) override
    {
        statements << s.sql;
        return m_db.rows(s, columns, limit);
    }
    QVariant scalar(const SqlStatement& s) override
    {
        statements << s.sql;
        return m_db.scalar(s);
    }
    QStringList statements;

private:
    DatabaseFetch m_db;
};

// 3,000 charges of 30 tenants over some 400 days, every 97th without a date.
void fillCharges(Database& db)
{
    db.exec("execute block as declare i integer = 0; begin "
            "while (i < 3000) do begin "
            "insert into charges (chid, tid, apid, type, fordate, amt) values (:i + 1, "
            "mod(:i, 30) + 1, mod(:i, 30) + 1, 'Rent', case when mod(:i, 97) = 0 then null "
            "else dateadd(mod(:i * 7, 400) day to date '2020-01-01') end, 1); "
            "i = i + 1; end end");
}

} // namespace

using Step = std::function<void(Dataset&)>;
Q_DECLARE_METATYPE(Step)

// What moving, searching, scrolling and refreshing a paged history table cost in statements,
// from a dataset showing its first row.
class TestPagedReads : public QObject
{
    Q_OBJECT
private slots:
    void statements_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("moving within the first page") << Step([](Dataset& d) {
            for (int i = 0; i < 150; ++i)
                QVERIFY(d.next());
        }) << 0;
        QTest::newRow("reading the first page again") << Step([](Dataset& d) {
            for (int i = 0; i < Dataset::PageSize; ++i)
                d.valueAt(i, "CHID");
        }) << 0;
        // The count, then each next page from the last row of the one before.
        QTest::newRow("scrolling five pages") << Step([](Dataset& d) {
            d.fetchMore();
            for (int i = 0; i < 5 * Dataset::PageSize; ++i)
                d.valueAt(i, "CHID");
        }) << 1 + 4;
        // The count, and the last page read backwards from the end.
        QTest::newRow("moving to the last row") << Step([](Dataset& d) {
            QVERIFY(d.last());
            d.value("CHID");
        }) << 2;
        // The row by its key; not within the first page, so the selection is counted; then
        // placed: the rows after it are too many to count cheaply, so the rows before it.
        QTest::newRow("a search for a key in the middle") << Step([](Dataset& d) {
            QVERIFY(d.locate("CHID", 1500));
            d.value("CHID");
        }) << 5;
        // The first row in order with the value, placed within the first page uncounted.
        QTest::newRow("a search for a value") << Step([](Dataset& d) {
            QVERIFY(d.locate("TID", 17));
            d.value("CHID");
        }) << 2;
        // The first page read again; the current row is among its rows.
        QTest::newRow("a refresh on the first row") << Step([](Dataset& d) {
            d.refresh();
            d.value("CHID");
        }) << 1;
        QTest::newRow("the count alone, asked twice") << Step([](Dataset& d) {
            QCOMPARE(d.count(), 3000);
            QCOMPARE(d.count(), 3000);
        }) << 1;
        QTest::newRow("a const reader never counts") << Step([](Dataset& d) {
            const Dataset& shown = d;
            QCOMPARE(shown.rowCount(), Dataset::PageSize);
        }) << 0;
    }
    void statements()
    {
        QFETCH(Step, step);
        QFETCH(int, expected);
        TestDb t;
        fillCharges(t.db());
        auto fetch = std::make_shared<CountingFetch>(t.db());
        Dataset charges(t.db(), "CHARGES", "CHID", "FORDATE");
        charges.setFetch(fetch);
        charges.setPaged(true);
        charges.open();
        QVERIFY(fetch->statements.isEmpty()); // nothing read before it is wanted
        QVERIFY(charges.first());
        QCOMPARE(fetch->statements.size(), 1); // the first page and one row more
        fetch->statements.clear();

        step(charges);
        if (fetch->statements.size() != expected)
            qWarning().noquote() << fetch->statements.join('\n');
        QCOMPARE(fetch->statements.size(), expected);
    }

    // Rows are read when a caller that may change the dataset asks, a model shows it, or a
    // detail's master is read; never by a const reader of a dataset nobody has read.
    void readsOnlyWhenAsked()
    {
        TestDb t;
        fillCharges(t.db());
        for (int tid = 1; tid <= 3; ++tid)
            t.db().exec(QStringLiteral("insert into tenants (tid) values (%1)").arg(tid));
        auto fetch = std::make_shared<CountingFetch>(t.db());
        Dataset tenants(t.db(), "TENANTS", "TID");
        Dataset charges(t.db(), "CHARGES", "CHID", "FORDATE");
        Dataset unlinked(t.db(), "CHARGES", "CHID", "FORDATE");
        for (Dataset* d : {&tenants, &charges, &unlinked}) {
            d->setFetch(fetch);
            d->setPaged(d != &tenants);
            d->open();
        }
        charges.setMasterLink(&tenants, "TID", "TID");

        const Dataset& shown = unlinked;
        QCOMPARE(shown.rowsAvailable(), 0);
        QCOMPARE(shown.currentIndex(), -1);
        QCOMPARE(shown.find("TID", 5), -1);
        QVERIFY(fetch->statements.isEmpty());
        DatasetModel model(unlinked, {{"CHID", "Charge"}});
        QCOMPARE(model.rowCount(), Dataset::PageSize);
        QCOMPARE(fetch->statements.size(), 1);

        // A const reader of the detail: the master is read, and the detail follows it.
        const Dataset& detail = charges;
        QCOMPARE(detail.rowsAvailable(), 100);
        QCOMPARE(detail.valueAt(0, "TID").toInt(), 1);
        QCOMPARE(fetch->statements.size(), 3);
        // Moving the master reads the detail again, and only that.
        QVERIFY(tenants.next());
        QCOMPARE(detail.valueAt(0, "TID").toInt(), 2);
        QCOMPARE(fetch->statements.size(), 4);

        // The const find never counts; the other counts to place a row past the first page.
        const int past = t.db()
                             .scalar("select chid from charges order by fordate, chid "
                                     "rows 2500 to 2500")
                             .toInt();
        QCOMPARE(shown.find("CHID", past), -1);
        QVERIFY(shown.canFetchMore());
        QCOMPARE(unlinked.find("CHID", past), 2499);
        QVERIFY(!shown.canFetchMore());
    }
};

QTEST_GUILESS_MAIN(TestPagedReads)
#include "tst_pagedreads.moc"
