/*
 * Qt Test cases for the SQL text helpers, the fixed-point Money type and the database wrapper used
 * with them. Most slots come in pairs: a _data slot adds named rows of columns, and QTest runs the
 * matching slot once per row, which reads them back with QFETCH. Money is checked in units of one
 * ten-thousandth, so 1234.5 is 12345000 units and a cent is 100 units; the parse, toSql, format,
 * parseLocale and checked-arithmetic cases are traced from that. The later slots each build their
 * own TestDb and exercise inserts, selects, sums, key generators and transactions against it.
 */
#include "data/Money.h"
#include "data/SqlText.h"
#include "support/TestDb.h"
#include "support/TestLocale.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <functional>

using MoneyOperation = std::function<Money()>;
// Registers the closure type with Qt's meta-type system so a test data column can hold it. Each
// closure runs only in the test slot, where its throw is caught, and not while the rows are being
// built.
Q_DECLARE_METATYPE(MoneyOperation)

class TestSqlText : public QObject
{
    Q_OBJECT
private slots:
    // Each date should become year-month-day text with zero padding. The year 999 row expects four
    // year digits, 0999, and an invalid QDate is expected to give an empty string.
    void sqlDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 March 2008") << QDate(2008, 3, 1) << "2008-03-01";
        QTest::newRow("31 December 2099") << QDate(2099, 12, 31) << "2099-12-31";
        QTest::newRow("year below 1000") << QDate(999, 1, 9) << "0999-01-09";
        QTest::newRow("invalid") << QDate() << "";
    }
    void sqlDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(SqlDate(date), text);
    }

    void numbersIgnoreTheUserLocale()
    {
        // The German locale writes 1234.5 as 1.234,5, so with LocaleScope holding it for this
        // slot, any locale-aware formatting inside sqlNumber would show up as a mismatch.
        const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(sqlNumber(1234.5), QStringLiteral("1234.5"));
        QCOMPARE(sqlNumber(qint64(-7)), QStringLiteral("-7"));
        // 123456 cents is 1234.56; the SQL text keeps a point and no group separators.
        QCOMPARE(sqlNumber(Money::fromCents(123456)), QStringLiteral("1234.56"));
    }

    // Columns are the text given to Money::parse, the expected units in ten-thousandths, the toSql
    // text and the grouped two-decimal text from format. toSql keeps at least two and up to four
    // decimals, as in 0.0125, while format rounds to cents, so 0.0125 shows as 0.01.
    void money_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "1234.5" << qint64(12345000) << "1234.50"
                               << "1,234.50";
        QTest::newRow("separators") << "1,234,567.89" << qint64(12345678900) << "1234567.89"
                                    << "1,234,567.89";
        QTest::newRow("negative") << "-0.25" << qint64(-2500) << "-0.25"
                                  << "-0.25";
        QTest::newRow("ten-thousandths") << "0.0125" << qint64(125) << "0.0125"
                                         << "0.01";
        // 2.005 is 20050 units. The 50 units past 2.00 are half a cent, which format rounds away
        // from zero to 2.01, while toSql keeps 2.005.
        QTest::newRow("half cent rounds away") << "2.005" << qint64(20050) << "2.005"
                                               << "2.01";
        // 0.00005 is half a unit; parse rounds it to 1 unit, so toSql gives 0.0001 and format, at
        // cents, gives 0.00.
        QTest::newRow("fifth decimal rounds") << "0.00005" << qint64(1) << "0.0001"
                                              << "0.00";
        QTest::newRow("zero") << "0" << qint64(0) << "0.00"
                              << "0.00";
    }
    void money()
    {
        QFETCH(QString, input);
        QFETCH(qint64, units);
        QFETCH(QString, sql);
        QFETCH(QString, shown);
        bool ok = false;
        // parse reports through ok whether the text was read, so the row checks ok before the
        // value.
        const Money m = Money::parse(input, &ok);
        QVERIFY(ok);
        QCOMPARE(m.units(), units);
        QCOMPARE(m.toSql(), sql);
        QCOMPARE(m.format(), shown);
    }

    // Money::parse is expected to refuse blanks at either end, a plus sign, exponents, digits
    // outside ASCII 0 to 9, a lone minus and empty text. The range ends come from qint64:
    // INT64_MAX units is 922337203685477.5807 and INT64_MIN units is -922337203685477.5808, so one
    // unit past either end is refused.
    void moneyRefusesJunk()
    {
        for (const QString junk :
             {"", "abc", "1.2.3", "12a", "-", " 10", "10 ", "+5", "\u0661\u0660", "1e5",
              // one ten-thousandth past what Money holds, either way
              "922337203685477.5808", "-922337203685477.5809"}) {
            // ok starts true so that a pass proves parse cleared it.
            bool ok = true;
            Money::parse(junk, &ok);
            QVERIFY2(!ok, qPrintable(junk));
        }
        bool ok = false;
        // The lowest end is accepted exactly, one unit further from zero than the highest, as
        // qint64 allows.
        QCOMPARE(Money::parse(QStringLiteral("-922337203685477.5808"), &ok).units(), INT64_MIN);
        QVERIFY(ok);
    }

    // A result past Money's range throws; it never wraps or turns into 0.
    void moneyArithmeticIsChecked_data()
    {
        // Every row must throw MoneyError, either because the operation leaves the qint64 range by
        // at least one unit or because it yields no amount at all.
        QTest::addColumn<MoneyOperation>("operation");
        const Money max = Money::fromUnits(INT64_MAX);
        const Money min = Money::fromUnits(INT64_MIN);
        const Money unit = Money::fromUnits(1);
        QTest::newRow("sum") << MoneyOperation([=] { return max + unit; });
        QTest::newRow("difference") << MoneyOperation([=] { return min - unit; });
        // INT64_MIN has no positive counterpart in qint64, so negating it cannot be represented.
        QTest::newRow("negation") << MoneyOperation([=] { return -min; });
        QTest::newRow("product") << MoneyOperation([=] { return max * 2; });
        QTest::newRow("adding up") << MoneyOperation([=] {
            Money m = max;
            m += unit;
            return m;
        });
        // INT64_MAX cents needs 100 times as many units, far past the range.
        QTest::newRow("cents") << MoneyOperation([] { return Money::fromCents(INT64_MAX); });
        // 1e300 is past the range, and the NaN in the next row is no number at all.
        QTest::newRow("double") << MoneyOperation([] { return Money::fromDouble(1e300); });
        QTest::newRow("not a number")
            << MoneyOperation([] { return Money::fromDouble(std::nan("")); });
        // 10^15 is above the largest amount, 922337203685477.5807.
        QTest::newRow("text past the range") << MoneyOperation(
            [] { return Money::fromVariant(QStringLiteral("1000000000000000.00")); });
        QTest::newRow("text that is no amount")
            << MoneyOperation([] { return Money::fromVariant(QStringLiteral("12 EUR")); });
        // fromVariant is expected to throw for a QVariant holding a double, even though
        // fromDouble(0.1) is accepted in moneySumsAreExact.
        QTest::newRow("a binary fraction")
            << MoneyOperation([] { return Money::fromVariant(QVariant(0.1)); });
    }
    void moneyArithmeticIsChecked()
    {
        QFETCH(MoneyOperation, operation);
        QVERIFY_THROWS_EXCEPTION(MoneyError, operation());
    }

    // fitsColumn accepts amounts up to 9999999999999.99 either way. 9999999999999.994 still fits
    // because it rounds to .99 at cents. .995 rounds up to 10000000000000.00 and no longer fits,
    // and neither does a plain 10^13.
    void moneyKnowsWhatAColumnHolds()
    {
        QVERIFY(Money::parse(QStringLiteral("9999999999999.99")).fitsColumn());
        QVERIFY(Money::parse(QStringLiteral("-9999999999999.99")).fitsColumn());
        QVERIFY(Money::parse(QStringLiteral("9999999999999.994")).fitsColumn());
        QVERIFY(!Money::parse(QStringLiteral("9999999999999.995")).fitsColumn());
        QVERIFY(!Money::parse(QStringLiteral("10000000000000")).fitsColumn());
    }

    // What a user types into an amount field, read in the user's locale. qint64 -1 marks a
    // refusal; the reason must then quote what was typed.
    void typedAmounts_data()
    {
        // Columns are the locale name, the typed text, whether the field allows a sign, the
        // expected cents (or refused) and a fragment the refusal message must contain.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signedField");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("reason");
        const qint64 refused = -1;
        QTest::newRow("en grouped") << "en_US"
                                    << "1,234.50" << false << qint64(123450) << "";
        QTest::newRow("en plain") << "en_US"
                                  << "1234.5" << false << qint64(123450) << "";
        QTest::newRow("en millions") << "en_US"
                                     << "1,234,567" << false << qint64(123456700) << "";
        QTest::newRow("en blank before") << "en_US"
                                         << " 10" << false << refused << "blanks";
        QTest::newRow("en blank after") << "en_US"
                                        << "10 " << false << refused << "blanks";
        QTest::newRow("en plus") << "en_US"
                                 << "+5" << true << refused << "plus sign";
        QTest::newRow("en Arabic-Indic digits")
            << "en_US"
            << "\u0661\u0660" << false << refused << "digits 0 to 9";
        // The largest accepted amount, 999999999999999 cents, matches the fitsColumn limit; one
        // more integer digit, as in the too large row, is refused.
        QTest::newRow("en largest")
            << "en_US"
            << "9,999,999,999,999.99" << false << qint64(999999999999999) << "";
        QTest::newRow("en negative") << "en_US"
                                     << "-0.25" << true << qint64(-25) << "";
        QTest::newRow("en no sign in an unsigned field")
            << "en_US"
            << "-0.25" << false << refused << "cannot be negative";
        // In en_US a comma only groups, and the digits after it must form a group of three, so
        // 12,50 is refused rather than read as 12.50.
        QTest::newRow("en comma as decimal") << "en_US"
                                             << "12,50" << false << refused << "group separator";
        QTest::newRow("en stray groups") << "en_US"
                                         << "1,2,3" << false << refused << "group separator";
        // A group separator after a lone leading zero is refused as well.
        QTest::newRow("en leading zero group") << "en_US"
                                               << "0,123" << false << refused << "group separator";
        // Typed amounts allow two decimals at most, although Money::parse itself takes four.
        QTest::newRow("en three decimals") << "en_US"
                                           << "0.125" << false << refused << "two decimals";
        QTest::newRow("en German form") << "en_US"
                                        << "1.234,50" << false << refused << "like 1,234.50";
        QTest::newRow("en two points") << "en_US"
                                       << "1.2.3" << false << refused << "like 1,234.50";
        QTest::newRow("en letters") << "en_US"
                                    << "12a" << false << refused << "like 1,234.50";
        // Letters give the general hint that shows the expected form, even in a signed field.
        QTest::newRow("en letters before decimals")
            << "en_US"
            << "-5x1.239" << true << refused << "like 1,234.50";
        QTest::newRow("en sign alone") << "en_US"
                                       << "-" << true << refused << "like 1,234.50";
        QTest::newRow("en empty") << "en_US"
                                  << "" << false << refused << "No amount";
        QTest::newRow("en too large") << "en_US"
                                      << "12345678901234" << false << refused << "too large";
        QTest::newRow("de grouped") << "de_DE"
                                    << "1.234,50" << false << qint64(123450) << "";
        QTest::newRow("de plain") << "de_DE"
                                  << "12,5" << false << qint64(1250) << "";
        QTest::newRow("de negative") << "de_DE"
                                     << "-0,25" << true << qint64(-25) << "";
        // In German the point groups digits, so 12.50 is refused, and the message names the point
        // in quotes.
        QTest::newRow("de point as decimal") << "de_DE"
                                             << "12.50" << false << refused << "\".\"";
        QTest::newRow("de stray separators") << "de_DE"
                                             << "1,2,3" << false << refused << "like 1.234,50";
        QTest::newRow("de English form") << "de_DE"
                                         << "1,234.50" << false << refused << "like 1.234,50";
        QTest::newRow("de three decimals") << "de_DE"
                                           << "0,125" << false << refused << "two decimals";
        // A blank stands for the no-break space the locale groups with.
        QTest::newRow("fr blank groups") << "fr_FR"
                                         << "1 234,50" << false << qint64(123450) << "";
        // The C locale reads like en_US, with a comma for groups and a point for decimals.
        QTest::newRow("C locale") << "C"
                                  << "1,234.50" << false << qint64(123450) << "";
        QTest::newRow("C locale, plus") << "C"
                                        << "+5" << true << refused << "plus sign";
        QTest::newRow("C locale, blank") << "C"
                                         << " 10" << true << refused << "blanks";
        QTest::newRow("C locale, Eastern Arabic digits")
            << "C"
            << "\u06f5" << true << refused << "digits 0 to 9";
    }
    void typedAmounts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, signedField);
        QFETCH(qint64, cents);
        QFETCH(QString, reason);
        QString error;
        const std::optional<Money> m =
            Money::parseLocale(typed, QLocale(locale),
                               signedField ? Money::Sign::Signed : Money::Sign::Unsigned, &error);
        // A refused row must give no value and a message containing the reason and, unless nothing
        // was typed, the typed text in double quotes.
        if (cents == -1) {
            QVERIFY2(!m, qPrintable(typed));
            QVERIFY2(error.contains(reason), qPrintable(error));
            if (!typed.isEmpty())
                QVERIFY2(error.contains(QLatin1Char('"') + typed + QLatin1Char('"')),
                         qPrintable(error));
        } else {
            QVERIFY2(m, qPrintable(error));
            // Units are ten-thousandths, so the expected units are the cents times 100.
            QCOMPARE(m->units(), cents * 100);
            // What an amount field shows reads back as the same amount.
            QCOMPARE(Money::parseLocale(m->toLocaleText(QLocale(locale)), QLocale(locale)), m);
        }
    }

    void moneySumsAreExact()
    {
        // 0.1 + 0.2 in double is not 0.3; ten thousand cents must be exactly 100.00.
        Money sum;
        // Each fromDouble(0.01) is 100 units, so the loop ends at exactly 1000000 units, which is
        // 100.00.
        for (int i = 0; i < 10000; ++i)
            sum += Money::fromDouble(0.01);
        QCOMPARE(sum, Money::fromCents(10000));
        // 1000 units plus 2000 units equals the 3000 units of 0.3.
        QCOMPARE(Money::fromDouble(0.1) + Money::fromDouble(0.2), Money::fromDouble(0.3));
    }

    // The amount goes in as sqlNumber text and comes back through fromVariant. 98765432109.87 has
    // 13 significant digits and must compare equal after the trip.
    void moneyRoundTripsThroughTheDatabase()
    {
        TestDb t;
        const Money amount = Money::parse(QStringLiteral("98765432109.87"));
        t.db().exec(QStringLiteral("insert into charges (chid, amt) values (1, %1)")
                        .arg(sqlNumber(amount)));
        QCOMPARE(Money::fromVariant(t.db().scalar(QStringLiteral("select amt from charges"))),
                 amount);
    }

    // Sums are handed over as exact decimal text (the driver would pass them through a double,
    // which keeps 15 digits); one past Money's range is an error, never 0.
    void sumsFromTheDatabaseAreExact()
    {
        TestDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("insert into charges (chid, amt) values (1, 9999999999999.99)"));
        db.exec(QStringLiteral("insert into charges (chid, amt) values (2, 9999999999999.99)"));
        db.exec(QStringLiteral("insert into charges (chid, amt) values (3, 0.01)"));
        // The three rows sum to 19999999999999.99, which has sixteen significant digits, one more
        // than a double keeps, so only the exact text from sqlExact can give this result.
        const QString sum =
            QStringLiteral("select %1 from charges").arg(sqlExact(QStringLiteral("sum(amt)")));
        QCOMPARE(Money::fromVariant(db.scalar(sum)).toSql(), QStringLiteral("19999999999999.99"));
        // Now two rows hold 5 * 10^14 each, so the sum is 10^15 plus 0.01, above Money's largest
        // amount of 922337203685477.5807.
        db.exec(QStringLiteral("update charges set amt = 500000000000000 where chid < 3"));
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromVariant(db.scalar(sum)));
        // No row has chid above 3; the sum over no rows must read as zero rather than throw.
        QVERIFY(Money::fromVariant(db.scalar(sum + QStringLiteral(" where chid > 3"))).isZero());
    }

    // A row the engine fails to fetch is an error, not the end of the rows.
    void aFailedFetchIsNotTheEndOfTheRows()
    {
        TestDb t;
        // Subtracting a million days, about 2,738 years, from today gives a date before year 1.
        // select accepts the statement, and the engine fails only when the row is fetched.
        const QString sql = QStringLiteral(
            "select 1 from rdb$database where current_date - 1000000 < current_date");
        QSqlQuery q = t.db().select(sql);
        try {
            // nextRow has to throw here, because returning false would look like an empty result.
            nextRow(q);
            QFAIL("the failed fetch was taken for the end of the rows");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("range")), qPrintable(e.message()));
        }
        // scalar reports the same failure as a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().scalar(sql));
        // A query that truly has no rows still ends quietly, with nextRow returning false.
        QSqlQuery none = t.db().select(QStringLiteral("select 1 from rdb$database where 1 = 0"));
        QVERIFY(!nextRow(none));
    }

    void quotedTextSurvivesInsertAndSelect()
    {
        TestDb t;
        // The apostrophe would end an SQL literal, so both the insert and the select go through
        // sqlQuote.
        const QString name = QStringLiteral("O'Brien");
        t.db().exec(QStringLiteral("insert into tenants (tid, lastname) values (1, %1)")
                        .arg(sqlQuote(name)));
        QSqlQuery q =
            t.db().select(QStringLiteral("select tid, lastname from tenants where lastname=%1")
                              .arg(sqlQuote(name)));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), name);
        // sqlQuote doubles each of the five single quotes and wraps the result in one more pair,
        // so it's ''x'' becomes 'it''s ''''x'''''.
        QCOMPARE(sqlQuote(QStringLiteral("it's ''x''")), QStringLiteral("'it''s ''''x'''''"));
    }

    void nextKeyAdvancesByOne()
    {
        TestDb t;
        // Each NextKey call on the same generator should give the previous value plus one, and a
        // generator that does not exist raises DbError.
        const int first = t.db().NextKey(QStringLiteral("GEN_CHARGES_ID"));
        QCOMPARE(t.db().NextKey(QStringLiteral("GEN_CHARGES_ID")), first + 1);
        QCOMPARE(t.db().NextKey(QStringLiteral("GEN_CHARGES_ID")), first + 2);
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().NextKey(QStringLiteral("GEN_NO_SUCH_ID")));
    }

    void transactionRollsBackUnlessCommitted()
    {
        TestDb t;
        {
            Transaction tr(t.db());
            // The first Transaction on an idle connection owns it.
            QVERIFY(tr.owns());
            t.db().exec(QStringLiteral("insert into leases (leaseid, name) values (900, 'A')"));
            {
                Transaction inner(t.db()); // joins the open one
                QVERIFY(!inner.owns());
                t.db().exec(QStringLiteral("insert into leases (leaseid, name) values (901, 'B')"));
                // A commit on a joined transaction must not commit the outer work.
                inner.commit();
            }
        }
        // The outer Transaction left scope without a commit, so rows 900 and 901 are both gone
        // despite the inner commit.
        QCOMPARE(
            t.db().scalar(QStringLiteral("select count(*) from leases where leaseid>=900")).toInt(),
            0);
        {
            Transaction tr(t.db());
            t.db().exec(QStringLiteral("insert into leases (leaseid, name) values (902, 'C')"));
            // Only a committed owning Transaction keeps its row, which gives the count of 1.
            tr.commit();
        }
        QCOMPARE(
            t.db().scalar(QStringLiteral("select count(*) from leases where leaseid>=900")).toInt(),
            1);
    }
};

// Runs the slots with a non-GUI application object; the moc file included below supplies the
// meta-object for the Q_OBJECT class.
QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
