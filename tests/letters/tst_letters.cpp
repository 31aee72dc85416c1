/*
 * Tests the letter code below the editor: the merge field names, LetterMerge filling <<...>> marks
 * from the database for one tenant and unit, the LETTERS helpers in Letters, LetterPrint's report
 * and the admin command that writes letters to a PDF. Most tests build a TestDb, fill it with
 * addPortfolio and compare plain text. The clock is fixed to a Friday afternoon so the date fields
 * are known. The admin tests close the test's connection, run the command on the same database
 * file and read the PDF's text back page by page.
 */
#include "data/Clock.h"
#include "letters/LetterMerge.h"
#include "letters/LetterPrint.h"
#include "letters/Letters.h"
#include "letters/Rtf.h"
#include "reports/ReportLayout.h"
#include "support/Reports.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QDate Today(2024, 3, 15); // a Friday
// Merges use US English formats: dates such as 3/2/2024 and amounts such as 1,250.00.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Ann (tenant 1) rents 1A of Elm Court from Pat under an agreement (and has a store room, 0S,
// without one, stored first), with a recurring parking
// charge stored before her rent, two rent charges this month, charges dated later this month
// and one of last month; Bob (2) has no unit; tenant 3 has no first name and a company that
// looks like a placeholder.
void addPortfolio(Database& db)
{
    // Worked balance for Ann on 15 March: charges 1 (1250), 2 (100), 3 (40) and 5 (300) are dated
    // on or before today and 4 and 6 later, so the balance is 1,690.00. This month gives rent 100
    // from the later rent charge, other charges 40, and all charges 1,390.00.
    for (const char* s : {
             "insert into owners (OID, CODE, NAME, ADDRESS, CITY, STATE, ZIP, TEL, EMAIL) values "
             "(1, 'PAT', 'Pat Owner', '1 Main St', 'Springfield', 'IL', '62701', '555-0100', "
             "'pat@example.com')",
             "insert into buildings (BUILDID, OID, DESCRIPTION, ADDRESS) values "
             "(1, 1, 'Elm Court', '12 Elm St')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, COMPANY, ADDRESS, CITY, STATE, "
             "POSTALCODE, TEL, DAT1, DRIVERSLICENSE, INSURENUM) values (1, 'T1', 'Ann', 'Lee', "
             "'Acme', '12 Elm St', 'Springfield', 'IL', '62702', '555-0101', 'ann@example.com', "
             "'D-123', '123-45-6789')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Stone')",
             "insert into tenants (TID, ID, LASTNAME, COMPANY) values "
             "(3, 'T3', 'Solo', '<<Tenant ID>>')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (9, 1, '0S', 1, -1)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "insert into agreements (RID, APID, TID, RENT, DAMAGE, LATEFEE, PERDAY, MOVEIN, "
             "MOVEOUT, LEASESTART, LEASEEND) values (5, 10, 1, 1250, 600, 25, 5, '2023-12-30', "
             "'2024-12-31', '2024-01-01', '2024-12-31')",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT) values (1, 10, 1, 'Parking', 40)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT) values (2, 10, 1, 'Rent', 1250)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(1, 1, 10, 'Rent', '2024-03-01', 1250)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(2, 1, 10, 'Rent', '2024-03-10', 100)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(3, 1, 10, 'Parking', '2024-03-05', 40)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(4, 1, 10, 'Rent', '2024-03-20', 1250)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(5, 1, 10, 'Rent', '2024-02-01', 300)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(6, 1, 10, 'Parking', '2024-03-25', 40)",
             "insert into trans (TRANSID, TID, APID, TDATE) values (1, 1, 10, '2024-02-03')",
             "insert into trans (TRANSID, TID, APID, TDATE) values (2, 1, 10, '2024-03-02')",
         })
        db.exec(QString::fromUtf8(s));
}

// Merges a plain-text LETTER for tenant TID and unit APID and returns the merged text; the letter
// document itself is left as is. With -1, tenant 1 gets 1A, the unit with an agreement, not 0S,
// which is stored first.
QString merged(Database& db, const QString& letter, int tid, int apid = -1)
{
    QTextDocument doc;
    doc.setPlainText(letter);
    return LetterMerge(db, English).merge(doc, tid, apid)->toPlainText();
}

void setBody(Database& db, int lid, const QByteArray& body)
{
    // The body is bound as a parameter, so its braces and backslashes reach the table as bytes and
    // not as SQL.
    QSqlQuery q = db.prepare(QStringLiteral("update LETTERS set BODY = ? where LID = ?"));
    q.addBindValue(body);
    q.addBindValue(lid);
    db.execPrepared(q);
}

} // namespace

class TestLetters : public QObject
{
    Q_OBJECT

private slots:
    // 15:07 on the fixed day, shown as 03:07 PM by the time field.
    void init() { Clock::setFixed(Today, QTime(15, 7)); }
    void cleanup() { Clock::reset(); }

    void vocabulary()
    {
        // Names keep a fixed order, and placeholder(33) is the name at 33 wrapped in double angle
        // marks.
        const QStringList& names = MergeFields::names();
        QCOMPARE(names.size(), MergeFields::Count);
        QCOMPARE(names.first(), QStringLiteral("Tenant firstname"));
        QCOMPARE(names.at(28), QStringLiteral("Next Rent"));
        QCOMPARE(names.last(), QStringLiteral("Late Fee Per Day"));
        QCOMPARE(MergeFields::placeholder(33), QStringLiteral("<<Balance Due>>"));
    }

    void merge_data()
    {
        QTest::addColumn<int>("tid");
        // The unit key handed to the merge, -1 for none.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("expected");

        QTest::newRow("the tenant")
            << 1 << -1
            << "<<Tenant firstname>>|<<Tenant lastname>>|<<Tenant fullname>>|<<Tenant "
               "Address>>|<<Tenant city>>|<<Tenant State>>|<<Tenant zip/postal code>>|<<Tenant "
               "ID>>|<<Tenant Company>>|<<Tenant Tel>>|<<Tenant Email>>|<<Tenant Driver's "
               "License>>|<<Tenant SSN>>"
            << "Ann|Lee|Ann Lee|12 Elm St|Springfield|IL|62702|T1|Acme|555-0101|ann@example."
               "com|D-123|123-45-6789";
        QTest::newRow("unit, building and owner")
            << 1 << -1
            << "<<Tenant Building Description>>|<<Tenant Building Address>>|<<Tenant "
               "Apartment>>|<<Owner fullname>>|<<Owner Address>>|<<Owner city>>|<<Owner "
               "State>>|<<Owner zip/postal code>>|<<Owner Code>>|<<Owner Tel>>|<<Owner Email>>"
            << "Elm Court|12 Elm St|1A|Pat Owner|1 Main St|Springfield|IL|62701|PAT|555-0100|"
               "pat@example.com";
        QTest::newRow("the agreement, dates in the short format")
            << 1 << -1
            << "<<Move In Date>>|<<Move Out Date>>|<<Lease Start>>|<<Lease End>>|<<Rent>>|<<"
               "Lease/Damage Deposit>>|<<Late Fee Base Rate>>|<<Late Fee Per Day>>"
            << "12/30/2023|12/31/2024|1/1/2024|12/31/2024|1,250.00|600.00|25.00|5.00";
        // Parking (40) is the first recurring charge stored for unit 10, yet Next Rent gives the
        // rent of 1,250.00.
        QTest::newRow("next rent: the unit's rent, not its first recurring charge")
            << 1 << -1 << "<<Next Rent>>"
            << "1,250.00";
        // Two rent charges this month: the later one; charges dated after today are left out
        // of the month and of the balance.
        QTest::newRow("this month and the balance")
            << 1 << -1
            << "<<This Month Rent Due>>|<<This Month Other Charges Due>>|<<This Month All "
               "Charges Due>>|<<Balance Due>>|<<Last Payment Date>>"
            << "100.00|40.00|1,390.00|1,690.00|3/2/2024";
        QTest::newRow("today")
            << 1 << -1
            << "<<DD/MM/YY>>|<<MM/DD/YY>>|<<Month day,year>>|<<Weekday, Month D,YYYY>>|<<Month>>|"
               "<<Year>>|<<HH:MM am/pm>>"
            << "15/03/24|03/15/24|Friday Mar 15, 2024|Mar 15, 2024|March|2024|03:07 PM";
        // A name matches only in its exact letter case; other spellings stay as typed.
        QTest::newRow("a name in other letter case is left as typed")
            << 1 << -1 << "Dear <<tenant firstname>> <<Tenant Firstname>>, <<Tenant firstname>>"
            << "Dear <<tenant firstname>> <<Tenant Firstname>>, Ann";
        QTest::newRow("a field used twice")
            << 1 << -1 << "<<Tenant fullname>>, yes, <<Tenant fullname>>!"
            << "Ann Lee, yes, Ann Lee!";
        // Bob has no unit, so unit, building, owner and lease fields are empty and money fields
        // read 0.00.
        QTest::newRow("a tenant without a unit")
            << 2 << -1
            << "<<Tenant fullname>>|<<Tenant Building Description>>|<<Tenant Apartment>>|<<Owner "
               "fullname>>|<<Lease Start>>|<<Move Out Date>>|<<Rent>>|<<Next Rent>>|<<Lease/"
               "Damage Deposit>>|<<Late Fee Base Rate>>|<<Late Fee Per Day>>|<<Balance Due>>|<<"
               "Last Payment Date>>"
            << "Bob Stone||||||0.00|0.00|0.00|0.00|0.00|0.00|";
        // Without a first name the full name has no leading space, and a merged value is not
        // merged again: the company "<<Tenant ID>>" prints as stored.
        QTest::newRow("no first name; a value that looks like a field prints as it is")
            << 3 << -1 << "<<Tenant fullname>>|<<Tenant Company>>|<<Tenant ID>>"
            << "Solo|<<Tenant ID>>|T3";
        // An unknown tenant merges like a tenant with no data, while fields taken from today's
        // date still fill in.
        QTest::newRow("a tenant that does not exist")
            << 99 << -1 << "<<Tenant fullname>>|<<Tenant Apartment>>|<<Balance Due>>|<<Year>>"
            << "||0.00|2024";
        // Only a complete <<name>> is replaced; in "<<<<Tenant ID>>>>" the inner mark becomes T1
        // and the outer angle marks stay.
        QTest::newRow("unknown names and broken marks")
            << 1 << -1 << "<<Nobody>> <<Tenant ID> <Tenant ID>> <<<<Tenant ID>>>>"
            << "<<Nobody>> <<Tenant ID> <Tenant ID>> <<T1>>";
        QTest::newRow("over several paragraphs")
            << 1 << -1 << "<<Tenant firstname>>\n\n<<Tenant lastname>> in <<Tenant Apartment>>"
            << "Ann\n\nLee in 1A";
        // Asking for unit 9 gives 0S and its owner, but its AGREEID of -1 means no agreement, so
        // Rent is 0.00 and Lease End empty.
        QTest::newRow("the unit asked for, without an agreement")
            << 1 << 9 << "<<Tenant Apartment>>|<<Owner Code>>|<<Rent>>|<<Lease End>>"
            << "0S|PAT|0.00|";
    }

    void merge()
    {
        QFETCH(int, tid);
        QFETCH(int, unit);
        QFETCH(QString, letter);
        QFETCH(QString, expected);
        TestDb t;
        addPortfolio(t.db());
        QCOMPARE(merged(t.db(), letter, tid, unit), expected);
    }

    // The value takes the character format of the placeholder, whatever surrounds it.
    void mergeKeepsTheFormat()
    {
        TestDb t;
        addPortfolio(t.db());
        QTextDocument letter;
        // Arial at 12pt around the marks; the name is bold italic, the unit Courier New at 16pt
        // and underlined.
        QVERIFY(
            Rtf::read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\pard\\f0\\fs24 "
                      "Dear {\\b\\i <<Tenant fullname>>}, unit {\\f1\\fs32\\ul <<Tenant "
                      "Apartment>>}.\\par}",
                      &letter));
        const auto doc = LetterMerge(t.db(), English).merge(letter, 1);
        QCOMPARE(doc->toPlainText().trimmed(), QStringLiteral("Dear Ann Lee, unit 1A."));
        auto formatAt = [&](int position) {
            QTextCursor c(doc.get());
            c.setPosition(position);
            return c.charFormat();
        };
        // The merged text is "Dear Ann Lee, unit 1A.": "Ann Lee" fills 5 to 11, the comma is at
        // 12, "1A" at 19 and 20, and the full stop at 21. A cursor at a position reads the
        // character before it.
        const QTextCharFormat name = formatAt(6); // after "A" of "Ann"
        QVERIFY(name.fontWeight() >= QFont::Bold);
        QVERIFY(name.fontItalic());
        QCOMPARE(name.fontPointSize(), 12.0);
        const QTextCharFormat lastOfName = formatAt(12); // after the last "e"
        QVERIFY(lastOfName.fontWeight() >= QFont::Bold);
        const QTextCharFormat comma = formatAt(13);
        QVERIFY(comma.fontWeight() < QFont::Bold);
        const QTextCharFormat unit = formatAt(20); // after "1"
        QVERIFY(unit.fontUnderline());
        QCOMPARE(unit.fontPointSize(), 16.0);
        QCOMPARE(unit.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
        QVERIFY(!formatAt(22).fontUnderline()); // the full stop
        // The letter itself is not changed.
        QVERIFY(letter.toPlainText().contains(QLatin1String("<<Tenant fullname>>")));
    }

    // Each value is read once per tenant, and only the rows the letter's fields need.
    void valuesAreReadOncePerTenant()
    {
        TestDb t;
        addPortfolio(t.db());
        QStringList statements;
        // Records every statement the database runs while the merge works.
        t.db().beforeExec = [&](const QString& sql) { statements << sql; };
        merged(t.db(),
               "<<Tenant firstname>> <<Tenant fullname>> <<Tenant fullname>> <<Owner fullname>> "
               "<<Tenant Apartment>> <<Lease End>> <<Rent>> <<Next Rent>> <<Year>>",
               1);
        auto count = [&](const char* table) {
            return int(
                statements
                    .filter(QLatin1String("from ") + QLatin1String(table), Qt::CaseInsensitive)
                    .size());
        };
        // Four statements in all, one for each of these tables, so repeated fields are read once
        // and the owner's name needs no statement of its own.
        QCOMPARE(count("TENANTS"), 1);
        QCOMPARE(count("APARTMENTS"), 1);
        QCOMPARE(count("AGREEMENTS"), 1);
        QCOMPARE(count("RECUR"), 1);
        QCOMPARE(statements.size(), 4);
        statements.clear();
        // A letter whose only known field is the date needs no reading at all; the lower-case name
        // is not a field.
        QCOMPARE(merged(t.db(), "<<Year>> <<tenant firstname>>", 1),
                 QStringLiteral("2024 <<tenant firstname>>"));
        QVERIFY2(statements.isEmpty(), qPrintable(statements.join(QLatin1Char('\n'))));
        t.db().beforeExec = nullptr;
    }

    void builtInLettersAndCustomList()
    {
        TestDb t;
        Database& db = t.db();
        // The built-in letters are never listed, whatever their titles.
        db.exec(QStringLiteral("update LETTERS set TITLE = 'Mine' where LID = 3"));
        QVERIFY(Letters::customLetters(db).isEmpty());
        // A missing built-in letter is created, with its title and no text.
        db.exec(QStringLiteral("delete from LETTERS where LID in (2, 4)"));
        // Loading a deleted built-in letter creates its row again with its title and an empty
        // body.
        const auto lease = Letters::load(db, Letters::LeaseAgreement);
        QVERIFY(lease);
        QCOMPARE(lease->title, QStringLiteral("Lease Agreement"));
        QVERIFY(lease->body.isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from LETTERS where LID = 2")).toInt(),
                 1);
        // Reserved is recreated as well, bringing the table back to 4 rows; a key that is neither
        // built in nor stored gives no letter.
        QVERIFY(Letters::load(db, Letters::Reserved));
        QVERIFY(!Letters::load(db, 77));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from LETTERS")).toInt(), 4);
        const auto late = Letters::load(db, Letters::LateRent);
        QVERIFY(late && late->body.contains("<<Balance Due>>"));

        Letters::Letter mine;
        mine.title = QStringLiteral("Parking notice");
        mine.body = "{\\rtf1 Park elsewhere.\\par}";
        // A new letter gets key 5, the first after the four built-ins.
        Letters::save(db, mine);
        QCOMPARE(mine.lid, 5);
        // A 300-character title is cut to MaxTitle before storing.
        Letters::Letter other{-1, QString(200, QLatin1Char('x')) + QString(100, QLatin1Char('y')),
                              QByteArray()};
        Letters::save(db, other);
        QCOMPARE(other.lid, 6);
        QCOMPARE(other.title.size(), Letters::MaxTitle);
        mine.title = QStringLiteral("Parking notice (2)");
        // Saving a letter that already has a key updates it in place, keeping key 5.
        Letters::save(db, mine);
        QCOMPARE(mine.lid, 5);
        const QList<Letters::Entry> list = Letters::customLetters(db);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).title, QStringLiteral("Parking notice (2)"));
        QCOMPARE(list.at(1).lid, 6);
        QCOMPARE(Letters::load(db, 5)->body, mine.body);
        // After remove, the letter drops out of the list and can no longer be loaded.
        Letters::remove(db, 5);
        QCOMPARE(Letters::customLetters(db).size(), 1);
        QVERIFY(!Letters::load(db, 5));
    }

    // A file whose LETTERS table the upgrade made starts its generator at 0; a new letter
    // still never takes a built-in key or one in use.
    void newKeysSkipBuiltInAndUsedKeys()
    {
        TestDb t;
        Database& db = t.db();
        // Key 9 is already taken while the generator restarts at 0; the new letters get 10 and 11,
        // past both the built-in keys and 9, and built-in letter 1 keeps its title.
        db.exec(QStringLiteral("insert into LETTERS (LID, TITLE) values (9, 'Old')"));
        db.exec(QStringLiteral("set generator GEN_LETTERS_ID to 0"));
        Letters::Letter a{-1, QStringLiteral("A"), QByteArray()};
        Letters::save(db, a);
        QCOMPARE(a.lid, 10);
        Letters::Letter b{-1, QStringLiteral("B"), QByteArray()};
        Letters::save(db, b);
        QCOMPARE(b.lid, 11);
        QCOMPARE(Letters::load(db, 1)->title, QStringLiteral("Late Rent/Charges Letter"));
    }

    void titleThatCannotBeStored()
    {
        TestDb t;
        Letters::Letter l{-1, QStringLiteral("Snow \u2603"), QByteArray("{\\rtf1 x}")};
        // save throws DbError and the letter keeps no key: it is still new and no custom letter
        // exists.
        QVERIFY_THROWS_EXCEPTION(DbError, Letters::save(t.db(), l));
        QVERIFY(l.isNew());
        QVERIFY(Letters::customLetters(t.db()).isEmpty());
    }

    // One letter a tenant, in the order given, each starting on a new page.
    void printsOneLetterPerTenant()
    {
        TestDb t;
        addPortfolio(t.db());
        QTextDocument letter;
        letter.setPlainText(QStringLiteral("Dear <<Tenant fullname>>,\nYou owe <<Balance Due>>."));
        // Tenant order {1, 2, 1} gives three pages, the third the same as the first; Bob's balance
        // is 0.00.
        const auto report = LetterPrint::report(t.db(), letter, {1, 2, 1}, English);
        QCOMPARE(report->caption, QStringLiteral("Marbleway Keystead Letter"));
        const auto pages = capture(*report);
        QCOMPARE(pages->pageCount(), 3);
        QCOMPARE(pages->lines(0), QStringList({"Dear Ann Lee,", "You owe 1,690.00."}));
        QCOMPARE(pages->lines(1), QStringList({"Dear Bob Stone,", "You owe 0.00."}));
        QCOMPARE(pages->lines(2), pages->lines(0));
        // The letter is laid out inside the page's margins.
        const PlacedText* first = pages->find(QStringLiteral("Dear Ann Lee,"));
        QVERIFY(first);
        // The first line's origin must lie inside the page margin, with 0.5 of slack.
        QVERIFY(first->origin.x() >= LetterPrint::Margin - 0.5);
        QVERIFY(first->origin.y() >= LetterPrint::Margin - 0.5);
        // Merging changed nothing in the editor's letter.
        QVERIFY(letter.toPlainText().startsWith(QLatin1String("Dear <<Tenant fullname>>")));
    }

    void longLettersStartOnANewPage()
    {
        TestDb t;
        addPortfolio(t.db());
        QStringList lines;
        // 90 lines per letter are more than one page, so each tenant's letter spans several pages.
        for (int i = 1; i <= 90; ++i)
            lines << QStringLiteral("Line %1 for <<Tenant firstname>>").arg(i);
        QTextDocument letter;
        letter.setPlainText(lines.join(QLatin1Char('\n')));
        const auto pages = capture(*LetterPrint::report(t.db(), letter, {1, 2}, English));
        QVERIFY(pages->pageCount() >= 4);
        // An even total, with Bob's first line on page perLetter, shows both letters take the same
        // number of pages and Bob's starts on a fresh page.
        QCOMPARE(pages->pageCount() % 2, 0);
        const int perLetter = pages->pageCount() / 2;
        QCOMPARE(pages->lines(0).first(), QStringLiteral("Line 1 for Ann"));
        QCOMPARE(pages->lines(perLetter - 1).last(), QStringLiteral("Line 90 for Ann"));
        QCOMPARE(pages->lines(perLetter).first(), QStringLiteral("Line 1 for Bob"));
        // 180 lines is 90 for each of the two tenants.
        QCOMPARE(pages->lines(-1).size(), 180);
    }

    void adminWritesOnePdfPage_data()
    {
        QTest::addColumn<QStringList>("tenants");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two tenants")
            << QStringList{"--tenant", "1", "--tenant", "2"} << QStringList{"Ann Lee", "Bob Stone"};
        // A number after a tenant's number is one more tenant, so "--tenant 2 1 --tenant 2" asks
        // for Bob, Ann and Bob, in that order.
        QTest::newRow("one word a tenant, one twice")
            << QStringList{"--tenant", "2", "1", "--tenant", "2"}
            << QStringList{"Bob Stone", "Ann Lee", "Bob Stone"};
    }

    void adminWritesOnePdfPage()
    {
        QFETCH(QStringList, tenants);
        QFETCH(QStringList, names);
        TestDb t;
        addPortfolio(t.db());
        // The test's connection is closed before the command opens the same database file.
        t.db().Disconnect();
        const QString pdf = t.dir() + QStringLiteral("/letters.pdf");
        QString out, err;
        QCOMPARE(runAdmin(QStringList{"letter", t.path(), "--letter", "1"} + tenants +
                              QStringList{"--out", pdf},
                          &out, &err),
                 0);
        // Nothing carrying the command's name may appear on standard error.
        QVERIFY2(!err.contains(QLatin1String("keystead-admin")), qPrintable(err));
        QVERIFY(out.contains(QStringLiteral("Wrote %1 letters").arg(names.size())));
        // The PDF's text is split at form feeds into pages, and only pages with "Re:" are kept as
        // letter pages.
        const QStringList pages =
            pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts).filter(QLatin1String("Re:"));
        QCOMPARE(pages.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(pages.at(i).contains(QStringLiteral("Dear ") + names.at(i)),
                     qPrintable(pages.at(i)));
            // Bob has no unit, so no owner either.
            QCOMPARE(pages.at(i).contains(QLatin1String("Pat Owner")),
                     names.at(i) == QLatin1String("Ann Lee"));
            // No mark is left unmerged on any page.
            QVERIFY(!pages.at(i).contains(QLatin1String("<<")));
        }
    }

    void adminRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 1 for letters or tenants that cannot be found or read, 2 for missing or
        // malformed options.
        QTest::newRow("no such letter")
            << QStringList{"--letter", "99", "--tenant", "1"} << 1 << "there is no letter 99";
        QTest::newRow("a text that cannot be read")
            << QStringList{"--letter", "7", "--tenant", "1"} << 1
            << "the text of letter 7 cannot be read: The text is nested too deeply";
        QTest::newRow("no such tenant")
            << QStringList{"--letter", "1", "--tenant", "1", "--tenant", "42"} << 1
            << "there is no tenant 42";
        QTest::newRow("no tenant") << QStringList{"--letter", "1"} << 2 << "--tenant is missing";
        QTest::newRow("a tenant that is no number") << QStringList{"--letter", "1", "--tenant", "x"}
                                                    << 2 << "--tenant needs a record number";
        QTest::newRow("no letter") << QStringList{"--tenant", "1"} << 2 << "--letter is missing";
    }

    void adminRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestDb t;
        addPortfolio(t.db());
        // Groups nested past what the reader takes.
        t.db().exec(QStringLiteral("insert into LETTERS (LID, TITLE) values (7, 'Deep')"));
        // 5000 nested groups around one character, deeper than Rtf's reader accepts.
        setBody(t.db(), 7, "{\\rtf1 " + QByteArray(5000, '{') + "x" + QByteArray(5000, '}') + "}");
        t.db().Disconnect();
        const QString pdf = t.dir() + QStringLiteral("/letters.pdf");
        QString err;
        QCOMPARE(runAdmin(QStringList{"letter", t.path()} + args + QStringList{"--out", pdf},
                          nullptr, &err),
                 exitCode);
        QVERIFY2(err.contains(message), qPrintable(err));
        // No PDF is written when the command refuses, even when a valid tenant comes before the
        // missing one.
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(TestLetters)
#include "tst_letters.moc"
