#include "data/Database.h"
#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/Options.h"
#include "shell/SharedTables.h"
#include "support/TestDb.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program state on a private database, with the program's settings kept in a private
// folder.
struct Program
{
    QTemporaryDir settingsDir;
    TestDb t;
    AppState state;

    Program()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        t.db().Disconnect();
        start();
    }

    // What a start does: connect, open the tables, read the settings and SETUP.
    void start()
    {
        state.db.Disconnect();
        if (!state.db.Connect(t.path()))
            qFatal("cannot connect");
        QString error;
        if (!state.OpenSharedTables(&error))
            qFatal("%s", qPrintable(error));
        state.settings = Settings();
        Settings::readDefault(state.settings);
        state.loadSetup();
    }
};

OptionValues someValues()
{
    OptionValues v;
    for (int i = 0; i < Options::OwnerInfoCount; ++i)
        v.ownerInfo[i] = QStringLiteral("text %1").arg(i + 1);
    v.ownerInfo[0] = QStringLiteral("Brücke & O'Neil Lettings");
    v.chargeAheadDays = 7;
    v.userControl = false;
    v.printReceipts = false;
    v.previewReceipts = true;
    return v;
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    // OK takes the values over at once, and the next start finds every one of them.
    void acceptTakesEffectNowAndAtTheNextStart()
    {
        Program p;
        QVERIFY(p.state.settings.PasswordChecking);
        QVERIFY(!p.state.CheckRight(QStringLiteral("BILL"))); // nobody logged in
        const OptionValues v = someValues();
        Options::accept(p.state, v);

        QVERIFY(p.state.CheckRight(QStringLiteral("BILL")));
        QCOMPARE(p.state.OwnerInfo, v.ownerInfo);
        // The shared Setup table shows the new texts.
        p.state.tables().Setup->first();
        QCOMPARE(p.state.tables().Setup->asText(QStringLiteral("STR")), v.ownerInfo.at(0));

        p.state.OwnerInfo = QStringList(11, QString());
        p.start();
        QCOMPARE(p.state.OwnerInfo, v.ownerInfo);
        QCOMPARE(p.state.ChargeAheadDays, 7);
        QVERIFY(!p.state.settings.PasswordChecking);
        QVERIFY(!p.state.settings.printrec);
        QVERIFY(p.state.settings.printprev);
        QVERIFY(p.state.settings.STCB); // written back as read
        // The values land in SETUP's rows in their order, the days in the first.
        QSqlQuery q =
            p.state.db.select(QStringLiteral("select \"int\", STR from SETUP order by SETUPORDER"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("text 2"));
    }

    // A file with fewer SETUP rows loses none of the texts: the missing rows are added.
    void missingSetupRowsAreAdded()
    {
        Program p;
        p.state.db.exec(QStringLiteral("delete from SETUP where SETUPORDER > 3"));
        p.state.db.exec(QStringLiteral("update SETUP set SETUPORDER = SETUPORDER * 10"));
        const OptionValues v = someValues();
        Options::writeSetup(p.state.db, v.chargeAheadDays, v.ownerInfo);
        QCOMPARE(p.state.db.scalar(QStringLiteral("select count(*) from SETUP")).toInt(), 11);
        p.start();
        QCOMPARE(p.state.OwnerInfo, v.ownerInfo);
        QCOMPARE(p.state.ChargeAheadDays, 7);
    }

    // A failure while storing leaves SETUP as it was, and the settings store untouched until
    // the program closes; what was taken over stays in effect.
    void failedStoreKeepsTheDatabaseAndTheStore()
    {
        Program p;
        Options::accept(p.state, OptionValues::of(p.state)); // the store holds user control on
        const QStringList before = p.state.OwnerInfo;
        QVERIFY_THROWS_EXCEPTION(DbError, Options::accept(p.state, someValues(), [](Database& db) {
                                     db.exec(
                                         QStringLiteral("update MISC set FROMNAME = 'changed'"));
                                     throw DbError(QStringLiteral("lost the connection"));
                                 }));
        QVERIFY(!p.state.settings.PasswordChecking); // in effect
        QCOMPARE(p.state.db.scalar(QStringLiteral("select FROMNAME from MISC")).toString(),
                 QString());
        p.start();
        QCOMPARE(p.state.OwnerInfo, before);
        QVERIFY(p.state.settings.PasswordChecking);
    }

    void checkRefusesWhatCannotBeStored_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // a part of it; empty: accepted
        QTest::newRow("255 characters") << 0 << QString(255, 'x') << QString();
        QTest::newRow("256 characters") << 3 << QString(256, 'x') << "City can hold at most 255";
        QTest::newRow("Windows-1252 letters") << 10 << "Müller-Lüdenscheidt €" << QString();
        QTest::newRow("a character the file cannot hold") << 6 << "555 ☎"
                                                          << "Phone: ";
    }
    void checkRefusesWhatCannotBeStored()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        OptionValues v;
        v.ownerInfo[field] = text;
        const QString problem = Options::check(v);
        if (message.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.startsWith(message), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
