/*
 * GUI tests of the statement windows: owner fees and disbursements, the management fee, statement
 * previews, and statements sent by e-mail. Each test makes a ShellFixture and starts the program
 * through startOn on a fixed date. Modal dialogs are scripted by queueing steps on f.dialogs
 * before the click that opens them, and questions are answered by answers queued on f.messages.
 * Results are read from the recorded messages, the recorded reports, SQL on the fixture's database
 * and, for e-mail, what a local MailServer received. ProgressWatch sees the e-mail progress window
 * through an application-wide event filter.
 */
#include "StatementFixture.h"

#include "data/Dataset.h"
#include "ledger/ui/StatementCommands.h"
#include "letters/MailSettings.h"
#include "letters/ui/TMailProgress.h"
#include "records/ui/TFOwnerFees.h"
#include "records/ui/TFTOwn.h"
#include "records/ui/TTenForm.h"
#include "shell/ui/DateField.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/MailServer.h"
#include "support/Reports.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace StatementFixture;

namespace {

// The program on the statement portfolio, on 10 April 2024, with the start-up's warning of
// late charges cleared.
TMain& startOn(ShellFixture& f, const std::function<void(Database&)>& more = {})
{
    // The date is fixed before prepare so the portfolio and history are written as of 10 April
    // 2024.
    Clock::setFixed(QDate(2024, 4, 10));
    f.prepare([&](Database& db) {
        addPortfolio(db);
        addHistory(db);
        if (more)
            more(db);
    });
    // Fixed again right before start, so the program starts on 10 April 2024 whatever the clock
    // was after prepare.
    Clock::setFixed(QDate(2024, 4, 10));
    TMain& main = f.start();
    // After this, each test's comparison of f.messages sees only the messages its own steps
    // caused.
    f.messages.clear();
    return main;
}

// The fees and disbursements of owner 1, opened from the owners window; STEP scripts them.
void withFeesWindow(ShellFixture& f, const DialogScript::Step& step)
{
    f.main->command(QStringLiteral("owners"))->trigger();
    auto* owners =
        qobject_cast<TFTOwn*>(f.main->openChildWindow(QStringLiteral("owners"))->widget());
    // Selecting owner 1's row decides whose fees the Fees button opens.
    QVERIFY(owners->list()->table().locate(QStringLiteral("OID"), 1));
    // The step is queued before the click because the click opens the window as a dialog and the
    // script has to be waiting for it.
    f.dialogs.then(step);
    click(owners, "feesButton");
    // done() also covers any steps the caller's step queued for nested dialogs.
    QVERIFY(f.dialogs.done());
}

// Builds a dialog step that fills the from and to date fields and presses BUTTON (OK unless told
// otherwise). The lambda captures by value, so the dates stay valid after range returns.
DialogScript::Step range(const QDate& from, const QDate& to, const char* button = "okButton")
{
    return [=](QDialog* d) {
        child<DateField>(d, "fromEdit")->setDate(from);
        child<DateField>(d, "toEdit")->setDate(to);
        click(d, button);
    };
}

void useServer(Database& db, int port)
{
    MailSettings s;
    s.fromAddress = QStringLiteral("office@example.com");
    s.fromName = QStringLiteral("Rent Office");
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.save(db);
    db.exec(QStringLiteral("update tenants set dat1 = 'ann@example.com' where tid = 1"));
}

// Counts the e-mail progress windows shown; with CANCEL set, presses Cancel as soon as the
// program's event loop runs again, which it does only while the sending is not holding it.
class ProgressWatch : public QObject
{
public:
    // Set by the test before the sending starts.
    bool cancel = false;
    // Number of Show events seen on TMailProgress windows.
    int shown = 0;
    // Installed on qApp so that events of every object pass through eventFilter, including windows
    // made later.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<TMailProgress*>(object);
        if (window && event->type() == QEvent::Show) {
            ++shown;
            // Queued, so reject runs only when the event loop next processes events, not inside
            // the Show event itself.
            if (cancel)
                QMetaObject::invokeMethod(window, &TMailProgress::reject, Qt::QueuedConnection);
        }
        // Returns false so every event still reaches its object and the window is shown.
        return false;
    }
};

QString scalar(ShellFixture& f, const QString& sql)
{
    return f.state.db.scalar(sql).toString();
}

} // namespace

class TestStatementWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function so that a fixed date does not carry over into the next one.
    void cleanup() { Clock::reset(); }

    // A bad amount is refused naming the field, the dialog stays open with what was typed,
    // and a good one is stored; a quote in a text is stored as typed.
    void feeAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc"
                                 << "Amount: \"abc\" is not a valid amount. Type an amount like "
                                    "1,234.50.";
        QTest::newRow("nothing") << ""
                                 << "Amount: No amount was entered.";
        QTest::newRow("three decimals")
            << "12.345"
            << "Amount: \"12.345\" is not a valid amount: at most two decimals are "
               "allowed.";
    }
    void feeAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ShellFixture f(false);
        startOn(f);
        bool stayedOpen = false;
        // The outer step scripts the fees window; the fee dialog's step is queued inside it,
        // before the New button at the end opens that dialog.
        withFeesWindow(f, [&](QDialog* w) {
            f.dialogs.then([&](QDialog* d) {
                type(d, "descriptionEdit", QStringLiteral("Owner's visit"));
                type(d, "amountEdit", typed);
                click(d, "okButton");
                // Recorded here and checked after all dialogs are done, because a failed check
                // inside a step would not stop the test cleanly.
                stayedOpen = d->isVisible();
                QCOMPARE(child<QLineEdit>(d, "amountEdit")->text(), typed);
                // After the refusal the same dialog gets a valid amount, which is stored.
                type(d, "amountEdit", QStringLiteral("45.50"));
                click(d, "okButton");
            });
            click(static_cast<TFOwnerFees*>(w)->fees(), "newButton");
            click(w, "closeButton");
        });
        // Exactly one message: the refusal. The valid 45.50 raised none.
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.shown.first().icon, Message::Warning);
        QVERIFY(stayedOpen);
        // A single row, so the refused OK wrote nothing.
        QCOMPARE(scalar(f, QStringLiteral("select count(*) from fees")), QStringLiteral("1"));
        QCOMPARE(scalar(f, QStringLiteral("select description from fees where oid = 1")),
                 QStringLiteral("Owner's visit"));
        QCOMPARE(scalar(f, QStringLiteral("select amount from fees where oid = 1")).toDouble(),
                 45.5);
    }

    // A disbursement needs an amount; a reference with a quote is stored and searched for as
    // typed; Delete asks first.
    void disbursements()
    {
        ShellFixture f(false);
        startOn(f);
        const QString reference = QStringLiteral("O'Brien's cheque");
        withFeesWindow(f, [&](QDialog* w) {
            auto* window = static_cast<TFOwnerFees*>(w);
            // Switches to the second tab before the disbursement list is used.
            window->tabs()->setCurrentIndex(1);
            ListWindow* list = window->disbursements();
            f.dialogs.then([&](QDialog* d) {
                type(d, "referenceEdit", reference);
                click(d, "okButton"); // no amount at all
                // The second OK has an amount, but one that does not parse, so the refusal names
                // the field.
                type(d, "reserveEdit", QStringLiteral("x1"));
                click(d, "okButton");
                type(d, "reserveEdit", QStringLiteral("50"));
                type(d, "toOwnerEdit", QStringLiteral("200.00"));
                // Reserve 50 and to-owner 200.00 are accepted; fees is left empty.
                click(d, "okButton");
            });
            click(list, "newButton");
            list->fieldBox()->setCurrentIndex(
                list->fieldBox()->findText(QStringLiteral("Reference")));
            list->criteriaEdit()->setText(QStringLiteral("O'Brien"));
            click(list, "searchButton");
            QCOMPARE(list->table().rowCount(), 1);
            // Answers Delete's question with No, so the row must still be listed afterwards.
            f.messages.answers.enqueue(Message::No);
            click(list, "deleteButton");
            QCOMPARE(list->table().rowCount(), 1);
            click(w, "closeButton");
        });
        // Only the first two messages are compared; later ones are not.
        QCOMPARE(
            f.messages.texts().mid(0, 2),
            (QStringList{QStringLiteral("Enter what was paid to the owner, put to reserve or "
                                        "kept back as fees."),
                         QStringLiteral("Put to reserve: \"x1\" is not a valid amount. Type an "
                                        "amount like 1,234.50.")}));
        QCOMPARE(scalar(f, QStringLiteral("select reference from disbursements where oid = 1")),
                 reference);
        // The empty fees field is stored as 0.
        QCOMPARE(scalar(f, QStringLiteral("select fees from disbursements")).toDouble(), 0.0);
    }

    // The fee is proposed for the period and stored on Yes; the same period again is refused
    // and another may be chosen.
    void managementFee()
    {
        ShellFixture f(false);
        startOn(f);
        withFeesWindow(f, [&](QDialog* w) {
            auto* window = static_cast<TFOwnerFees*>(w);
            // First quarter of 2024; the proposal quoted below is 7.50 % of 900.00, so 900.00 ×
            // 0.075 = 67.50.
            f.dialogs.then(range(QDate(2024, 1, 1), QDate(2024, 3, 31)));
            // Yes accepts the proposal, which adds one fee row.
            f.messages.answers.enqueue(Message::Yes);
            click(window->fees(), "managementFeeButton");
            QCOMPARE(window->fees()->table().rowCount(), 1);
            // March 2024 falls within the quarter already charged, so it is refused. The period
            // dialog is then shown again, and the next step cancels it.
            f.dialogs.then(range(QDate(2024, 3, 1), QDate(2024, 3, 31)));
            f.dialogs.then([](QDialog* d) { click(d, "cancelButton"); });
            click(window->fees(), "managementFeeButton");
            click(w, "closeButton");
        });
        QCOMPARE(f.messages.texts(),
                 (QStringList{QStringLiteral("Charge a management fee of 67.50 (7.50 % of the "
                                             "income of 900.00) for 2024-01-01 to 2024-03-31?"),
                              QStringLiteral("The management fee from 2024-01-01 to 2024-03-31 "
                                             "has already been charged (fee 1); a period is "
                                             "charged only once.")}));
        // Still one fee, so the refused period wrote nothing.
        QCOMPARE(scalar(f, QStringLiteral("select count(*) from fees")), QStringLiteral("1"));
        QCOMPARE(scalar(f, QStringLiteral("select amount from fees")).toDouble(), 67.5);
    }

    // From the tenants window and from the Reports menu, into the preview.
    void statementsPreviewed()
    {
        ShellFixture f(false);
        TMain& main = startOn(f);
        // Records every report shown from here on, in order, instead of opening a preview.
        ReportRecorder reports;
        main.command(QStringLiteral("tenants"))->trigger();
        auto* tenants = main.findChild<TTenForm*>();
        QVERIFY(tenants->list()->table().locate(QStringLiteral("TID"), 1));
        // Range for the tenant statement opened by the Statement button below.
        f.dialogs.then(range(QDate(2024, 1, 1), QDate(2024, 3, 31)));
        click(tenants, "statementButton");
        // The owner and the period in one dialog.
        f.dialogs.then([](QDialog* d) {
            auto* owner = child<QComboBox>(d, "ownerBox");
            owner->setCurrentIndex(owner->findText(QStringLiteral("ELM")));
            // The range step is called directly on the same dialog to fill the dates and press OK
            // after the owner is chosen.
            range(QDate(2024, 1, 1), QDate(2024, 3, 31))(d);
        });
        main.command(QStringLiteral("rptOwnerStatement"))->trigger();
        QVERIFY(f.dialogs.done());
        QVERIFY(f.messages.shown.isEmpty());
        // Tenant statement first, then the owner statement, in the order they were asked for.
        QCOMPARE(reports.shown.size(), 2);
        const QString tenant = reports.shown.at(0).pages->lines().join(QLatin1Char('\n'));
        QVERIFY2(tenant.contains(QStringLiteral("1,525.00")), qPrintable(tenant));
        QVERIFY2(tenant.contains(QStringLiteral("Closing balance")), qPrintable(tenant));
        const QString owner = reports.shown.at(1).pages->lines().join(QLatin1Char('\n'));
        QVERIFY2(owner.contains(QStringLiteral("Balance due to the owner")) &&
                     owner.contains(QStringLiteral("712.50")),
                 qPrintable(owner));
    }

    // "E-mail..." sends the statement as a PDF to the tenant's address; a tenant without one
    // is told so and nothing is sent.
    void statementByEmail()
    {
        MailServer server;
        // Stops with the server's own error if it could not start.
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        ShellFixture f(false);
        // The extra setup runs inside prepare, so the mail settings exist before the program
        // starts.
        TMain& main = startOn(f, [&](Database& db) { useServer(db, server.port()); });
        ProgressWatch watch;
        main.command(QStringLiteral("tenants"))->trigger();
        auto* tenants = main.findChild<TTenForm*>();
        // Tenant 1 has the address set by useServer; tenant 2 has none.
        for (int tid : {1, 2}) {
            QVERIFY(tenants->list()->table().locate(QStringLiteral("TID"), tid));
            // The Email button is pressed instead of OK.
            f.dialogs.then(range(QDate(2024, 1, 1), QDate(2024, 3, 31), "emailButton"));
            click(tenants, "statementButton");
        }
        QVERIFY(f.dialogs.done());
        // Sent from the mailing list's progress window, once: not for the tenant without one.
        QCOMPARE(watch.shown, 1);
        QCOMPARE(f.messages.texts(),
                 (QStringList{QStringLiteral("The statement was sent to ann@example.com."),
                              QStringLiteral("The tenant has no e-mail address.")}));
        // The server returns each received mail as a JSON object with its subject and attachments.
        const QList<QJsonObject> received = server.messages();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().value(QStringLiteral("subject")).toString(),
                 QStringLiteral("Statement of account 2024-01-01 to 2024-03-31"));
        const QJsonArray attachments =
            received.first().value(QStringLiteral("attachments")).toArray();
        QCOMPARE(attachments.size(), 1);
        const QJsonObject pdf = attachments.first().toObject();
        QCOMPARE(pdf.value(QStringLiteral("filename")).toString(),
                 QStringLiteral("statement-2024-01-01-2024-03-31.pdf"));
        QCOMPARE(pdf.value(QStringLiteral("content_type")).toString(),
                 QStringLiteral("application/pdf"));
        // The attachment's data arrives as hex; decoded, it has to begin with the PDF signature.
        QVERIFY(QByteArray::fromHex(pdf.value(QStringLiteral("data")).toString().toLatin1())
                    .startsWith("%PDF"));
    }

    // A server that is not there is named in the warning; one that takes the connection and
    // never answers leaves the program answering, so that Cancel stops the sending at once.
    void statementNotSent_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("said");
        // %1 is filled with the port at the comparison below.
        QTest::newRow("server down") << false
                                     << "The statement was not sent: Could not connect to the "
                                        "mail server 127.0.0.1 (port %1)";
        QTest::newRow("silent server, cancelled")
            << true << "The statement was not sent: sending was cancelled.";
    }
    void statementNotSent()
    {
        QFETCH(bool, silent);
        QFETCH(QString, said);
        // A silent server accepts connections and never answers.
        MailServer server({.silent = silent});
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        // The port is read before stopping, so the program is pointed at a port where nothing
        // listens any more.
        const int port = server.port();
        if (!silent)
            server.stop();
        ShellFixture f(false);
        TMain& main = startOn(f, [&](Database& db) { useServer(db, port); });
        ProgressWatch watch;
        // Only the silent server is cancelled; the stopped one has to fail on its own.
        watch.cancel = silent;
        main.command(QStringLiteral("tenants"))->trigger();
        auto* tenants = main.findChild<TTenForm*>();
        QVERIFY(tenants->list()->table().locate(QStringLiteral("TID"), 1));
        f.dialogs.then(range(QDate(2024, 1, 1), QDate(2024, 3, 31), "emailButton"));
        click(tenants, "statementButton");
        QVERIFY(f.dialogs.done());
        QCOMPARE(watch.shown, 1);
        // Only one message: the warning, with no success message as well.
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].icon, Message::Warning);
        // Compared by prefix, because the warning may go on after the part given here.
        QVERIFY2(f.messages.shown[0].text.startsWith(said.arg(port)),
                 qPrintable(f.messages.shown[0].text));
    }
};

// QTEST_MAIN makes the application object that the widgets need and runs each private slot as a
// test.
QTEST_MAIN(TestStatementWindows)
#include "tst_statementwindows.moc"
