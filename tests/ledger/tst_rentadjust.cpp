/*
 * Checks that a rent adjustment changes exactly the expected rents in the apartments, agreements
 * and recur tables, and nothing else. A rent adjustment here is a scope with an id, a kind
 * (percentage or amount), a value and a target. Each test builds a fresh TestDb and fills it with
 * addPortfolio. It then snapshots every rent with rents() and compares the snapshots taken before
 * and after RentAdjust::adjust. changed() turns two snapshots into per-table counts, which must
 * equal what RentAdjust::count reported beforehand. Refusals (AdjustmentRefused) and database
 * failures (DbError) must leave the snapshot equal to Before and no transaction open; the
 * command-line test drives the same logic through runAdmin on the database file.
 */
#include "ledger/RentAdjustment.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Building 1 has units 1 (rent 1000.00, tenant 1) and 2 (833.33, tenant 2); building 2 has
// unit 3 (700.00, tenant 3). Agreements 1 to 3 run; agreement 4 of unit 1 is completed and
// agreement 5 of unit 2 has a NULL flag (running). Recurring charges: 1 "Rent" of unit 1,
// 2 "RENT" of unit 2, 3 "rent" of unit 3, 4 "Parking" of unit 1, 5 a completed "Rent" of
// unit 1, 6 a "Rent" of unit 2 whose flag is NULL (running).
void addPortfolio(Database& db)
{
    // The completed and NULL-flag rows are there so the expected snapshots can show which rows an
    // adjustment skips: completed rows stay, while NULL-flag rows are treated as running and
    // change.
    for (const char* s : {
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'North')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (2, 1, 'South')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values (1, 1, '1', 1, "
             "1, 1000.00)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values (2, 1, '2', 2, "
             "2, 833.33)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values (3, 2, '3', 3, "
             "3, 700.00)",
             "insert into agreements (RID, APID, TID, RENT, COMPLETED) values (1, 1, 1, 1000.00, "
             "0)",
             "insert into agreements (RID, APID, TID, RENT, COMPLETED) values (2, 2, 2, 833.33, 0)",
             "insert into agreements (RID, APID, TID, RENT, COMPLETED) values (3, 3, 3, 700.00, 0)",
             "insert into agreements (RID, APID, TID, RENT, COMPLETED) values (4, 1, 1, 950.00, 1)",
             "insert into agreements (RID, APID, TID, RENT, COMPLETED) values (5, 2, 2, 100.00, "
             "null)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (1, 1, 1, "
             "'Rent', 1000.00, 0)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (2, 2, 2, "
             "'RENT', 833.33, 0)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (3, 3, 3, "
             "'rent', 700.00, 0)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (4, 1, 1, "
             "'Parking', 50.00, 0)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (5, 1, 1, "
             "'Rent', 900.00, 1)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, COMPLETED) values (6, 2, 2, "
             "'Rent', 10.00, null)",
         })
        db.exec(QLatin1String(s));
}

// "units 1000.00 833.33 700.00 | agreements ... | recur ...", in key order.
QString rents(Database& db)
{
    // Each table becomes one space-separated list ordered by its key, so two snapshots line up
    // value by value. Every value goes through Money::toSql, so the text is the same two-decimal
    // form that Before and the expected rows use.
    QStringList parts;
    for (const char* sql :
         {"select RENT from apartments order by APID", "select RENT from agreements order by RID",
          "select AMOUNT from recur order by RECID"}) {
        QStringList values;
        QSqlQuery q = db.select(QLatin1String(sql));
        while (q.next())
            values << Money::fromVariant(q.value(0)).toSql();
        parts << values.join(QLatin1Char(' '));
    }
    return parts.join(QStringLiteral(" | "));
}

// How many values differ between two texts of rents(), table by table.
RentAdjustCount changed(const QString& before, const QString& after)
{
    // Both texts must come from rents() over the same rows: three " | " parts with equally many
    // values each, or at() runs past the end.
    const QStringList b = before.split(QStringLiteral(" | "));
    const QStringList a = after.split(QStringLiteral(" | "));
    // The slots follow the table order rents() writes: units, agreements, recurring. For example,
    // Before against the "5 percent" row gives {3, 0, 0}.
    int n[3] = {0, 0, 0};
    for (int t = 0; t < 3; ++t) {
        const QStringList x = b.at(t).split(QLatin1Char(' '));
        const QStringList y = a.at(t).split(QLatin1Char(' '));
        for (int i = 0; i < x.size(); ++i)
            n[t] += x.at(i) != y.at(i) ? 1 : 0;
    }
    return {n[0], n[1], n[2]};
}

// The snapshot addPortfolio produces; any test that expects nothing kept compares with it.
const QString Before =
    QStringLiteral("1000.00 833.33 700.00 | 1000.00 833.33 700.00 950.00 100.00 | "
                   "1000.00 833.33 700.00 50.00 900.00 10.00");

} // namespace

// Registers RentAdjustment with the meta-type system so adjustments_data can use it as a QTest
// column.
Q_DECLARE_METATYPE(RentAdjustment)

class TestRentAdjust : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an adjustment and the full snapshot expected afterwards; the counts are not
    // written out but derived from the snapshot with changed().
    void adjustments_data()
    {
        using S = RentAdjustment::Scope;
        using K = RentAdjustment::Kind;
        using T = RentAdjustment::Target;
        QTest::addColumn<RentAdjustment>("adjustment");
        QTest::addColumn<QString>("after");
        // The value is given in cents. It is read as a percentage for Percentage (500 is 5 %) and
        // as money for Amount (2500 is 25.00).
        auto row = [](const char* name, S scope, int id, K kind, qint64 cents, T target,
                      const char* after) {
            QTest::newRow(name) << RentAdjustment{scope, id, kind, Money::fromCents(cents), target}
                                << QString::fromLatin1(after);
        };
        // FutureRates touches only the apartments' asking rents. The 833.33 unit goes to 874.9965,
        // which rounds to 875.00.
        row("5 percent, all units, future rates", S::AllUnits, 0, K::Percentage, 500,
            T::FutureRates,
            "1050.00 875.00 735.00 | 1000.00 833.33 700.00 950.00 100.00 | "
            "1000.00 833.33 700.00 50.00 900.00 10.00");
        // Building 1 holds units 1 and 2. Agreement 5 and recurring charge 6 have a NULL flag and
        // go up by 25 (100.00 to 125.00, 10.00 to 35.00), while completed agreement 4, completed
        // charge 5 and the parking charge stay.
        row("25 by amount, building 1, both", S::Building, 1, K::Amount, 2500, T::Both,
            "1025.00 858.33 700.00 | 1025.00 858.33 700.00 950.00 125.00 | "
            "1025.00 858.33 700.00 50.00 900.00 35.00");
        // 833.33 × 1.035 = 862.49655, which rounds to 862.50, and 10.00 × 1.035 = 10.35.
        // CurrentAgreements leaves the asking rent of unit 2 at 833.33.
        row("tenant 2, current agreements", S::Tenant, 2, K::Percentage, 350, T::CurrentAgreements,
            "1000.00 833.33 700.00 | 1000.00 862.50 700.00 950.00 103.50 | "
            "1000.00 862.50 700.00 50.00 900.00 10.35");
        // A negative percentage lowers rents: 833.33 × 0.9 = 749.997, which rounds to 750.00.
        row("minus 10 percent, unit 2, both", S::Unit, 2, K::Percentage, -1000, T::Both,
            "1000.00 750.00 700.00 | 1000.00 750.00 700.00 950.00 90.00 | "
            "1000.00 750.00 700.00 50.00 900.00 9.00");
        // Every running rent whatever its letter case; parking and completed rows stay.
        row("all, current agreements", S::AllUnits, 0, K::Amount, -100, T::CurrentAgreements,
            "1000.00 833.33 700.00 | 999.00 832.33 699.00 950.00 99.00 | "
            "999.00 832.33 699.00 50.00 900.00 9.00");
    }
    // The order matters. First the fixture is confirmed, then count must change nothing, then
    // adjust applies, and finally the count is checked against what actually changed.
    void adjustments()
    {
        QFETCH(RentAdjustment, adjustment);
        QFETCH(QString, after);
        TestDb t;
        addPortfolio(t.db());
        QCOMPARE(rents(t.db()), Before);
        // Counted first, changing nothing: exactly the rows the adjustment then changes.
        const RentAdjustCount count = RentAdjust::count(t.db(), adjustment);
        QCOMPARE(rents(t.db()), Before);
        RentAdjust::adjust(t.db(), adjustment);
        QCOMPARE(rents(t.db()), after);
        const RentAdjustCount expected = changed(Before, after);
        QCOMPARE(count.units, expected.units);
        QCOMPARE(count.agreements, expected.agreements);
        QCOMPARE(count.recurring, expected.recurring);
        // Whether adjust succeeds or throws, it must not leave a transaction open on the
        // connection.
        QVERIFY(!t.db().inTransaction());
    }

    // What is reported is what changed: a unit without a rent is neither counted nor given one.
    void aRowWithoutARentIsLeftOutOfTheCount()
    {
        // Unit 4 is the second unit of building 2, so only unit 3's 700.00 is reported, moving to
        // 725.00.
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        db.exec("insert into apartments (APID, BID, SUITE) values (4, 2, '4')");
        const RentAdjustment a{RentAdjustment::Scope::Building, 2, RentAdjustment::Kind::Amount,
                               Money::fromCents(2500), RentAdjustment::Target::FutureRates};
        QCOMPARE(RentAdjust::count(db, a).units, 1);
        const RentAdjustResult r = RentAdjust::adjust(db, a);
        QCOMPARE(r.units.rows, 1);
        QCOMPARE(r.units.before.toSql(), QStringLiteral("700.00"));
        QCOMPARE(r.units.after.toSql(), QStringLiteral("725.00"));
        QVERIFY(db.scalar("select RENT from apartments where APID = 4").isNull());
    }

    // Refused: a scope without its record, more than two decimals, a rent taken below zero,
    // and a statement that fails half-way; nothing of any of them is kept.
    void refusedAndFailedAdjustmentsChangeNothing()
    {
        // Every refusal below runs on the same database, so the final comparison with Before
        // covers all of them together.
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Scope Unit with id 0 selects no record, which is refused with NothingSelected.
        RentAdjustment a{RentAdjustment::Scope::Unit, 0, RentAdjustment::Kind::Amount,
                         Money::fromCents(2500), RentAdjustment::Target::Both};
        try {
            RentAdjust::adjust(db, a);
            QFAIL("a unit scope without a unit was accepted");
        } catch (const AdjustmentRefused& e) {
            QCOMPARE(e.message(), RentAdjustment::NothingSelected);
        }
        a.scope = RentAdjustment::Scope::AllUnits;
        a.value = Money::fromUnits(250001);
        QVERIFY_THROWS_EXCEPTION(AdjustmentRefused, RentAdjust::adjust(db, a));
        // Lowering by more than the smallest rent in reach would make it negative.
        a.value = Money::fromCents(-80000);
        // Counting refuses it as well, before any question is asked.
        try {
            RentAdjust::count(db, a);
            QFAIL("a rent below zero was counted");
        } catch (const AdjustmentRefused& e) {
            QCOMPARE(e.message(), RentAdjustment::BelowZero.arg(1));
        }
        try {
            RentAdjust::adjust(db, a);
            QFAIL("a rent below zero was accepted");
        } catch (const AdjustmentRefused& e) {
            QCOMPARE(e.message(), RentAdjustment::BelowZero.arg(1));
        }
        a.value = Money::fromCents(2500);
        // The hook throws on the first statement that starts with "update recur". Any update the
        // adjustment ran before it must be undone, which the comparison with Before then shows.
        db.beforeExec = [](const QString& sql) {
            if (sql.startsWith(QLatin1String("update recur")))
                throw DbError(QStringLiteral("deadlock"), sql);
        };
        QVERIFY_THROWS_EXCEPTION(DbError, RentAdjust::adjust(db, a));
        // The hook is cleared so that later statements on this connection run normally.
        db.beforeExec = nullptr;
        QCOMPARE(rents(db), Before);
        QVERIFY(!db.inTransaction());
    }

    // A rent past what its column holds (the engine would store it) is refused whole, naming
    // the unit, by an amount or by a percentage, on each table.
    void rentsPastTheColumnAreRefused_data()
    {
        using K = RentAdjustment::Kind;
        using T = RentAdjustment::Target;
        // Kind and target are stored as int columns and cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("target");
        // Each raise is chosen to overflow by just over the limit. For example, 9090909090909.10 ×
        // 1.10 = 10000000000000.01, and 909090909091.00 × 11 = 10000000000001.00 for 1000 %.
        QTest::addColumn<QString>("raise"); // a statement that puts one rent near the limit
        QTest::addColumn<QString>("named");
        // No raise is needed here: adding 9999999999999.99 to unit 1's 1000.00 already overflows,
        // and unit 1 is the one named.
        QTest::newRow("amount, units") << int(K::Amount) << "9999999999999.99" << int(T::Both) << ""
                                       << "asking rent of unit 1 (suite 1)";
        QTest::newRow("percent, units")
            << int(K::Percentage) << "10" << int(T::FutureRates)
            << "update apartments set RENT = 9090909090909.10 where APID = 3"
            << "asking rent of unit 3 (suite 3)";
        QTest::newRow("percent, agreements")
            << int(K::Percentage) << "1000" << int(T::CurrentAgreements)
            << "update agreements set RENT = 909090909091.00 where RID = 2"
            << "rent of the agreement of unit 2 (suite 2)";
        // CurrentAgreements touches agreements and recurring charges. Only recurring charge 3, set
        // to the limit, goes past it when 0.01 is added.
        QTest::newRow("amount, recurring")
            << int(K::Amount) << "0.01" << int(T::CurrentAgreements)
            << "update recur set AMOUNT = 9999999999999.99 where RECID = 3"
            << "recurring rent of unit 3 (suite 3)";
    }
    // The message must name the offending row, and the snapshot must be unchanged, so no other row
    // in reach is stored either.
    void rentsPastTheColumnAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(int, target);
        QFETCH(QString, raise);
        QFETCH(QString, named);
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        if (!raise.isEmpty())
            db.exec(raise);
        const QString before = rents(db);
        RentAdjustment a{RentAdjustment::Scope::AllUnits, 0, RentAdjustment::Kind(kind),
                         Money::parse(value), RentAdjustment::Target(target)};
        try {
            RentAdjust::adjust(db, a);
            QFAIL("a rent past the column was stored");
        } catch (const AdjustmentRefused& e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
        QCOMPARE(rents(db), before);
        // Up to the largest amount still fits.
        if (raise.isEmpty()) {
            // Only the amount row reaches here, with unit 1 still at 1000.00. Adding
            // 9999999998999.99 lands exactly on 9999999999999.99, the largest value the test shows
            // still fits.
            a.value = Money::parse(QStringLiteral("9999999998999.99"));
            a.scope = RentAdjustment::Scope::Unit;
            a.id = 1;
            a.target = RentAdjustment::Target::FutureRates;
            RentAdjust::adjust(db, a);
            QCOMPARE(
                Money::fromVariant(db.scalar("select RENT from apartments where APID = 1")).toSql(),
                QStringLiteral("9999999999999.99"));
        }
    }

    void operatorTexts()
    {
        RentAdjustment a;
        a.value = Money::fromCents(500);
        QCOMPARE(a.operatorText(), QStringLiteral(" * 1.05"));
        a.value = Money::fromCents(350);
        QCOMPARE(a.operatorText(), QStringLiteral(" * 1.035"));
        a.value = Money::fromCents(-1000);
        QCOMPARE(a.operatorText(), QStringLiteral(" * 0.9"));
        a.kind = RentAdjustment::Kind::Amount;
        a.value = Money::fromCents(2500);
        QCOMPARE(a.operatorText(), QStringLiteral(" + 25.00"));
    }

    // keystead-admin adjust-rent: what it changed; bad input refused with nothing written.
    void adjustFromTheCommandLine()
    {
        // The connection is closed so the admin command can open the database file itself;
        // reconnect() reopens it to read the result.
        TestDb t;
        addPortfolio(t.db());
        t.db().Disconnect();
        const QString path = t.path();
        auto run = [&path](QStringList args, QString* out, QString* err) {
            args.prepend(path);
            args.prepend(QStringLiteral("adjust-rent"));
            return runAdmin(args, out, err);
        };
        QString out, err;
        // Each of these is a usage error, exit code 2. The cases are two kinds at once, a missing
        // or unknown target, a non-number, three decimals, two scopes, building 0, a leading
        // space, a plus sign, digits outside ASCII, a percentage above 1000 or below −100, and a
        // signed id.
        const QList<QStringList> refused = {
            {"--percent", "5", "--amount", "25", "--target", "units"},
            {"--percent", "5"},
            {"--percent", "5", "--target", "rates"},
            {"--percent", "five", "--target", "units"},
            {"--amount", "25.005", "--target", "units"},
            {"--amount", "25", "--unit", "1", "--tenant", "1", "--target", "both"},
            {"--amount", "25", "--building", "0", "--target", "both"},
            {"--amount", " 10", "--target", "units"},
            {"--amount", "+5", "--target", "units"},
            {"--amount", "\u0661\u0660", "--target", "units"},
            {"--percent", "1000.01", "--target", "units"},
            {"--percent", "-100.01", "--target", "units"},
            {"--amount", "25", "--unit", "+1", "--target", "units"},
        };
        for (const QStringList& args : refused)
            QVERIFY2(run(args, &out, &err) == 2, qPrintable(args.join(QLatin1Char(' '))));
        // Exit code 1 means the input was well formed but the database refused it; here building 9
        // does not exist.
        QCOMPARE(run({"--amount", "25", "--building", "9", "--target", "both"}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("no building 9")), qPrintable(err));
        // Rents of fourteen digits are refused, naming the unit, not stored.
        QCOMPARE(run({"--amount", "9999999999999.99", "--target", "units"}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("asking rent of unit 1 (suite 1)")), qPrintable(err));
        QVERIFY2(out.isEmpty(), qPrintable(out));
        t.reconnect();
        QCOMPARE(rents(t.db()), Before);
        t.db().Disconnect();

        // 5 % on building 1 moves 1000.00 to 1050.00 and 833.33 to 875.00. The totals are 1,833.33
        // before and 1,925.00 after, printed with thousands separators, while unit 3 in building 2
        // stays at 700.00.
        QCOMPARE(run({"--percent", "5", "--building", "1", "--target", "units"}, &out, &err), 0);
        QVERIFY2(out.contains(QStringLiteral("2 changed, 1,833.33 -> 1,925.00")), qPrintable(out));
        t.reconnect();
        QVERIFY(rents(t.db()).startsWith(QStringLiteral("1050.00 875.00 700.00 |")));
    }
};

// The test main runs without a GUI; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestRentAdjust)
#include "tst_rentadjust.moc"
