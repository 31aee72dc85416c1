#include "data/Dataset.h"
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
};

QTEST_GUILESS_MAIN(TestPagedReads)
#include "tst_pagedreads.moc"
