#include "data/IndexStatistics.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// N charges keyed from the table's generator, as the program stores them.
void addCharges(Database& db, int n)
{
    db.exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                           "begin insert into charges (chid, tid, apid, type, fordate, amt) "
                           "values (gen_id(GEN_CHARGES_ID, 1), mod(:i, 7) + 1, mod(:i, 7) + 1, "
                           "'Rent', dateadd(:i day to date '2020-01-01'), 1); i = i + 1; end end")
                .arg(n));
}

double selectivity(Database& db, const char* index)
{
    QSqlQuery q = db.prepare(
        QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = ?"));
    q.addBindValue(QLatin1String(index));
    db.execPrepared(q);
    return nextRow(q) ? q.value(0).toDouble() : -1;
}

} // namespace

class TestIndexStatistics : public QObject
{
    Q_OBJECT

private slots:
    // Indexes built on an empty table are measured once the table has rows, and again each
    // time it has grown by half; a small or unchanged table costs nothing.
    void measuredAsTheTableGrows()
    {
        TestDb t;
        Database& db = t.db();
        QVERIFY(IndexStatistics::grownTables(db, 100).isEmpty());

        addCharges(db, 60);
        // Below the threshold nothing is measured, however stale.
        QVERIFY(!IndexStatistics::grownTables(db, 1000).contains(QStringLiteral("CHARGES")));
        QCOMPARE(IndexStatistics::grownTables(db, 50), QStringList{QStringLiteral("CHARGES")});
        QCOMPARE(selectivity(db, "PK_CHARGES"), 0.0);

        QVERIFY(IndexStatistics::measureGrown(db, 50) >= 4);
        QVERIFY(qAbs(selectivity(db, "PK_CHARGES") - 1.0 / 60) < 1e-6);
        // Seven tenants' charges: the tenant index tells fewer rows apart than the key.
        QVERIFY(selectivity(db, "IX_CHARGES_APID") > selectivity(db, "PK_CHARGES"));
        QVERIFY(IndexStatistics::grownTables(db, 50).isEmpty());

        t.reconnect();
        addCharges(db, 29); // 89 keys: not yet half as many again as the 60 measured
        QVERIFY(IndexStatistics::grownTables(db, 50).isEmpty());
        QCOMPARE(IndexStatistics::measureGrown(db, 50), 0);
        QVERIFY(qAbs(selectivity(db, "PK_CHARGES") - 1.0 / 60) < 1e-6);

        addCharges(db, 1); // 90
        QCOMPARE(IndexStatistics::grownTables(db, 50), QStringList{QStringLiteral("CHARGES")});
        IndexStatistics::measureGrown(db, 50);
        QVERIFY(qAbs(selectivity(db, "PK_CHARGES") - 1.0 / 90) < 1e-6);
        // Measuring changes nothing a reader sees.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 90);
    }
};

QTEST_GUILESS_MAIN(TestIndexStatistics)
#include "tst_indexstatistics.moc"
