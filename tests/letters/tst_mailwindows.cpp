/*
 * Drives the shell's e-mail windows end to end: configuring the text of each kind of e-mail,
 * choosing recipients, and sending through a local MailServer that records or refuses what it
 * gets. Each test seeds a database with tenants and charges, points the mail settings at that
 * server, starts TMain, and clears the start-up message. It then queues one scripted answer for
 * each modal dialog, in the order the dialogs open, with f.dialogs.then before triggering a
 * command, and f.dialogs.done checks that every queued answer ran. The clock is fixed at Today in
 * every test, so the overdue rule always picks the same tenants. ProgressWatch hooks into the
 * progress windows to read their failure lines and to cancel part of the way through a batch.
 */
#include "data/Clock.h"
#include "data/Database.h"
#include "letters/MailSettings.h"
#include "letters/ui/TConfMail.h"
#include "letters/ui/TFGetDays.h"
#include "letters/ui/TMailList.h"
#include "letters/ui/TMailProgress.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/MailServer.h"

#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Charges fall between the 1st and the 14th of this month. With days(1), Ann, Bob, Zoë and Cy each
// have one qualifying charge, though Bob is dropped for his address. With days(60) no charge
// qualifies.
const QDate Today(2024, 3, 15);

// Owing: Ann (twice), Bob (address of blanks), Zoë (a quote and an umlaut) and Cy; Dee owes
// nothing.
void addTenants(Database& db)
{
    // Each statement runs in turn. The text is UTF-8 because of the umlaut, and 'O''Hara' is SQL's
    // doubled quote for O'Hara. Tenant 5 has no charges, so only the custom e-mail lists her.
    for (const char* s : {
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(1, 'T1', 'Ann', 'Lee', 'ann@example.com')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(2, 'T2', 'Bob', 'Stone', '  ')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(3, 'T3', 'Zoë', 'O''Hara', 'zoe@example.org')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(4, 'T4', 'Cy', 'Park', 'cy@example.net')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, DAT1) values "
             "(5, 'T5', 'Dee', 'Ray', 'dee@example.net')",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(1, 1, 'Rent', '2024-03-01', 500)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(2, 1, 'Parking', '2024-03-14', 75)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(3, 2, 'Rent', '2024-03-01', 800)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(4, 3, 'Rent', '2024-03-10', 12.5)",
             "insert into charges (CHID, TID, TYPE, FORDATE, AMT) values "
             "(5, 4, 'Rent', '2024-03-02', 600)",
         })
        db.exec(QString::fromUtf8(s));
}

// Points the sender at the loopback address and the given port, so every message goes to the
// test's MailServer.
void useServer(Database& db, int port)
{
    MailSettings s;
    s.fromAddress = QStringLiteral("office@example.com");
    s.fromName = QStringLiteral("Rent Office");
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    // Called inside prepare, so the settings are in the database before the shell starts and reads
    // them.
    s.save(db);
}

// Returns the texts of one column for each top-level row, in display order. Column 1 holds names
// and column 2 holds addresses.
QStringList column(QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Returns the names (column 1) of the rows whose check box in column 0 is ticked, in display
// order.
QStringList tickedNames(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << list->topLevelItem(i)->text(1);
    return out;
}

// Flattens the rcpt_tos array of each received message into one list, in the order the server
// received them.
QStringList recipientsOf(const QList<QJsonObject>& received)
{
    QStringList out;
    for (const QJsonObject& m : received)
        for (const QJsonValue& r : m[QStringLiteral("rcpt_tos")].toArray())
            out << r.toString();
    return out;
}

// Runs STEP on every progress window of e-mail as it steps; CANCELAT presses its Cancel.
class ProgressWatch : public QObject
{
public:
    // The step position at which the window is rejected. The default of 0 cancels only if a step
    // reports 0.
    int cancelAt = 0;
    // Overwritten on every step, so after the batch it holds the lines the window showed at its
    // last step.
    QStringList failures;
    // A filter on qApp sees events for every object, so it catches progress windows created later
    // inside a command.
    ProgressWatch() { qApp->installEventFilter(this); }
    // Removing the filter keeps this watch from reaching into later tests once it goes out of
    // scope.
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<TMailProgress*>(object);
        if (window && event->type() == QEvent::Show) {
            // The window is the connection's context, so the connection ends when the window is
            // destroyed.
            connect(window, &TMailProgress::stepped, window, [this, window](int position) {
                failures = window->failureLines();
                // Rejecting from inside the step handler is how the test presses Cancel at a
                // chosen moment.
                if (position == cancelAt)
                    window->reject();
            });
        }
        // Returning false lets the Show event and every other event reach the window as usual.
        return false;
    }
};

// The days dialog answered with N.
DialogScript::Step days(int n)
{
    // Fails the step if a different dialog opened, then sets the spin box and presses OK. A
    // failing QCOMPARE returns from this lambda only.
    return [n](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("TFGetDays"));
        child<QSpinBox>(d, "daysSpin")->setValue(n);
        click(d, "okButton");
    };
}

} // namespace

class TestMailWindows : public QObject
{
    Q_OBJECT
private slots:
    // Every test function runs with the same date, and cleanup restores the real clock after it.
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    // Each kind's dialog edits its MAIL row; a missing row is made with the default texts;
    // the example follows what is typed; closing without saving keeps the row.
    void configureStoresTheTexts_data()
    {
        // kind is the MAIL row's ID, command the action that opens its dialog, caption the
        // expected title, and sample the text the example must show between the introduction and
        // the sign-off.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sample");
        QTest::newRow("late rent") << 1 << "lateRentEmailConfigure"
                                   << "Configure Rent and Charges Reminder Email"
                                   << "Type      Due     Amt\n--------------------------\nRent   "
                                      "6-04-2007       600.00\nRent    7-04-2007       600.00\n";
        // The test deletes MAIL row 2 before start-up, so this row checks that opening the dialog
        // creates it.
        QTest::newRow("expiring, row missing") << 2 << "expiringEmailConfigure"
                                               << "Configure Expiring Lease reminder email"
                                               << "Lease Expires on: 7-18-2007";
        QTest::newRow("custom: no sample") << 3 << "customEmailConfigure"
                                           << "Configure custom email"
                                           << "";
    }
    void configureStoresTheTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, sample);
        ShellFixture f(false);
        // prepare runs before start, so the shell starts with this row already gone.
        f.prepare([](Database& db) { db.exec(QStringLiteral("delete from MAIL where ID = 2")); });
        TMain& main = f.start();
        f.messages.clear(); // the start-up's warning of late charges
        // Reads the row as "SUBJECT|SIGNOFF", or an empty string when no row exists. An empty
        // result therefore means the row is missing.
        const auto row = [&] {
            QSqlQuery q = f.state.db.select(
                QStringLiteral("select SUBJECT, SIGNOFF from MAIL where ID = %1").arg(kind));
            return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()
                            : QString();
        };

        // Typed, then closed without saving: the row is as it was (made if it was missing).
        f.dialogs.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), caption);
            auto* dialog = qobject_cast<TConfMail*>(d);
            QVERIFY(dialog->exampleText().contains(sample));
            type(d, "subjectEdit", QStringLiteral("Not kept"));
            d->reject();
        });
        // The dialog is modal, so the queued step runs inside trigger(), and done() confirms it
        // ran.
        main.command(command)->trigger();
        QVERIFY(f.dialogs.done());
        // After the reject the row must exist (for kind 2 it was created on opening) and must not
        // start with the typed subject.
        const QString before = row();
        QVERIFY(!before.isEmpty());
        QVERIFY(!before.startsWith(QStringLiteral("Not kept")));

        f.dialogs.then([&](QDialog* d) {
            auto* dialog = qobject_cast<TConfMail*>(d);
            type(d, "subjectEdit", QStringLiteral("Miete für März"));
            child<QPlainTextEdit>(d, "introductionEdit")
                ->setPlainText(QStringLiteral("Dear O'Hara,"));
            child<QPlainTextEdit>(d, "signoffEdit")->setPlainText(QStringLiteral("Régie Dupont"));
            // The example is a newline, the introduction, a newline, the sample, a newline and the
            // sign-off. For the custom e-mail, whose sample is empty, this gives "\nDear
            // O'Hara,\n\nRégie Dupont".
            QCOMPARE(dialog->exampleText(), QStringLiteral("\nDear O'Hara,\n") + sample +
                                                QStringLiteral("\nRégie Dupont"));
            click(d, "saveExitButton");
        });
        main.command(command)->trigger();
        QVERIFY(f.dialogs.done());
        // The saved subject and sign-off keep their non-ASCII characters and the apostrophe.
        QCOMPARE(row(), QStringLiteral("Miete für März|Régie Dupont"));
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The days asked, the tenants the rule selects (not one whose address is blanks), all
    // ticked; unticking works; nothing ticked sends nothing. The custom e-mail asks no days and
    // ticks nobody; no match says so and opens no list.
    void recipientList()
    {
        MailServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        ShellFixture f(false);
        f.prepare([&](Database& db) {
            addTenants(db);
            useServer(db, server.port());
        });
        TMain& main = f.start();
        f.messages.clear(); // the start-up's warning of late charges

        QStringList offered, tickedAfter;
        // The days dialog opens before the list, so its answer is queued first.
        f.dialogs.then(days(1));
        f.dialogs.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Mailing list"));
            auto* list = child<QTreeWidget>(d, "recipientList");
            offered = column(list, 1);
            // Every offered tenant starts ticked.
            QCOMPARE(tickedNames(list), offered);
            QCOMPARE(column(list, 2).first(), QStringLiteral("ann@example.com"));
            // Row 1 is Zoë, since the order is Ann, Zoë, Cy, so Ann and Cy stay ticked.
            list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            tickedAfter = tickedNames(list);
            // Sending with nobody ticked must send nothing and show nothing, as the checks after
            // the dialog confirm.
            click(d, "uncheckAllButton");
            click(d, "sendButton");
            click(d, "checkAllButton");
            QCOMPARE(tickedNames(list), offered);
            click(d, "cancelButton");
        });
        main.command("lateRentEmailSend")->trigger();
        QVERIFY(f.dialogs.done());
        // Bob is left out for his blank address and Dee for owing nothing.
        QCOMPARE(offered, (QStringList{"Ann Lee", "Zoë O'Hara", "Cy Park"}));
        QCOMPARE(tickedAfter, (QStringList{"Ann Lee", "Cy Park"}));
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(server.messages().size(), 0);

        // The days dialog keeps the last number.
        f.dialogs.then([&](QDialog* d) {
            // The spin box still shows 1 from the first run, and days(60) then answers as usual.
            QCOMPARE(child<QSpinBox>(d, "daysSpin")->value(), 1);
            days(60)(d);
        });
        main.command("lateRentEmailSend")->trigger();
        QVERIFY(f.dialogs.done());
        // No list dialog is queued here: with nothing qualifying, only this message appears.
        QCOMPARE(f.messages.texts(),
                 QStringList{"No rental items are overdue by the number of days given."});

        // No days answer is queued, because the custom e-mail opens the list directly. It lists
        // every tenant with an address and ticks none.
        f.dialogs.then([&](QDialog* d) {
            auto* list = child<QTreeWidget>(d, "recipientList");
            offered = column(list, 1);
            QCOMPARE(tickedNames(list), QStringList());
            d->reject();
        });
        main.command("customEmailSend")->trigger();
        QVERIFY(f.dialogs.done());
        // Dee appears here, since this list does not depend on charges.
        QCOMPARE(offered, (QStringList{"Ann Lee", "Zoë O'Hara", "Cy Park", "Dee Ray"}));
    }

    // A refused recipient has its line in the progress window and the summary; the others are
    // delivered, an unticked one gets nothing.
    void refusedRecipientIsReported()
    {
        // The server refuses Zoë's address, and the expected failure line includes a 550 reply.
        MailServer server({.refuse = {QStringLiteral("zoe@example.org")}});
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        ShellFixture f(false);
        f.prepare([&](Database& db) {
            addTenants(db);
            useServer(db, server.port());
            // An empty subject is sent as "<Unspecified Subject>", as checked below.
            db.exec(QStringLiteral("update MAIL set SUBJECT = '' where ID = 1"));
        });
        TMain& main = f.start();
        f.messages.clear(); // the start-up's warning of late charges
        ProgressWatch watch;
        f.dialogs.then(days(1));
        f.dialogs.then([&](QDialog* d) {
            auto* list = child<QTreeWidget>(d, "recipientList");
            // With Cy unticked, the batch is Ann and Zoë. Zoë is refused, so the summary reads "1
            // of 2".
            list->topLevelItem(2)->setCheckState(0, Qt::Unchecked); // Cy
            click(d, "sendButton");
            click(d, "cancelButton");
        });
        main.command("lateRentEmailSend")->trigger();
        QVERIFY(f.dialogs.done());

        const QList<QJsonObject> received = server.messages();
        // Only Ann's message arrives: Zoë was refused and Cy was not ticked.
        QCOMPARE(recipientsOf(received), QStringList{"ann@example.com"});
        QCOMPARE(received[0][QStringLiteral("subject")].toString(),
                 QStringLiteral("<Unspecified Subject>"));
        // The body lists Ann's charges, and the test expects her Parking charge in upper case.
        QVERIFY(received[0][QStringLiteral("body")].toString().contains(QStringLiteral("PARKING")));
        QCOMPARE(watch.failures.size(), 1);
        QVERIFY2(watch.failures[0].startsWith(
                     QStringLiteral("Not sent to Zoë O'Hara <zoe@example.org>: The mail server "
                                    "refused the message to zoe@example.org: 550")),
                 qPrintable(watch.failures[0]));
        // Exactly one summary box appears, with a warning icon.
        QCOMPARE(f.messages.shown.size(), 1);
        const Message summary = f.messages.shown[0];
        QCOMPARE(summary.icon, Message::Warning);
        QVERIFY2(summary.text.startsWith(QStringLiteral("1 of 2 messages sent.\nNot sent to Zoë "
                                                        "O'Hara <zoe@example.org>: ")),
                 qPrintable(summary.text));
    }

    // A server that is not there: one clear message, nothing sent, the window answers again.
    void serverDown()
    {
        MailServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        // Taking the port and then stopping the server leaves a port that nothing listens on.
        const int port = server.port();
        server.stop();
        ShellFixture f(false);
        f.prepare([&](Database& db) {
            addTenants(db);
            useServer(db, port);
        });
        TMain& main = f.start();
        f.messages.clear(); // the start-up's warning of late charges
        f.dialogs.then(days(1));
        f.dialogs.then([&](QDialog* d) {
            click(d, "sendButton");
            d->reject();
        });
        main.command("lateRentEmailSend")->trigger();
        QVERIFY(f.dialogs.done());
        QCOMPARE(f.messages.shown.size(), 1);
        const QString text = f.messages.shown[0].text;
        QCOMPARE(f.messages.shown[0].icon, Message::NoIcon);
        QVERIFY2(text.startsWith(QStringLiteral("Error sending mail!\n\n0 of 3 messages sent.\n"
                                                "Could not connect to the mail server 127.0.0.1 "
                                                "(port %1)")
                                     .arg(port)),
                 qPrintable(text));

        // No server set up at all: said before anything is tried.
        f.messages.clear();
        // Clearing SERVER makes the send fail before any connection is tried, and the message
        // points to the options.
        f.state.db.exec(QStringLiteral("update MISC set SERVER = ''"));
        f.dialogs.then(days(1));
        f.dialogs.then([&](QDialog* d) {
            click(d, "sendButton");
            d->reject();
        });
        main.command("lateRentEmailSend")->trigger();
        QCOMPARE(f.messages.texts(),
                 QStringList{"Error sending mail!\n\nNo mail server is set up.\nThe mail server "
                             "is set up under File > Options."});
    }

    // Cancel pressed while the first message is reported: the others are not sent.
    void cancelStopsTheBatch()
    {
        MailServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        ShellFixture f(false);
        f.prepare([&](Database& db) {
            addTenants(db);
            useServer(db, server.port());
        });
        TMain& main = f.start();
        f.messages.clear(); // the start-up's warning of late charges
        ProgressWatch watch;
        // The first step rejects the window, so only Ann's message is delivered and the other two
        // are counted as cancelled.
        watch.cancelAt = 1;
        f.dialogs.then(days(1));
        f.dialogs.then([&](QDialog* d) {
            click(d, "sendButton");
            d->reject();
        });
        main.command("lateRentEmailSend")->trigger();
        QVERIFY(f.dialogs.done());
        // Recipients are in list order, so the delivered one is the first ticked tenant.
        QCOMPARE(recipientsOf(server.messages()), QStringList{"ann@example.com"});
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].text,
                 QStringLiteral("1 of 3 messages sent.\nCancelled: 2 messages were not sent."));
    }
};

// The test class is declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TestMailWindows)
#include "tst_mailwindows.moc"
