// The login screen's "Connect to...": the database on a Firebird server (a private one on
// loopback), remembered in the settings with the password enciphered.
#include "data/Cipher.h"
#include "shell/ui/TMain.h"
#include "support/FirebirdServer.h"
#include "support/Gui.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace {

DialogScript::Step connectTo(const FirebirdServer& server, const QString& file,
                             const QString& password, bool remember)
{
    // The step runs later, when the connect dialog appears and connectTo has long returned, so the
    // strings and flag are captured by copy. Only the server is taken by reference, because it is
    // the test's m_server and outlives every script.
    return [=, &server](QDialog* d) {
        // Checking the dialog's name first makes a script that has fallen out of step with the
        // program fail here, rather than typing into some other dialog.
        QCOMPARE(d->objectName(), QStringLiteral("TConnectForm"));
        child<QCheckBox>(d, "thisComputerBox")->setChecked(false);
        type(d, "serverEdit", QStringLiteral("127.0.0.1"));
        // The port is taken from the running server, since the test server is a private one and
        // need not listen on a fixed port.
        child<QSpinBox>(d, "portEdit")->setValue(server.port());
        type(d, "databaseEdit", server.file(file));
        type(d, "userEdit", QLatin1String(FirebirdServer::User));
        type(d, "passwordEdit", password);
        child<QCheckBox>(d, "rememberBox")->setChecked(remember);
        click(d, "okButton");
    };
}

// The key is read from the organisation and application pair the program stores under. A missing
// key gives an invalid QVariant, and toString turns that into an empty string, so "not stored"
// reads as empty.
QString storedPassword()
{
    QSettings store(QStringLiteral("Marbleway"), QStringLiteral("keystead"));
    return store.value(QStringLiteral("2008/server/Password")).toString();
}

} // namespace

class TestConnect : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdServer> m_server;

private slots:
    // Runs once before all tests, so both tests share one server. If the server failed to start,
    // its own error text becomes the failure message.
    void initTestCase()
    {
        m_server = std::make_unique<FirebirdServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    }

    // A wrong password is told in words and the login comes back; the right one opens the
    // database on the server, the login goes on there, and the program listens to the others.
    void connectFromTheLoginScreen()
    {
        // Each test copies the template under its own file name (office.fdb here, asked.fdb in the
        // next test), so the two never share a database.
        m_server->copyTemplate(QStringLiteral("office.fdb"));
        ShellFixture f;
        // The script is consumed in order. Connect on the login screen, a wrong password with
        // remember ticked, then the login screen again because the failed connect returns there.
        // Then Connect again, the right password, and finally the login as ADMIN.
        f.dialogs.then([](QDialog* d) { click(d, "connectButton"); });
        f.dialogs.then(
            connectTo(*m_server, QStringLiteral("office.fdb"), QStringLiteral("nope"), true));
        f.dialogs.then([](QDialog* d) { click(d, "connectButton"); });
        f.dialogs.then(connectTo(*m_server, QStringLiteral("office.fdb"),
                                 QLatin1String(FirebirdServer::Password), true));
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        f.start();
        QVERIFY(f.dialogs.done());
        // The database path is host, a colon, then the file on the server: the remote form
        // Firebird uses.
        QCOMPARE(f.state.db.path(), m_server->host() + QLatin1Char(':') +
                                        m_server->file(QStringLiteral("office.fdb")));
        QCOMPARE(f.state.CurrentUserWID, 1);
        QVERIFY(f.state.deskEvents());
        QVERIFY2(f.messages.texts()
                     .join(QLatin1Char('\n'))
                     .contains(Database::BadLogin.arg(
                         QStringLiteral("127.0.0.1/%1").arg(m_server->port()),
                         QStringLiteral("SYSDBA"))),
                 qPrintable(f.messages.texts().join(QLatin1Char('\n'))));
        // Remembered, and never as typed.
        const QString stored = storedPassword();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QLatin1String(FirebirdServer::Password)));
        // The stored text is not the password itself, yet Decipher must give the password back.
        QCOMPARE(Decipher(stored), QLatin1String(FirebirdServer::Password));
    }

    // A password not remembered is asked for at the next start, before anything else; going
    // back to the file on this computer forgets the server.
    void aPasswordNotRememberedIsAskedFor()
    {
        m_server->copyTemplate(QStringLiteral("asked.fdb"));
        {
            ShellFixture f;
            f.dialogs.then([](QDialog* d) { click(d, "connectButton"); });
            f.dialogs.then(connectTo(*m_server, QStringLiteral("asked.fdb"),
                                     QLatin1String(FirebirdServer::Password), false));
            f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
            f.start();
            // With remember unticked, nothing is written under the password key.
            QVERIFY(storedPassword().isEmpty());

            // Dropping the main window and disconnecting ends this run, so the second start on the
            // same fixture begins as a fresh program would.
            f.main.reset();
            f.state.db.Disconnect();
            QString asked;
            // The first dialog of the second start is recorded in asked, so its name can be
            // checked after start returns. It must already show the remembered database file; only
            // the password is typed.
            f.dialogs.then([&](QDialog* d) {
                asked = d->objectName();
                QCOMPARE(child<QLineEdit>(d, "databaseEdit")->text(),
                         m_server->file(QStringLiteral("asked.fdb")));
                type(d, "passwordEdit", QLatin1String(FirebirdServer::Password));
                click(d, "okButton");
            });
            // After that login comes back, Connect is pressed again and "this computer" is ticked,
            // which goes back to the local file.
            f.dialogs.then([](QDialog* d) { click(d, "connectButton"); });
            f.dialogs.then([](QDialog* d) {
                child<QCheckBox>(d, "thisComputerBox")->setChecked(true);
                click(d, "okButton");
            });
            f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
            // The server setting is read back from the settings, as a new start would read it.
            f.state.server = ServerConnection::readDefault();
            f.start();
            QCOMPARE(asked, QStringLiteral("TConnectForm"));
            QCOMPARE(f.state.db.path(), f.databasePath());
            // Choosing the local file cleared the stored server as well.
            QVERIFY(!ServerConnection::readDefault().isSet());
        }
    }
};

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
