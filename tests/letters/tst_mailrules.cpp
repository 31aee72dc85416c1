/*
 * Tests the mail rules that choose tenants to notify, compose message bodies and build messages,
 * along with the stored mail templates and SMTP settings. Each test that needs data makes its own
 * TestDb, seeded by addTenants where needed, so rows never carry over between cases. init pins the
 * clock to Today so the day counts against the seeded dates stay fixed, and cleanup releases it.
 * Selection and body composition are checked against the same tables, and recipients() also
 * requires a body for each offered tenant, which ties the two comparisons together. Settings and
 * templates are written, the connection is reopened, and they are read back, including the
 * enciphered password and a schema upgraded from an earlier release.
 */
#include "data/Cipher.h"
#include "data/Clock.h"
#include "data/SchemaUpgrade.h"
#include "letters/MailMessage.h"
#include "letters/MailRules.h"
#include "letters/MailSettings.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

using namespace MailRules;

namespace {

// Every seeded date is chosen relative to this day, so changing it shifts every expected match and
// body.
const QDate Today(2024, 3, 15);
// US English sets the M/D/YYYY dates and the comma grouping in the expected bodies, for example
// 1,234.50.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Tenants 1 Ann (charges 2 and 1 days old, one of today, a paid one and a credit; her unit's
// lease ends in 30 days, an older agreement of hers in 5), 2 Bob (an address of blanks,
// owing for 14 days, lease ending in a year), 3 Zoë (owing for 60 days and for 1, lease ending
// today), 4 Carl (no address, nothing owed, lease ended 5 days ago).
void addTenants(Database& db)
{
    // Bob's DAT1 holds only blanks and Carl has none, so the selection cases count them as matched
    // but never offer them. Charge 4 (amount 0) and charge 5 (amount -20) stand for a paid charge
    // and a credit, and the doubled quote in 'O''Hara' is the SQL escape for the apostrophe.
    for (const char* s : {
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(1, 'T1', 'Ann', 'Lee', 'ann@example.com')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(2, 'T2', 'Bob', 'Stone', '   ')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(3, 'T3', 'Zoë', 'O''Hara', ' zoe.o''hara@example.org ')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (4, 'T4', 'Carl', 'Diaz')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (11, 1, '1B', 3, 6)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (12, 1, '1C', 4, 7)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (13, 1, '1D', 2, 8)",
             "insert into agreements (RID, APID, TID, LEASEEND) values (4, 10, 1, '2024-03-20')",
             "insert into agreements (RID, APID, TID, LEASEEND) values (5, 10, 1, '2024-04-14')",
             "insert into agreements (RID, APID, TID, LEASEEND) values (6, 11, 3, '2024-03-15')",
             "insert into agreements (RID, APID, TID, LEASEEND) values (7, 12, 4, '2024-03-10')",
             "insert into agreements (RID, APID, TID, LEASEEND) values (8, 13, 2, '2025-03-15')",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(1, 1, 10, 'Parking', '2024-03-14', 75)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(2, 1, 10, 'Rent', '2024-03-13', 500)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(3, 1, 10, 'Rent', '2024-03-15', 500)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(4, 1, 10, 'Rent', '2024-02-01', 0)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(5, 1, 10, 'Credit', '2024-03-01', -20)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(6, 2, 13, 'Rent', '2024-03-01', 800)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(7, 3, 11, 'Müll', '2024-03-14', 12)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT) values "
             "(8, 3, 11, 'Rent', '2024-01-15', 1234.5)",
         })
        db.exec(QString::fromUtf8(s));
}

// Keeps the order of the selection, so the expected strings also check that Ann comes before Zoë.
QString names(const QList<Recipient>& recipients)
{
    QStringList out;
    for (const Recipient& r : recipients)
        out << r.name;
    return out.join(QStringLiteral(", "));
}

// Uses the same fixed texts for every kind, so the expected bodies can be written out in full.
MailTemplate texts(int kind)
{
    return MailTemplate{kind, QStringLiteral("Subject"), QStringLiteral("Dear Tenant,"),
                        QStringLiteral("Regards")};
}

} // namespace

// QTest runs each private slot as a test, calls init and cleanup around each one, and feeds the
// rows of each _data slot to the slot of the same name.
class TestMailRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    void recipients_data();
    void recipients();
    void bodies_data();
    void bodies();
    void recipientEntry();
    void subjects();
    void templates();
    void settings();
    void settingsChecks();
    void upgradedSettings();
};

// The matched count includes tenants without a usable address, and offered lists only those with
// one.
void TestMailRules::recipients_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("matched");
    QTest::addColumn<QString>("offered");

    // More than n days overdue; Bob matches but his address is blanks.
    QTest::newRow("late, 1 day: two days ago and older") << 1 << 1 << 3 << "Ann Lee, Zoë O'Hara";
    // Ann's 3/13 charge is exactly 2 days old and her 3/14 charge is 1 day old, so neither counts.
    // Bob (14 days) and Zoë (60 days) match, which makes 2.
    QTest::newRow("late, 2 days: exactly two days is not more") << 1 << 2 << 2 << "Zoë O'Hara";
    QTest::newRow("late, 59 days") << 1 << 59 << 1 << "Zoë O'Hara";
    // Zoë's oldest charge is exactly 60 days old, and "more than" excludes it.
    QTest::newRow("late, 60 days: nothing older") << 1 << 60 << 0 << "";
    // The unit's own agreement ends from today to today + n; Ann's older agreement (ending in
    // 5 days) and Carl's ended lease do not count.
    QTest::newRow("leases, 5 days") << 2 << 5 << 1 << "Zoë O'Hara";
    QTest::newRow("leases, 29 days") << 2 << 29 << 1 << "Zoë O'Hara";
    // Ann's unit agreement 5 ends on 4/14, which is today + 30, so the upper bound is inclusive.
    QTest::newRow("leases, 30 days: the last day counts") << 2 << 30 << 2 << "Ann Lee, Zoë O'Hara";
    // Bob's lease ends on 2025-03-15, exactly 365 days ahead, so he is the third match, but he is
    // not offered.
    QTest::newRow("leases, 365 days") << 2 << 365 << 3 << "Ann Lee, Zoë O'Hara";
    // Chosen by hand from every tenant with an address.
    QTest::newRow("custom") << 3 << 1 << 4 << "Ann Lee, Zoë O'Hara";
}

void TestMailRules::recipients()
{
    QFETCH(int, kind);
    QFETCH(int, days);
    QFETCH(int, matched);
    QFETCH(QString, offered);
    TestDb t;
    addTenants(t.db());
    // A fresh database for each row keeps the inserts of earlier rows from being counted twice.
    const Selection s = select(t.db(), kind, days);
    QCOMPARE(s.matched, matched);
    QCOMPARE(names(s.recipients), offered);
    // Every offered tenant gets a body by the same comparison.
    for (const Recipient& r : s.recipients)
        QVERIFY(composeBody(t.db(), texts(kind), r.tid, days, English).has_value());
}

void TestMailRules::bodies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tid");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("body"); // empty: nothing to send

    // A composed body begins with a newline before the introduction, then the column header and a
    // rule of 31 dashes.
    const QString head = QStringLiteral("\nDear Tenant,\nType     DateDue     Amount\n") +
                         QString(31, QLatin1Char('-')) + QLatin1Char('\n');
    // Every positive charge dated before today, also the one a day old; not today's, the paid
    // one or the credit.
    QTest::newRow("late rent, several charges in one message")
        << 1 << 1 << 1
        << head + "RENT     (3/13/2024     500.00)\nPARKING     (3/14/2024     75.00)\n\nRegards";
    // Days is 30 here, yet the 1-day-old Müll charge is still listed, so the list takes every
    // positive charge dated before today. Types are upper-cased, amounts get grouping and two
    // decimals, and both rows show the oldest charge first.
    QTest::newRow("late rent, capitals and thousands")
        << 1 << 3 << 30
        << head + "RENT     (1/15/2024     1,234.50)\nMÜLL     (3/14/2024     12.00)\n\nRegards";
    // Carl has no charges, so composeBody returns no value and the expected body is empty.
    QTest::newRow("late rent, nothing owed") << 1 << 4 << 1 << "";
    // Ann's unit agreement ends 30 days ahead. Her other agreement, ending in 5 days, is not the
    // unit's AGREEID and does not show.
    QTest::newRow("lease") << 2 << 1 << 30
                           << "\nDear Tenant,\nYour lease would expire on: 4/14/2024\nRegards";
    QTest::newRow("lease ending today") << 2 << 3 << 1
                                        << "\nDear Tenant,\nYour lease would expire on: "
                                           "3/15/2024\nRegards";
    // One day short of 4/14, so nothing is sent.
    QTest::newRow("lease beyond the days") << 2 << 1 << 29 << "";
    // Carl's lease ended 5 days ago, and a long window does not reach back to past dates.
    QTest::newRow("lease ended") << 2 << 4 << 365 << "";
    // The custom kind puts an empty line between introduction and sign-off and does not check for
    // an address.
    QTest::newRow("custom") << 3 << 4 << 1 << "\nDear Tenant,\n\nRegards";
}

void TestMailRules::bodies()
{
    QFETCH(int, kind);
    QFETCH(int, tid);
    QFETCH(int, days);
    QFETCH(QString, body);
    TestDb t;
    addTenants(t.db());
    // value_or turns "nothing to send" into the empty string that the data rows use.
    const std::optional<QString> composed = composeBody(t.db(), texts(kind), tid, days, English);
    QCOMPARE(composed.value_or(QString()), body);
}

// The list entry keeps the address as stored; the message goes to it trimmed, from the
// settings' sender.
void TestMailRules::recipientEntry()
{
    TestDb t;
    addTenants(t.db());
    // At 1 day only Ann and Zoë are offered, so the last entry is Zoë.
    const Recipient zoe = select(t.db(), LateRent, 1).recipients.last();
    QCOMPARE(zoe.tid, 3);
    QCOMPARE(zoe.ref, QStringLiteral("T3"));
    QCOMPARE(zoe.address, QStringLiteral(" zoe.o'hara@example.org "));
    MailSettings settings;
    settings.fromAddress = QStringLiteral(" office@example.com ");
    settings.fromName = QStringLiteral(" Régie Dupont ");
    // The subject comes from the template and the body passes through unchanged. Recipient
    // address, sender address and sender name are trimmed only here.
    const MailMessage m = message(settings, texts(LateRent), zoe, QStringLiteral("body"));
    QCOMPARE(m.to, QStringLiteral("zoe.o'hara@example.org"));
    QCOMPARE(m.fromAddress, QStringLiteral("office@example.com"));
    QCOMPARE(m.fromName, QStringLiteral("Régie Dupont"));
    QCOMPARE(m.subject, QStringLiteral("Subject"));
    QCOMPARE(m.body, QStringLiteral("body"));
}

void TestMailRules::subjects()
{
    MailTemplate m = texts(LateRent);
    // Both a null and a blanks-only subject fall back to the placeholder.
    for (const QString& empty : {QString(), QStringLiteral("   ")}) {
        m.subject = empty;
        QCOMPARE(m.subjectToSend(), QStringLiteral("<Unspecified Subject>"));
    }
    m.subject = QStringLiteral(" Rent ");
    // A non-blank subject is sent untrimmed.
    QCOMPARE(m.subjectToSend(), QStringLiteral(" Rent "));
}

// A missing row is stored with the texts of a new database; a saved row reads back as
// written, accents in the blob included.
void TestMailRules::templates()
{
    TestDb t;
    // Removes the row that load(ExpiringLeases) reads, so the load below must recreate it.
    t.db().exec(QStringLiteral("delete from MAIL where ID = 2"));
    const MailTemplate created = MailTemplate::load(t.db(), ExpiringLeases);
    QCOMPARE(created.subject, QStringLiteral("Your lease is coming to an end"));
    QVERIFY(created.introduction.startsWith(QStringLiteral("Dear Tenant,")));
    QVERIFY(created.signoff.contains(QStringLiteral("The Management")));
    // load inserts the default row as well as returning it.
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from MAIL where ID = 2")).toInt(), 1);

    MailTemplate changed = created;
    // An empty subject must round-trip as empty and not be replaced by the default.
    changed.subject = QString();
    changed.introduction = QStringLiteral("Liebe Mieterin,\nherzliche Grüße");
    changed.signoff = QStringLiteral("Ihre Hausverwaltung Müller");
    changed.save(t.db());
    // Reopening the connection makes the read come back from the stored rows.
    t.reconnect();
    const MailTemplate read = MailTemplate::load(t.db(), ExpiringLeases);
    QCOMPARE(read.subject, QString());
    QCOMPARE(read.introduction, changed.introduction);
    QCOMPARE(read.signoff, changed.signoff);
    // Saving one kind leaves the LateRent row at its default subject.
    QCOMPARE(MailTemplate::load(t.db(), LateRent).subject,
             QStringLiteral("Reminder: rent and charges past due"));

    // The preview uses fixed sample rows, not the database, and places the introduction and
    // sign-off as a real body does.
    QCOMPARE(examplePreview(LateRent, QStringLiteral("I"), QStringLiteral("S")),
             QStringLiteral("\nI\nType      Due     Amt\n") + QString(26, QLatin1Char('-')) +
                 QStringLiteral("\nRent   6-04-2007       600.00\nRent    7-04-2007       "
                                "600.00\n\nS"));
    QCOMPARE(examplePreview(ExpiringLeases, QStringLiteral("I"), QStringLiteral("S")),
             QStringLiteral("\nI\nLease Expires on: 7-18-2007\nS"));
    QCOMPARE(examplePreview(Custom, QStringLiteral("I"), QStringLiteral("S")),
             QStringLiteral("\nI\n\nS"));
}

// Every setting reads back as written; the password is not kept as typed.
void TestMailRules::settings()
{
    TestDb t;
    // With nothing saved yet, the defaults are port 25, no security and an empty password.
    const MailSettings fresh = MailSettings::load(t.db());
    QCOMPARE(fresh.port, 25);
    QCOMPARE(fresh.security, MailSecurity::None);
    QCOMPARE(fresh.password, QString());

    MailSettings s;
    s.fromAddress = QStringLiteral("office@example.com");
    s.fromName = QStringLiteral("Régie \"Dupont\"");
    s.server = QStringLiteral("mail.example.com");
    s.port = 50465; // beyond a SMALLINT
    s.username = QStringLiteral("office");
    s.password = QStringLiteral("pä55 w'ord");
    s.security = MailSecurity::Tls;
    s.save(t.db());
    t.reconnect();
    const MailSettings r = MailSettings::load(t.db());
    QCOMPARE(r.fromAddress, s.fromAddress);
    QCOMPARE(r.fromName, s.fromName);
    QCOMPARE(r.server, s.server);
    QCOMPARE(r.port, 50465);
    QCOMPARE(r.username, s.username);
    QCOMPARE(r.password, s.password);
    QCOMPARE(r.security, MailSecurity::Tls);
    // Reads the raw column: the typed digits must not appear in it, and Decipher must restore the
    // typed text.
    const QString stored = t.db().scalar(QStringLiteral("select PASSWORD from MISC")).toString();
    QVERIFY(!stored.contains(QStringLiteral("55")));
    QCOMPARE(Decipher(stored), s.password);
    // Saving updates the single MISC row rather than adding another.
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from MISC")).toInt(), 1);

    // Without a row one is made.
    t.db().exec(QStringLiteral("delete from MISC"));
    // Loading with no row gives empty values, and the following save inserts a row.
    QCOMPARE(MailSettings::load(t.db()).server, QString());
    s.save(t.db());
    QCOMPARE(MailSettings::load(t.db()).server, s.server);
}

void TestMailRules::settingsChecks()
{
    MailSettings s;
    s.fromAddress = QStringLiteral("office@example.com");
    s.server = QStringLiteral("mail.example.com");
    // A server and a sender address are enough for both checks to report no problem.
    QCOMPARE(s.check(), QString());
    QCOMPARE(s.sendingProblem(), QString());
    QCOMPARE(s.effectivePort(), 25);
    s.security = MailSecurity::StartTls;
    // With StartTls the effective port becomes 587 although the port field is unchanged.
    QCOMPARE(s.effectivePort(), 587);

    // Each case breaks one field of an otherwise valid copy, so sendingProblem must report that
    // problem alone, word for word.
    const struct
    {
        const char* name;
        std::function<void(MailSettings&)> change;
        QString message;
    } cases[] = {
        {"no server", [](MailSettings& m) { m.server = QStringLiteral("  "); },
         QStringLiteral("No mail server is set up.")},
        {"no sender", [](MailSettings& m) { m.fromAddress.clear(); },
         QStringLiteral("No sender's e-mail address is set up.")},
        {"port", [](MailSettings& m) { m.port = 70000; },
         QStringLiteral("The port must be a number from 1 to 65535.")},
        {"two addresses",
         [](MailSettings& m) { m.fromAddress = QStringLiteral("a@example.com; b@example.com"); },
         QStringLiteral("\"a@example.com; b@example.com\" is not an e-mail address.")},
        {"server with a path", [](MailSettings& m) { m.server = QStringLiteral("smtp://mail/x"); },
         QStringLiteral("\"smtp://mail/x\" is not a server name.")},
        {"long password",
         [](MailSettings& m) { m.password = QString(MailSettings::MaxPasswordLength + 1, 'x'); },
         QStringLiteral("The password is too long: at most 189 characters.")},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from adding up.
        MailSettings m = s;
        c.change(m);
        QVERIFY2(m.sendingProblem() == c.message, c.name);
    }
    TestDb t;
    MailSettings refused = s;
    refused.port = 70000;
    // An out-of-range port is refused with DbError at save time, not stored.
    QVERIFY_THROWS_EXCEPTION(DbError, refused.save(t.db()));
}

// An earlier file's plain password is enciphered once by the upgrade, which also adds the
// security choice and makes room for any port.
void TestMailRules::upgradedSettings()
{
    // Starts from the earlier release's schema, where the password is kept as plain text.
    TestDb t(TestDb::EarlierRelease);
    t.db().exec(QStringLiteral("update MISC set SERVER = 'mail.example.com', "
                               "PASSWORD = 'plain secret'"));
    QVERIFY(UpgradeSchema(t.db()).ok);
    const QString stored = t.db().scalar(QStringLiteral("select PASSWORD from MISC")).toString();
    // A second upgrade runs no steps and leaves the stored password untouched, so it is never
    // enciphered twice.
    QCOMPARE(UpgradeSchema(t.db()).stepsRun, QStringList());
    QCOMPARE(t.db().scalar(QStringLiteral("select PASSWORD from MISC")).toString(), stored);
    MailSettings s = MailSettings::load(t.db());
    // load deciphers the upgraded value back to the original plain text.
    QCOMPARE(s.password, QStringLiteral("plain secret"));
    QCOMPARE(s.server, QStringLiteral("mail.example.com"));
    QCOMPARE(s.security, MailSecurity::None);
    // Port 60000 must persist after the upgrade has made room for any port.
    s.port = 60000;
    s.save(t.db());
    QCOMPARE(MailSettings::load(t.db()).port, 60000);
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMailRules)
#include "tst_mailrules.moc"
