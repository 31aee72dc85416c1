/*
 * Qt Test cases for the main window's start-up, each run against a ShellFixture whose database is
 * seeded through prepare, with the clock fixed to 11 December 2026 by init and released by
 * cleanup. The start-up runs one of three ways: start, a direct firstShowing call, or launch,
 * which copies the program's own splash-then-main-window order. Results are read from several
 * places: the charges table, the texts, icons and captions the fixture's message recorder keeps,
 * the answers queued for dialogs through dialogs.then, and the TPromptForm children left on TMain.
 * ShellFixture(false) runs with no login dialog, as the first test checks; the default fixture
 * expects a login.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "shell/SharedTables.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/Splash.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TPromptForm.h"
#include "support/Gui.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Compared as whole strings against what the start-up shows, so any change to the program's
// wording must be made here too.
const QString LateWarning = QStringLiteral(
    "There are late charges! Click on view late payments or press CTRL+L to view report!");
// In every test that expects both warnings, this one comes after the late-charges warning.
const QString ExpiredWarning =
    QStringLiteral("There are expired leases! Press CTRL+E to view report");

// A unit with an agreement whose lease ends on LEASEEND and a monthly rent due on NEXTDATE.
void unitWithRent(Database& db, const QString& nextDate, const QString& leaseEnd)
{
    // The unit's agreeid is 1, the agreement inserted next, so that agreement's lease end is the
    // one the expiry check looks at.
    db.exec(QStringLiteral(
        "insert into apartments (apid, bid, suite, tid, agreeid) values (1, 1, '1A', 1, 1)"));
    db.exec(
        QStringLiteral("insert into agreements (rid, apid, tid, leaseend) values (1, 1, 1, '%1')")
            .arg(leaseEnd));
    // NEXTDATE fills both startdate and nextdate, because %1 appears twice. The far enddate keeps
    // posting from being cut short. With the clock at 2026-12-11 and NEXTDATE 2026-10-01, the
    // start-up posts three charges.
    db.exec(
        QStringLiteral(
            "insert into recur (recid, apid, tid, type, amount, freq, startdate, enddate, "
            "nextdate, completed) values (1, 1, 1, 'Rent', 500, 3, '%1', '2099-12-31', '%1', 0)")
            .arg(nextDate));
}

int charges(TMain& main)
{
    // Counts through the main window's own connection, so it sees whatever the start-up committed
    // there.
    return main.state().db.scalar(QStringLiteral("select count(*) from charges")).toInt();
}

// The windows on screen, apart from the main window, with whether each stays on top.
QStringList otherWindows(const QWidget* main)
{
    // Each name gets "/on top" when the window has WindowStaysOnTopHint, so a comparison also
    // catches a stay-on-top window such as the splash.
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != main)
            shown << w->objectName() +
                         (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? "/on top" : "");
    return shown;
}

// Launches as the program does: the splash, then the main window, whose start-up runs from
// the event loop once it shows. Returns when the start-up has ended.
bool launch(ShellFixture& f)
{
    // The splash deletes itself when it closes, which is what lets Splash::current() be empty once
    // the start-up has ended.
    auto* splash = new Splash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    f.makeMain();
    f.main->setAutoStart(true);
    // The spy is created before show, so a startupEnded emitted from the event loop right after
    // showing is not missed.
    QSignalSpy ended(f.main.get(), &TMain::startupEnded);
    f.main->show();
    // wait spins the event loop for up to 20 seconds. The result is false if startupEnded never
    // comes or if a splash is still current.
    return ended.wait(20000) && !Splash::current();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Every date in the fixtures is chosen relative to this fixed day.
    void init() { Clock::setFixed(QDate(2026, 12, 11)); }
    void cleanup() { Clock::reset(); }

    // A landlord who works without logins is billed and warned all the same.
    void userControlOffSkipsOnlyTheLogin()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            unitWithRent(db, QStringLiteral("2026-10-01"), QStringLiteral("2026-01-01"));
            db.exec(
                QStringLiteral("insert into reminders (remid, title, description, tdate, reminder) "
                               "values (1, 'Today', 'Call the plumber', '2026-12-11', 1)"));
        });
        TMain& main = f.start();
        QVERIFY(f.dialogs.seen.isEmpty()); // no login
        // Due 2026-10-01, monthly, with today 2026-12-11: October, November and December are
        // posted, giving 3.
        QCOMPARE(charges(main), 3);
        // Two checks drive these warnings. The October and November charges are past due, so
        // charges are late. The lease ended 2026-01-01, before today, so it has expired.
        QCOMPARE(f.messages.texts(), (QStringList{LateWarning, ExpiredWarning}));
        // The one reminder is dated today with its flag set, so one prompt opens even without a
        // login.
        QCOMPARE(main.findChildren<TPromptForm*>().size(), 1);
    }

    // The subsystems' steps run by stage, those of one stage in the order added; a step that
    // fails leaves out every step after it, the ledger's posting and the reminders included.
    void startupStepsRunByStageUntilOneFails()
    {
        // The same scenario runs twice: once with every step succeeding, and once with the second
        // pre-books step failing.
        for (const bool fails : {false, true}) {
            ShellFixture f(false);
            f.prepare([](Database& db) {
                unitWithRent(db, QStringLiteral("2026-10-01"), QStringLiteral("2030-01-01"));
                db.exec(QStringLiteral(
                    "insert into reminders (remid, title, description, tdate, reminder) "
                    "values (1, 'Today', 'Call the plumber', '2026-12-11', 1)"));
            });
            TMain& main = f.makeMain();
            QStringList ran;
            auto step = [&](const QString& name, bool result) {
                return [&ran, &main, name, result] {
                    // Each step records its name with the charge count at that moment, which shows
                    // where the ledger's posting falls among the steps.
                    ran << name + QLatin1Char('/') + QString::number(charges(main));
                    return result;
                };
            };
            // This step is added first but staged after the notices, so it runs last: the stage
            // outranks the order of adding.
            main.addStartupStep(TMain::NoticesStage + 1, step(QStringLiteral("last"), true));
            main.addStartupStep(TMain::BooksStage - 1, step(QStringLiteral("first"), true));
            main.addStartupStep(TMain::BooksStage - 1, step(QStringLiteral("second"), !fails));
            // firstShowing returns true in both rounds. A failing step stops the sequence without
            // making this call fail.
            QVERIFY(main.firstShowing());
            if (fails) {
                QCOMPARE(ran, (QStringList{QStringLiteral("first/0"), QStringLiteral("second/0")}));
                // The books stage comes after the failed step, so nothing is posted.
                QCOMPARE(charges(main), 0);
                QVERIFY(main.findChildren<TPromptForm*>().isEmpty());
            } else {
                // Posted between "second" and "last".
                QCOMPARE(ran, (QStringList{QStringLiteral("first/0"), QStringLiteral("second/0"),
                                           QStringLiteral("last/3")}));
                // The reminder prompt appears only when the start-up reaches the notices stage.
                QCOMPARE(main.findChildren<TPromptForm*>().size(), 1);
            }
        }
    }

    void userControlOnPostsThenWarnsInOrder()
    {
        ShellFixture f;
        // Due 1 October: October, November and December are posted; the first two are late by
        // the time the warning looks.
        f.prepare([](Database& db) {
            // Take NEXTDATE 2026-10-11 with today 2026-12-11. The charges for 11 October, 11
            // November and 11 December are posted. The lease ended 2026-12-10, the day before
            // today, so it has expired.
            unitWithRent(db, QStringLiteral("2026-10-11"), QStringLiteral("2026-12-10"));
        });
        // The login answer is queued before start, because the login dialog opens during the
        // start-up.
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        TMain& main = f.start();
        QCOMPARE(charges(main), 3);
        QCOMPARE(f.messages.texts(), (QStringList{LateWarning, ExpiredWarning}));
        QCOMPARE(f.messages.shown.at(0).icon, Message::Warning);
        QCOMPARE(f.messages.shown.at(0).caption, QStringLiteral("Marbleway"));
        // The shared tables see what was posted.
        Dataset* units = f.state.tables().Apartments;
        units->releaseLink();
        QVERIFY(units->locate(QStringLiteral("APID"), 1));
        QCOMPARE(f.state.tables().Recurs->rowCount(), 1);
        // After the 11 December charge, NEXTDATE moves on one month to 2027-01-11, and the shared
        // Recurs table reflects it.
        QCOMPARE(f.state.tables().Recurs->asDate(QStringLiteral("NEXTDATE")), QDate(2027, 1, 11));
        units->restoreLink();
    }

    void dueTodayIsNotLateAndEndingTodayIsNotExpired()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            unitWithRent(db, QStringLiteral("2026-12-11"), QStringLiteral("2026-12-11"));
        });
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        TMain& main = f.start();
        // A charge due today is posted, giving one charge, but it does not count as late. A lease
        // ending today does not count as expired, so no message appears at all.
        QCOMPARE(charges(main), 1);
        QVERIFY(f.messages.shown.isEmpty());
    }

    void onlyTheUnitsCurrentAgreementCountsAsExpired()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            // The unit points at agreement 2, which ends in 2030. Agreement 1 ended in 2020, but
            // it is not the unit's current agreement, so no expiry warning is expected.
            db.exec(QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid) values "
                                   "(1, 1, '1A', 1, 2)"));
            db.exec(QStringLiteral("insert into agreements (rid, apid, tid, leaseend) values (1, "
                                   "1, 1, '2020-01-01')"));
            db.exec(QStringLiteral("insert into agreements (rid, apid, tid, leaseend) values (2, "
                                   "1, 1, '2030-01-01')"));
        });
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        f.start();
        QVERIFY(f.messages.shown.isEmpty());
    }

    void dueRemindersPopUp()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            // Only rows 1, 4 and 6 should pop up. Row 2 is dated tomorrow, row 3 has its flag at
            // 0, and row 5 has a null flag. A null date with the flag set (row 4) still shows, and
            // so does a past date (row 6).
            const char* rows[] = {"(1, 'Today', 'Call the plumber', '2026-12-11', 1)",
                                  "(2, 'Tomorrow', 'x', '2026-12-12', 1)",
                                  "(3, 'Not shown', 'x', '2026-01-01', 0)",
                                  "(4, 'Undated', 'Check the boiler', null, 1)",
                                  "(5, 'Unset', 'x', '2026-01-01', null)",
                                  "(6, 'Last week', 'Renew insurance', '2026-12-04', 1)"};
            for (const char* r : rows)
                db.exec(QStringLiteral("insert into reminders (remid, title, description, tdate, "
                                       "reminder) values ") +
                        QLatin1String(r));
        });
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        TMain& main = f.start();
        QStringList titles;
        for (TPromptForm* p : main.findChildren<TPromptForm*>()) {
            QVERIFY(p->isVisible());
            // The prompts are modeless, so several can stay open beside the main window at once.
            QVERIFY(!p->isModal());
            titles << p->windowTitle();
        }
        // Sorted so the check does not depend on the order findChildren returns.
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("Last week"), QStringLiteral("Today"),
                                      QStringLiteral("Undated")}));
    }

    void postingErrorIsShownAndTheWindowStaysUsable()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            unitWithRent(db, QStringLiteral("2026-10-11"), QStringLiteral("2030-01-01"));
        });
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        f.makeMain();
        // The hook throws DbError only on the statement that advances NEXTDATE, so the failure
        // comes partway through a row's work, after its charges were inserted.
        f.state.db.beforeExec = [](const QString& sql) {
            if (sql.startsWith(QLatin1String("update recur set nextdate")))
                throw DbError(QStringLiteral("lock conflict on no wait transaction"), sql);
        };
        // The posting error is reported, yet firstShowing still returns true and the window stays.
        QVERIFY(f.main->firstShowing());
        // Cleared so the checks that follow run their queries normally.
        f.state.db.beforeExec = nullptr;
        QCOMPARE(charges(*f.main), 0); // the row's work was rolled back whole
        QCOMPARE(f.messages.texts().value(0),
                 QStringLiteral("lock conflict on no wait transaction"));
        QCOMPARE(f.messages.shown.size(), 1); // the start-up ended there
    }

    // A file that is missing, damaged or open in another program ends the start-up, saying
    // why after the connection error.
    void databaseThatCannotBeOpenedEndsTheProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // The reason column is a substring expected in the second message. The in-use case takes
        // the text from Database::InUse.
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("damaged") << "damaged"
                                 << "The database file is damaged: ";
        QTest::newRow("in use") << "in use" << Database::InUse;
    }
    void databaseThatCannotBeOpenedEndsTheProgram()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        ShellFixture f;
        std::unique_ptr<FileHolder> other;
        if (file == QLatin1String("missing")) {
            QFile::remove(f.databasePath());
        } else if (file == QLatin1String("damaged")) {
            writeTruncatedTemplate(f.databasePath());
        } else {
            // Another holder keeps the database file open. QVERIFY2 reports the holder's own error
            // if it could not take the file.
            other = std::make_unique<FileHolder>(f.databasePath());
            QVERIFY2(other->isHolding(), qPrintable(other->error()));
        }
        f.makeMain();
        // A database that cannot be opened makes firstShowing return false.
        QVERIFY(!f.main->firstShowing());
        // Exactly two messages appear: the generic connection error, then the reason.
        QCOMPARE(f.messages.shown.size(), 2);
        QCOMPARE(f.messages.texts().at(0), QStringLiteral("Error Connecting to database 1"));
        // Compared literally, including the double space.
        QCOMPARE(f.messages.shown.at(0).caption, QStringLiteral("Marbleway Keystead  2008"));
        QCOMPARE(f.messages.shown.at(0).icon, Message::NoIcon);
        QVERIFY2(f.messages.texts().at(1).contains(reason), qPrintable(f.messages.texts().at(1)));
    }

    void missingTableOrColumnEndsTheProgram_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("named");
        // The message names the missing objects in upper case. For a dropped column, both the
        // table and the column are named.
        QTest::newRow("table") << "drop table todo" << QStringList{"TODO"};
        QTest::newRow("column") << "alter table charges drop memo"
                                << QStringList{"CHARGES", "MEMO"};
    }
    void missingTableOrColumnEndsTheProgram()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, named);
        ShellFixture f;
        // The statement runs on the fixture database before the main window exists.
        f.prepare([&](Database& db) { db.exec(statement); });
        f.makeMain();
        QVERIFY(!f.main->firstShowing());
        QCOMPARE(f.messages.texts().value(0),
                 QStringLiteral("Error accessing database. Program will quit now!"));
        QCOMPARE(f.messages.shown.value(0).icon, Message::Warning);
        for (const QString& word : named)
            QVERIFY2(f.messages.texts().value(1).contains(word),
                     qPrintable(f.messages.texts().value(1)));
    }

    // Under the splash window, which stays on top, the login could not be seen: it closes
    // before the login shows, and the login is the active window on top with the keyboard.
    void theLoginIsTheVisibleActiveWindow()
    {
        ShellFixture f;
        QStringList windows;
        bool active = false;
        QString caret;
        // The handler runs while the login dialog is up, so it captures the screen as the user
        // would see it.
        f.dialogs.then([&](QDialog* d) {
            // Only TFormPass is expected here, which proves the splash closed before the login
            // showed.
            windows = otherWindows(f.main.get());
            // Activation comes from the window system, after the dialog shows.
            QTRY_VERIFY(QApplication::activeWindow() == d);
            active = QApplication::activeModalWidget() == d;
            caret =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // After the checks, the handler logs in as ADMIN, which closes the dialog and lets the
            // start-up continue.
            loginAs(QStringLiteral("ADMIN"))(d);
        });
        QVERIFY(launch(f));
        QVERIFY(f.dialogs.done());
        QCOMPARE(windows, QStringList{QStringLiteral("TFormPass")});
        QVERIFY(active);
        QCOMPARE(caret, QStringLiteral("passwordEdit"));
        // ADMIN's WID in the fixture database is 1.
        QCOMPARE(f.state.CurrentUserWID, 1);
    }

    // The start-up's warnings, in the program's own message boxes, come up on screen.
    void startupWarningsComeUpVisible()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            unitWithRent(db, QStringLiteral("2026-10-11"), QStringLiteral("2026-12-10"));
        });
        MessageBoxSink boxes;
        // Real message boxes replace the fixture's recorder, so the warnings appear as actual
        // windows.
        Messages::install(&boxes);
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        QStringList seen;
        QTimer watcher;
        // Looks at each box while it waits for an answer, then answers it.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks with no visible message box as the active modal widget are ignored.
            if (!box || !box->isVisible())
                return;
            seen << box->text() + QStringLiteral(" | ") + otherWindows(f.main.get()).join(',');
            // Clicking Ok ends the box's own loop, so the start-up moves on to the next warning.
            box->button(QMessageBox::Ok)->click();
        });
        watcher.start(0);
        const bool ended = launch(f);
        watcher.stop();
        // The recorder is restored before QVERIFY can return, because the local boxes sink is
        // destroyed when the function returns.
        Messages::install(&f.messages);
        QVERIFY(ended);
        // Each box alone beside the main window, nothing over it.
        QCOMPARE(seen,
                 (QStringList{LateWarning + " | messageBox", ExpiredWarning + " | messageBox"}));
    }

    void logOffAsAnotherUserChangesRightsAndPostsNothing()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            // The clerk has an empty password and a null modusers, so after logging in as clerk
            // the users command is refused.
            db.exec(QStringLiteral("insert into users (wid, id, firstname, npassword, modusers) "
                                   "values (2, 'clerk', 'C', '', null)"));
        });
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        TMain& main = f.start();
        QVERIFY(f.state.CheckRight(QStringLiteral("MODUSERS")));
        // A charge falls due while the program runs; logging off must not post it.
        f.state.db.exec(QStringLiteral(
            "insert into recur (recid, apid, tid, type, amount, freq, startdate, enddate, "
            "nextdate, completed) values (9, 1, 1, 'Rent', 5, 3, '2026-01-01', '2099-01-01', "
            "'2026-01-01', 0)"));
        // Answers the "Logging off!" message.
        f.messages.answers.enqueue(Message::Ok);
        // Queued for the login dialog that logging off opens.
        f.dialogs.then(loginAs(QStringLiteral("clerk")));
        main.command(QStringLiteral("logOff"))->trigger();
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Logging off!"));
        QCOMPARE(f.messages.shown.last().icon, Message::Information);
        QCOMPARE(f.state.CurrentUserWID, 2);
        // The new recur row has been due since 2026-01-01, yet logging off posted nothing.
        QCOMPARE(charges(main), 0);
        f.messages.clear();
        main.command(QStringLiteral("users"))->trigger();
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("You do not have rights to access users!")});
        QCOMPARE(f.messages.shown.at(0).icon, Message::Information);
    }

    void fewerThanElevenSetupRowsRepeatTheLast()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            // Only setup rows 1 to 3 remain, each with str "Row n" and "int" 7.
            db.exec(QStringLiteral("delete from setup where setuporder > 3"));
            db.exec(QStringLiteral("update setup set str = 'Row ' || setuporder, \"int\" = 7"));
        });
        f.start();
        QCOMPARE(f.state.ChargeAheadDays, 7);
        QCOMPARE(f.state.OwnerInfo.value(0), QStringLiteral("Row 1"));
        QCOMPARE(f.state.OwnerInfo.value(2), QStringLiteral("Row 3"));
        // OwnerInfo is read up to index 10, eleven entries. Indexes past the last row repeat row
        // 3's text.
        QCOMPARE(f.state.OwnerInfo.value(10), QStringLiteral("Row 3"));
    }
};

// QTEST_MAIN builds a QApplication, which the widget tests need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
