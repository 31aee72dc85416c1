/*
 * Tests mail sending end to end against a local test SMTP server, whose received messages are read
 * back as JSON objects. Helper functions build the settings, server descriptions and messages. The
 * slots use SmtpClient for single messages and MailBatch for batches drawn from a test database,
 * and one slot runs the admin command-line tool as a separate process. Each slot starts its own
 * MailServer and checks isRunning first, so a server that could not start reports its error
 * instead of a later, unclear failure. init fixes the Clock before every slot, which keeps overdue
 * selection and the composed bodies the same on every run.
 */
#include "data/Clock.h"
#include "letters/MailBatch.h"
#include "letters/MailMessage.h"
#include "letters/MailRules.h"
#include "letters/MailSettings.h"
#include "letters/SmtpClient.h"
#include "support/MailServer.h"
#include "support/TestDb.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>

using namespace MailRules;

namespace {

// Fixed "today" that init hands to Clock, so each charge's days overdue do not depend on when the
// tests run.
const QDate Today(2024, 3, 15);
const QLocale English(QLocale::English, QLocale::UnitedStates);

const QString AnnAddress = QStringLiteral("ann@example.com");
const QString ZoeAddress = QStringLiteral("zoe.o'hara@example.org");
// Long and non-ASCII, so its encoded header is longer than the 78-character line limit that
// delivery checks; it can only pass if the header is split across lines.
const QString Subject = QStringLiteral("Überfällige Miete – Zahlungserinnerung für Ihre Wohnung");
// Quotes, an ampersand and an umlaut in a display name, which must all survive header encoding and
// come back unchanged from the server's parser.
const QString Sender = QStringLiteral("Régie \"Dupont\" & Söhne");

// Ann owes two charges, Zoë (a quote in her name and address) one whose type has an umlaut,
// Bob too but his address is blanks.
void addTenants(Database& db)
{
    // Tenant 2's address is only blanks, so it must not be chosen for a mail. The SQL doubles
    // single quotes, so tenant 3 is stored with one apostrophe and charge 4's type becomes Müll
    // 'Bio'.
    for (const char* s : {
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(1, 'T1', 'Ann', 'Lee', 'ann@example.com')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(2, 'T2', 'Bob', 'Stone', '  ')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(3, 'T3', 'Zoë', 'O''Hara', 'zoe.o''hara@example.org')",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(1, 1, 'Rent', '2024-03-01', 500)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(2, 1, 'Parking', '2024-03-14', 75)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(3, 2, 'Rent', '2024-03-01', 800)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(4, 3, 'Müll ''Bio''', '2024-03-10', 12.5)",
         })
        db.exec(QString::fromUtf8(s));
}

// Batch settings pointing at the local test server on its own port; the sender name is Sender so
// its encoding can be checked on arrival.
MailSettings settingsFor(const MailServer& server)
{
    MailSettings s;
    s.fromAddress = QStringLiteral("office@example.com");
    s.fromName = Sender;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port();
    return s;
}

// The certificate from MailServer::certificate is set as the trusted CA file, so TLS to the test
// server verifies. The time-outs are generous so a slow machine does not fail a test that expects
// success; tests that want a quick failure shorten them.
SmtpServer serverFor(const MailServer& server, MailSecurity security = MailSecurity::None)
{
    SmtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.security = security;
    s.caFile = MailServer::certificate();
    s.connectTimeoutMs = 10000;
    s.totalTimeoutMs = 20000;
    return s;
}

// The display name holds quotes and an apostrophe, which the attachment test reads back unchanged.
MailMessage note(const QString& to, const QString& body = QStringLiteral("Hello"))
{
    MailMessage m;
    m.fromName = QStringLiteral("O'Brien \"Bob\" Lettings");
    m.fromAddress = QStringLiteral("office@example.com");
    m.to = to;
    m.subject = QStringLiteral("Note");
    m.body = body;
    return m;
}

Recipient person(int tid, const QString& name, const QString& address)
{
    // The second Recipient field stays empty in every test recipient.
    return Recipient{tid, QString(), name, address};
}

// Every line of a message ends in a line break, the last one too.
QString asReceived(const QString& body)
{
    // Applied to the expected text before it is compared with what the server's parser reports as
    // the body.
    return body.endsWith(QLatin1Char('\n')) ? body : body + QLatin1Char('\n');
}

// QJsonValue::toArray gives an empty array for a value that is not an array, so a missing key
// yields an empty list. The defects checks compare against that empty list.
QStringList texts(const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace

// Each slot is independent: it starts its own servers and databases and checks the server's view
// of the messages, not only the client's result.
class TestSmtp : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every slot, so each sees the same current day; cleanup undoes it so other code
    // is not left with a fixed clock.
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    void delivery();
    void refusedRecipient();
    void nothingTicked();
    void serverDown();
    void silentServer();
    void authentication();
    void startTls();
    void implicitTls();
    void attachment();
    void adminCommand();
};

// What the server receives, read back by an independent parser: envelope, From with its
// display name, To, the encoded subject, the body to the character, Date and Message-ID; all
// messages of the batch over one connection.
void TestSmtp::delivery()
{
    MailServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    TestDb t;
    addTenants(t.db());
    // Loads the late-rent template and then changes its parts, so the body tests line length, dot
    // handling and trailing blanks whatever the stored default holds.
    MailTemplate mail = MailTemplate::load(t.db(), LateRent);
    mail.subject = Subject;
    // A long line of accents, a line that is only a dot, a blank at a line's end.
    mail.introduction = QStringLiteral("Sehr geehrte Mieterin, sehr geehrter Mieter,\n") +
                        QString(40, QChar(0xe4)) + QString(60, QLatin1Char('x')) +
                        QStringLiteral("\n.\nBitte beachten Sie: \n");
    // A signoff line with '=' signs at both ends, characters that some transfer encodings treat
    // specially.
    mail.signoff = QStringLiteral("Mit freundlichen Grüßen\n=Ihre Verwaltung=");
    mail.save(t.db());
    const MailSettings settings = settingsFor(server);
    settings.save(t.db());

    // With a minimum of 1 day overdue, tenants 1 and 3 match. Tenant 2 also owes rent but has no
    // usable address, so the list has 2 entries, not 3.
    const Selection selection = select(t.db(), LateRent, 1);
    QCOMPARE(selection.recipients.size(), 2);
    MailBatch batch(t.db(), MailSettings::load(t.db()), LateRent, 1);
    batch.setLocale(English);
    QList<int> positions;
    const MailBatchReport report =
        batch.send(selection.recipients, [&](int position, const MailOutcome&) {
            positions << position;
            return true;
        });
    QVERIFY2(report.ok(), qPrintable(report.summary()));
    QCOMPARE(positions, (QList<int>{1, 2}));
    QCOMPARE(report.summary(), QStringLiteral("2 of 2 messages sent."));

    const QList<QJsonObject> received = server.messages();
    QCOMPARE(received.size(), 2);
    const QStringList addresses = {AnnAddress, ZoeAddress};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& m = received[i];
        const QString address = addresses[i];
        QCOMPARE(texts(m[QStringLiteral("rcpt_tos")]), QStringList{address});
        QCOMPARE(texts(m[QStringLiteral("to")]), QStringList{address});
        QCOMPARE(m[QStringLiteral("mail_from")].toString(), QStringLiteral("office@example.com"));
        QCOMPARE(m[QStringLiteral("from_address")].toString(),
                 QStringLiteral("office@example.com"));
        QCOMPARE(m[QStringLiteral("from_name")].toString(), Sender);
        QCOMPARE(m[QStringLiteral("subject")].toString(), Subject);
        QCOMPARE(m[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
        // The expected body is composed again for the same tenant, kind 1 and locale the batch
        // used, so any change in wording or encoding must match exactly, character for character.
        QCOMPARE(m[QStringLiteral("body")].toString(),
                 asReceived(*composeBody(t.db(), mail, selection.recipients[i].tid, 1, English)));
        QVERIFY(m[QStringLiteral("date_valid")].toBool());
        QVERIFY(
            m[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@example.com>")));
        QCOMPARE(texts(m[QStringLiteral("defects")]), QStringList());
        // 7-bit text in lines a relay keeps.
        for (const QString& line :
             m[QStringLiteral("raw")].toString().split(QStringLiteral("\r\n"))) {
            QVERIFY2(line.size() <= 78, qPrintable(line));
            for (QChar c : line)
                QVERIFY(c.unicode() < 0x80);
        }
    }
    // Tenant 3's charge line shows the type in capitals with its quotes, the due date in US
    // English form and the amount 12.5 padded to 12.50, all laid out in fixed-width columns.
    QVERIFY(received[1][QStringLiteral("body")].toString().contains(
        QStringLiteral("MÜLL 'BIO'     (3/10/2024     12.50)")));
    // Each message needs its own Message-ID even within one batch.
    QVERIFY(received[0][QStringLiteral("message_id")] != received[1][QStringLiteral("message_id")]);
    // The same client port on both messages shows that the batch kept one connection open instead
    // of reconnecting per message.
    QCOMPARE(received[0][QStringLiteral("peer_port")], received[1][QStringLiteral("peer_port")]);
}

// The refused message is reported with the server's answer; the ones after it are delivered.
void TestSmtp::refusedRecipient()
{
    // This server answers RCPT TO for this one address with a refusal; the checks below expect a
    // 550 code.
    MailServer server({.refuse = {QStringLiteral("gone@example.org")}});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    TestDb t;
    MailBatch batch(t.db(), settingsFor(server), Custom, 1);
    // No tenants are added, so the recipients come only from this list and the Custom kind.
    // Recipient 3 fails a check in the client before anything is sent; recipient 2 is refused by
    // the server. Neither stops the batch, so recipient 4 still goes out: 2 sent, 2 failed.
    const MailBatchReport report = batch.send(
        {person(1, QStringLiteral("Ann Lee"), AnnAddress),
         person(2, QStringLiteral("Gone Away"), QStringLiteral("gone@example.org")),
         person(3, QStringLiteral("Two Addresses"), QStringLiteral("a@example.org; b@example.org")),
         person(4, QStringLiteral("Zoë O'Hara"), ZoeAddress)});
    QCOMPARE(report.count(MailOutcome::Sent), 2);
    QCOMPARE(report.count(MailOutcome::Failed), 2);
    QVERIFY(!report.ok());
    const QString refused = report.outcomes[1].error;
    QVERIFY2(refused.contains(QStringLiteral("gone@example.org")) &&
                 refused.contains(QStringLiteral("550")),
             qPrintable(refused));
    QCOMPARE(report.outcomes[2].error,
             QStringLiteral("\"a@example.org; b@example.org\" is not an e-mail address; nothing "
                            "was sent to it."));
    // The summary begins with the count and then names each failed recipient in order, with the
    // server's answer after the colon.
    QVERIFY(report.summary().startsWith(QStringLiteral("2 of 4 messages sent.\nNot sent to Gone "
                                                       "Away <gone@example.org>: ")));

    const QList<QJsonObject> received = server.messages();
    QCOMPARE(received.size(), 2);
    QCOMPARE(texts(received[0][QStringLiteral("rcpt_tos")]), QStringList{AnnAddress});
    QCOMPARE(texts(received[1][QStringLiteral("rcpt_tos")]), QStringList{ZoeAddress});
}

// Every line unticked: nothing is sent and no connection is made (the server is down).
void TestSmtp::nothingTicked()
{
    TestDb t;
    MailSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    // Port 1 has no listener, so any connection attempt would fail and give a stop reason. An
    // empty stop reason therefore shows that no connection was tried.
    settings.port = 1;
    MailBatch batch(t.db(), settings, LateRent, 1);
    const MailBatchReport report = batch.send({});
    QVERIFY(report.ok());
    QCOMPARE(report.outcomes.size(), 0);
    QCOMPARE(report.stopReason, QString());
}

// A refused connection ends the batch at once with a sentence naming the server.
void TestSmtp::serverDown()
{
    // Starting and stopping a server gives a local port that is known to refuse connections.
    MailServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const int port = server.port();
    server.stop();

    SmtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    SmtpClient client(s);
    const SmtpResult r = client.send(note(AnnAddress));
    QCOMPARE(r.status, SmtpResult::ServerFailed);
    QVERIFY2(
        r.error.startsWith(
            QStringLiteral("Could not connect to the mail server 127.0.0.1 (port %1): ").arg(port)),
        qPrintable(r.error));

    TestDb t;
    MailSettings settings;
    settings.fromAddress = QStringLiteral("office@example.com");
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    MailBatch batch(t.db(), settings, Custom, 1);
    // A connection failure is not blamed on any one recipient: both messages count as NotSent
    // rather than Failed, and the reason moves to stopReason.
    const MailBatchReport report = batch.send({person(1, QStringLiteral("Ann"), AnnAddress),
                                               person(2, QStringLiteral("Zoë"), ZoeAddress)});
    QCOMPARE(report.count(MailOutcome::NotSent), 2);
    QVERIFY(report.stopReason.startsWith(QStringLiteral("Could not connect")));
    QVERIFY(report.summary().endsWith(QStringLiteral("2 messages were not sent.")));

    // No server set up: nothing is tried.
    settings.server.clear();
    // An empty server name stops the batch before any network use, with a fixed sentence as the
    // reason.
    MailBatch unset(t.db(), settings, Custom, 1);
    QCOMPARE(unset.send({person(1, QStringLiteral("Ann"), AnnAddress)}).stopReason,
             QStringLiteral("No mail server is set up."));
}

// A server that takes the connection and never answers fails the message after the time-out
// and the batch stops there.
void TestSmtp::silentServer()
{
    MailServer server({.silent = true});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    TestDb t;
    MailBatch batch(t.db(), settingsFor(server), Custom, 1);
    // The total time-out is cut to one second so the test waits only briefly for the first message
    // to give up. The batch then stops, leaving both messages NotSent.
    batch.server().totalTimeoutMs = 1000;
    const MailBatchReport report = batch.send({person(1, QStringLiteral("Ann"), AnnAddress),
                                               person(2, QStringLiteral("Zoë"), ZoeAddress)});
    QCOMPARE(report.count(MailOutcome::NotSent), 2);
    QVERIFY2(report.stopReason.startsWith(
                 QStringLiteral("The mail server 127.0.0.1 (port %1) did not answer in time")
                     .arg(server.port())),
             qPrintable(report.stopReason));

    // Asked to stop, it breaks off at once instead of waiting for the time-out, and the
    // batch counts as cancelled.
    MailBatch stopped(t.db(), settingsFor(server), Custom, 1);
    // A minute-long time-out, so a quick end here comes from the stop request and not from the
    // time-out.
    stopped.server().totalTimeoutMs = 60000;
    stopped.server().stopRequested = [] { return true; };
    const MailBatchReport cancelled = stopped.send({person(1, QStringLiteral("Ann"), AnnAddress),
                                                    person(2, QStringLiteral("Zoë"), ZoeAddress)});
    // A stop request sets cancelled and leaves stopReason empty, which keeps a user's cancel apart
    // from a server failure.
    QVERIFY(cancelled.cancelled);
    QCOMPARE(cancelled.stopReason, QString());
    QCOMPARE(cancelled.count(MailOutcome::NotSent), 2);
    SmtpServer s = serverFor(server);
    s.stopRequested = [] { return true; };
    QCOMPARE(SmtpClient(s).send(note(AnnAddress)).error, QStringLiteral("Sending was stopped."));
}

void TestSmtp::authentication()
{
    // The auth option is given as user name, colon, password; the password holds a space and a
    // non-ASCII letter to test how credentials are encoded.
    MailServer server({.auth = QStringLiteral("keystead:s3cret pässword")});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpServer s = serverFor(server);
    s.username = QStringLiteral("keystead");
    s.password = QStringLiteral("s3cret pässword");
    {
        // The client lives only in this block and is gone before the server's messages are read.
        SmtpClient client(s);
        QVERIFY(client.send(note(AnnAddress)).ok());
    }
    QCOMPARE(server.messages().size(), 1);
    QCOMPARE(server.messages()[0][QStringLiteral("login")].toString(), QStringLiteral("keystead"));

    s.password = QStringLiteral("wrong horse");
    SmtpClient wrong(s);
    const SmtpResult refused = wrong.send(note(AnnAddress));
    QCOMPARE(refused.status, SmtpResult::ServerFailed);
    QVERIFY2(refused.error.contains(QStringLiteral("refused the user name or password")),
             qPrintable(refused.error));
    // The error text must not echo any part of the wrong password.
    QVERIFY(!refused.error.contains(QStringLiteral("horse")));

    s.username.clear();
    SmtpClient anonymous(s);
    const SmtpResult asked = anonymous.send(note(AnnAddress));
    QCOMPARE(asked.status, SmtpResult::ServerFailed);
    QVERIFY2(asked.error.contains(QStringLiteral("asks for a user name and password")),
             qPrintable(asked.error));
    // Neither failed login delivered anything; only the first message is on the server.
    QCOMPARE(server.messages().size(), 1);
}

void TestSmtp::startTls()
{
    {
        MailServer offering({.startTls = true});
        QVERIFY2(offering.isRunning(), qPrintable(offering.error()));
        // With no security chosen STARTTLS is used when offered; required, likewise.
        for (MailSecurity security : {MailSecurity::None, MailSecurity::StartTls}) {
            SmtpClient client(serverFor(offering, security));
            const SmtpResult r = client.send(note(AnnAddress));
            QVERIFY2(r.ok(), qPrintable(r.error));
        }
        QCOMPARE(offering.messages().size(), 2);
        for (const QJsonObject& m : offering.messages())
            QVERIFY(m[QStringLiteral("tls")].toBool());

        // A certificate the client does not trust stops it; it does not go on in plain text.
        SmtpServer untrusted = serverFor(offering);
        // With no CA file, the test server's certificate cannot be verified. The client must fail,
        // and the unchanged count of 2 shows it did not fall back to plain text.
        untrusted.caFile.clear();
        SmtpClient client(untrusted);
        const SmtpResult r = client.send(note(AnnAddress));
        QCOMPARE(r.status, SmtpResult::ServerFailed);
        QVERIFY2(r.error.startsWith(QStringLiteral("No secure connection to the mail server")),
                 qPrintable(r.error));
        QCOMPARE(offering.messages().size(), 2);
    }
    MailServer plain;
    QVERIFY2(plain.isRunning(), qPrintable(plain.error()));
    {
        SmtpClient client(serverFor(plain, MailSecurity::None));
        QVERIFY(client.send(note(AnnAddress)).ok());
    }
    // With security None and no STARTTLS on offer, the message goes unencrypted.
    QVERIFY(!plain.messages()[0][QStringLiteral("tls")].toBool());
    // Requiring STARTTLS from a server that does not offer it fails with an exact sentence, and
    // nothing more is delivered.
    SmtpClient required(serverFor(plain, MailSecurity::StartTls));
    const SmtpResult r = required.send(note(AnnAddress));
    QCOMPARE(r.status, SmtpResult::ServerFailed);
    QCOMPARE(r.error, QStringLiteral("The mail server 127.0.0.1 (port %1) does not offer a secure "
                                     "connection (STARTTLS).")
                          .arg(plain.port()));
    QCOMPARE(plain.messages().size(), 1);
}

void TestSmtp::implicitTls()
{
    // The server expects TLS from the first byte and a login with user u and password p.
    MailServer server({.auth = QStringLiteral("u:p"), .tls = true});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpServer s = serverFor(server, MailSecurity::Tls);
    s.username = QStringLiteral("u");
    s.password = QStringLiteral("p");
    SmtpClient client(s);
    // Two sends through one client; the equal client ports below show the TLS session was reused.
    for (int i = 0; i < 2; ++i) {
        const SmtpResult r = client.send(note(AnnAddress));
        QVERIFY2(r.ok(), qPrintable(r.error));
    }
    const QList<QJsonObject> received = server.messages();
    QCOMPARE(received.size(), 2);
    QVERIFY(received[0][QStringLiteral("tls")].toBool());
    QCOMPARE(received[0][QStringLiteral("login")].toString(), QStringLiteral("u"));
    QCOMPARE(received[0][QStringLiteral("peer_port")], received[1][QStringLiteral("peer_port")]);
}

void TestSmtp::attachment()
{
    MailServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    // A PDF header followed by 300 bytes counting 0 to 255 and then 0 to 43. This includes NUL and
    // high bytes, so the data only arrives intact if the attachment is encoded for a 7-bit
    // channel.
    QByteArray pdf = "%PDF-1.4\n";
    for (int i = 0; i < 300; ++i)
        pdf += char(i % 256);
    MailMessage m = note(ZoeAddress, QStringLiteral("Ihr Kontoauszug liegt bei.\n"));
    // A file name with a space and an umlaut, which must come back from the server's parser
    // unchanged.
    m.attachments << MailAttachment{QStringLiteral("Kontoauszug Zoë.pdf"), "application/pdf", pdf};
    SmtpClient client(serverFor(server));
    QVERIFY(client.send(m).ok());

    const QJsonObject r = server.messages().value(0);
    QCOMPARE(r[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(r[QStringLiteral("from_name")].toString(), QStringLiteral("O'Brien \"Bob\" Lettings"));
    // The body already ends in a line break, so it is compared without asReceived.
    QCOMPARE(r[QStringLiteral("body")].toString(), m.body);
    const QJsonArray files = r[QStringLiteral("attachments")].toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    QCOMPARE(file[QStringLiteral("filename")].toString(), QStringLiteral("Kontoauszug Zoë.pdf"));
    QCOMPARE(file[QStringLiteral("content_type")].toString(), QStringLiteral("application/pdf"));
    // The server reports attachment bytes as hex; decoding them must give back the exact bytes
    // sent.
    QCOMPARE(QByteArray::fromHex(file[QStringLiteral("data")].toString().toLatin1()), pdf);
    QCOMPARE(texts(r[QStringLiteral("defects")]), QStringList());
}

void TestSmtp::adminCommand()
{
    MailServer server({.refuse = {ZoeAddress}});
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    TestDb t;
    addTenants(t.db());
    // The database is closed so the separate admin process can open the same file.
    t.db().Disconnect();

    // The settings as a user gives them, the password through the input.
    QProcess settings;
    // The command-line tool path comes from the KEYSTEAD_ADMIN build macro. The password is not
    // passed as an argument; it is written on standard input below.
    settings.start(QStringLiteral(KEYSTEAD_ADMIN),
                   {QStringLiteral("mail-settings"), t.path(), QStringLiteral("--server"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                    QString::number(server.port()), QStringLiteral("--from"),
                    QStringLiteral("office@example.com"), QStringLiteral("--from-name"), Sender,
                    QStringLiteral("--password-stdin")});
    settings.write("not shown\n");
    settings.closeWriteChannel();
    // The whole process run is limited to a minute; a hang fails the check rather than blocking
    // the run.
    QVERIFY(settings.waitForFinished(60000));
    QCOMPARE(settings.exitCode(), 0);
    const QString shown = QString::fromUtf8(settings.readAllStandardOutput());
    // The printed settings show the port and that a password is set, but never the password
    // itself.
    QVERIFY2(shown.contains(QStringLiteral("Port:      %1\n").arg(server.port())) &&
                 shown.contains(QStringLiteral("Password:  (set)\n")) &&
                 !shown.contains(QStringLiteral("not shown")),
             qPrintable(shown));
    // Reopened only to read back what the tool stored, then closed again before the next runs of
    // the tool.
    t.reconnect();
    QCOMPARE(MailSettings::load(t.db()).password, QStringLiteral("not shown"));
    QCOMPARE(MailSettings::load(t.db()).fromName, Sender);
    t.db().Disconnect();

    // Options shared by every mail run: kind 1, and a fixed today that matches Today so the tool
    // selects the same charges as the in-process tests.
    const QStringList base = {QStringLiteral("mail"),    t.path(),
                              QStringLiteral("--kind"),  QStringLiteral("1"),
                              QStringLiteral("--today"), QStringLiteral("2024-03-15")};
    QString out, err;
    QCOMPARE(runAdmin(base + QStringList{QStringLiteral("--days"), QStringLiteral("1"),
                                         QStringLiteral("--dry-run")},
                      &out, &err),
             0);
    // A dry run lists the two tenants with addresses and reports tenant 2 as matching but without
    // an address; nothing reaches the server.
    QCOMPARE(out, QStringLiteral("Ann Lee <ann@example.com>\nZoë O'Hara <zoe.o'hara@example.org>\n"
                                 "2 recipients (1 matching tenant has no e-mail address).\n"));
    QCOMPARE(server.messages().size(), 0);

    // One refused recipient makes the exit code 1. The report lines give each outcome, then the
    // counts.
    QCOMPARE(
        runAdmin(base + QStringList{QStringLiteral("--days"), QStringLiteral("1")}, &out, &err), 1);
    const QStringList lines = out.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("sent     Ann Lee <ann@example.com>"));
    QVERIFY2(lines.value(1).startsWith(
                 QStringLiteral("FAILED   Zoë O'Hara <zoe.o'hara@example.org>: The mail server "
                                "refused the message to zoe.o'hara@example.org: 550")),
             qPrintable(out));
    QCOMPARE(lines.value(2), QStringLiteral("1 sent, 1 failed, 0 skipped."));
    QCOMPARE(server.messages().size(), 1);

    // No charge is 30 days overdue on the fixed day, since the oldest is 14 days old. This is not
    // an error, so the exit code is 0.
    QCOMPARE(
        runAdmin(base + QStringList{QStringLiteral("--days"), QStringLiteral("30")}, &out, &err),
        0);
    QCOMPARE(out, QStringLiteral("No rental items are overdue by the number of days given.\n"));
    // 0 is outside the allowed range of 1 to 365 days, so the tool rejects the argument with exit
    // code 2 before doing anything.
    QCOMPARE(
        runAdmin(base + QStringList{QStringLiteral("--days"), QStringLiteral("0")}, &out, &err), 2);
    QVERIFY(err.contains(QStringLiteral("--days needs a whole number from 1 to 365")));

    // With the server stopped, the connection error goes to standard error with the tool's prefix.
    // Both recipients count as not sent rather than failed, and the exit code is 1.
    server.stop();
    QCOMPARE(
        runAdmin(base + QStringList{QStringLiteral("--days"), QStringLiteral("1")}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("keystead-admin: Could not connect to the mail server "
                                         "127.0.0.1 (port %1)")
                              .arg(server.port())),
             qPrintable(err));
    QVERIFY(out.endsWith(QStringLiteral("0 sent, 0 failed, 0 skipped, 2 not sent.\n")));
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
