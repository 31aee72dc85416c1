/*
 * Runs the administration command-line tool through runAdmin, which returns its exit code and
 * fills the optional output and error strings. The cases check the help text, the refusal of
 * existing, missing, junk, truncated or held database files, upgrade reporting and portfolio
 * generation. Refusal cases also compare the file's bytes or modification time afterwards, to show
 * the tool left the file as it was. The _data functions feed one row per command into the matching
 * case.
 */
#include "support/TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestAdmin : public QObject
{
    Q_OBJECT
private slots:
    void helpListsEverySubcommand()
    {
        QString out;
        // The help must name each listed command; QVERIFY2 reports the missing one.
        QCOMPARE(runAdmin({QStringLiteral("--help")}, &out), 0);
        for (const char* command : {"create", "upgrade"})
            QVERIFY2(out.contains(QLatin1String(command)), command);
    }

    void createRefusesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DATA.FDB"));
        // The first create must succeed and write a non-empty file. Its modification time is kept
        // so the refused second create can be shown to leave the file untouched.
        QCOMPARE(runAdmin({QStringLiteral("create"), path}), 0);
        QVERIFY(QFileInfo(path).size() > 0);
        const QDateTime written = QFileInfo(path).lastModified();
        QString err;
        QVERIFY(runAdmin({QStringLiteral("create"), path}, nullptr, &err) != 0);
        QVERIFY(err.contains(QLatin1String("already exists")));
        QCOMPARE(QFileInfo(path).lastModified(), written);
    }

    void badFilesAreRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("upgrade") << "upgrade";
    }
    void badFilesAreRefusedAndLeftAlone()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.fdb"));
        QString err;
        // A missing file must be refused and not created as a side effect.
        QVERIFY(runAdmin({command, missing}, nullptr, &err) != 0);
        QVERIFY(err.contains(QLatin1String("does not exist")));
        QVERIFY(!QFileInfo::exists(missing));

        const QString junk = dir.filePath(QStringLiteral("junk.fdb"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database\n");
        f.close();
        // A file that is not a database must be refused, and its bytes must read back unchanged.
        QVERIFY(runAdmin({command, junk}, nullptr, &err) != 0);
        QVERIFY2(err.contains(QLatin1String("cannot open")), qPrintable(err));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("this is not a database\n"));
    }

    void upgradeReportsItsSteps()
    {
        // The test's own connection is closed before the tool runs; fileInUseByAnotherProgram
        // shows that a file held elsewhere is refused.
        TestDb t(TestDb::EarlierRelease);
        setOldUsers(t.db(), {{QStringLiteral("ADMIN"), QString()}});
        t.db().Disconnect();
        QString out;
        QCOMPARE(runAdmin({QStringLiteral("upgrade"), t.path()}, &out), 0);
        QVERIFY2(out.contains(QLatin1String("LETTERS")) && out.contains(QLatin1String("DEPOSITS")),
                 qPrintable(out));
        // The second upgrade proves that the first one finished, since it finds nothing left to
        // do.
        QCOMPARE(runAdmin({QStringLiteral("upgrade"), t.path()}, &out), 0);
        QVERIFY(out.contains(QLatin1String("up to date")));
    }

    // A file cut short opens in the engine and looks up to date; it is refused as damaged,
    // by upgrade and by every command that opens a file, and left as it is.
    void damagedFileIsRefused_data()
    {
        QTest::addColumn<QStringList>("args"); // DB stands for the file
        QTest::newRow("upgrade") << QStringList{QStringLiteral("upgrade"), QStringLiteral("DB")};
        QTest::newRow("post-due") << QStringList{QStringLiteral("post-due"), QStringLiteral("DB")};
    }
    void damagedFileIsRefused()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DATA.FDB"));
        writeTruncatedTemplate(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // DB in the row's arguments is replaced by the real path.
        args.replaceInStrings(QStringLiteral("DB"), path);
        QString out, err;
        QCOMPARE(runAdmin(args, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("The database file is damaged: ")) &&
                     err.contains(QStringLiteral("backup")),
                 qPrintable(err));
        QVERIFY2(!out.contains(QStringLiteral("up to date")), qPrintable(out));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);

        // The whole template is not damaged.
        TestDb::copyTemplate(path);
        QCOMPARE(runAdmin(args, &out, &err), 0);
    }

    // A file another program has open is named so, here and in the command-line tool.
    void fileInUseByAnotherProgram()
    {
        TestDb t;
        t.db().Disconnect();
        // FileHolder keeps the file open. Both a second Database connection and the tool must
        // report the same Database::InUse text, the tool with exit code 1.
        FileHolder other(t.path());
        QVERIFY2(other.isHolding(), qPrintable(other.error()));
        Database db(QStringLiteral("second"));
        QString error;
        QVERIFY(!db.Connect(t.path(), &error));
        QCOMPARE(error, Database::InUse);
        QString err;
        QCOMPARE(runAdmin({QStringLiteral("upgrade"), t.path()}, nullptr, &err), 1);
        QVERIFY2(err.contains(Database::InUse), qPrintable(err));
    }

    // The portfolio is written without forced writes; the finished file has them again, like
    // every new database.
    void generatedFileHasForcedWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("portfolio.fdb"));
        QString out, err;
        QCOMPARE(runAdmin({QStringLiteral("generate"), path, QStringLiteral("--size"),
                           QStringLiteral("tiny"), QStringLiteral("--today"),
                           QStringLiteral("2026-12-01")},
                          &out, &err),
                 0);
        // Tiny has 8 units and each gets one agreement, hence "8 agreements"; the fixed --today
        // keeps the run repeatable.
        QVERIFY2(out.contains(QLatin1String("8 agreements")), qPrintable(out + err));
        Database db(QStringLiteral("generated"));
        QVERIFY(db.Connect(path));
        // mon$database reports forced writes for the open file, and 1 means on.
        QCOMPARE(db.scalar(QStringLiteral("select mon$forced_writes from mon$database")).toInt(),
                 1);
    }

    void unknownCommandFails() { QVERIFY(runAdmin({QStringLiteral("frobnicate")}) != 0); }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
