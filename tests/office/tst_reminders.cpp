/*
 * Tests the reminder features through the shell: the reminders due at start-up, which show as
 * pop-up windows, and the reminders list window with its search, new, edit and delete. Each test
 * seeds the reminders table with addReminders through ShellFixture::prepare, then starts the main
 * window. Dialogs are driven by handlers queued with f.dialogs.then, which receive the dialogs in
 * the order they are shown. QVERIFY(f.dialogs.done()) checks that the queue was worked through.
 * The clock is fixed to Today around every test, so "due" and "today" give the same answer on each
 * run.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "office/ui/ReminderPopups.h"
#include "office/ui/TRemForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TPromptForm.h"
#include "support/Gui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Against this date the seeded rows split as follows: Rent due is dated today and ticked, so it is
// due. Call O'Brien has no date and is ticked, so it is due. CURRENT is past but not ticked,
// Plumber is dated tomorrow, and Insurance has a null tick, so those three are not due.
const QDate Today(2024, 3, 15);

// Each row covers one case of the due rule. The generator is set to 100, so the first reminder the
// window adds gets remid 101, as newEditAndDelete expects.
void addReminders(Database& db)
{
    // The doubled quote is SQL's escape, so the stored title is Call O'Brien with one quote.
    for (const char* sql : {
             "insert into reminders (remid, title, description, tdate, reminder) values "
             "(1, 'Rent due', 'Collect the rents', '2024-03-15', 1)",
             "insert into reminders (remid, title, description, tdate, reminder) values "
             "(2, 'CURRENT', 'Read the meters', '2024-03-01', 0)",
             "insert into reminders (remid, title, description, tdate, reminder) values "
             "(3, 'Call O''Brien', 'About the roof', null, 1)",
             "insert into reminders (remid, title, description, tdate, reminder) values "
             "(4, 'Plumber', 'Tomorrow', '2024-03-16', 1)",
             "insert into reminders (remid, title, description, tdate, reminder) values "
             "(5, 'Insurance', 'Unticked', '2024-03-10', null)",
             "set generator gen_reminders_id to 100",
         })
        db.exec(QLatin1String(sql));
}

// Reads column 0 of the grid's model row by row, in the order shown; the tests treat that column
// as the title.
QStringList titles(TRemForm* w)
{
    QStringList texts;
    QAbstractItemModel* m = w->list()->grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, 0).data().toString();
    return texts;
}

// Opens the reminders window; STEP works in it and closes it.
void openReminders(ShellFixture& f, const std::function<void(TRemForm*)>& step)
{
    // The handler is queued before the command fires, so it is waiting when the window opens.
    // Clicking closeButton after STEP lets the next call open the window again.
    f.dialogs.then([step](QDialog* d) {
        auto* w = qobject_cast<TRemForm*>(d);
        QVERIFY(w);
        step(w);
        click(d, "closeButton");
    });
    f.main->command(QStringLiteral("reminders"))->trigger();
    QVERIFY(f.dialogs.done());
}

// Only visible popups count, so a reminder closed with Escape drops out. The tests index the
// result as if it were in the order the popups appeared.
QList<TPromptForm*> prompts(TMain& main)
{
    QList<TPromptForm*> shown;
    for (TPromptForm* p : main.findChildren<TPromptForm*>())
        if (p->isVisible())
            shown << p;
    return shown;
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test; the fixed clock makes Today the current date for everything the shell
    // computes.
    void init() { Clock::setFixed(Today); }
    // Restores the real clock after each test.
    void cleanup() { Clock::reset(); }

    // Due at or before today, or with the date cleared, and ticked: each in its own window
    // over the main window, the first centred, each later one a little lower and to the right
    // and on top, with the keyboard; at every start again.
    void startUpPopsUpTheDueReminders()
    {
        ShellFixture f;
        f.prepare(addReminders);
        // Two starts in a row show that the popups come back on each start, not once per database.
        for (int start = 0; start < 2; ++start) {
            // Drops the previous main window, and with it the popups it owns, before the next
            // start.
            f.main.reset();
            f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
            TMain& main = f.makeMain();
            // A known geometry gives a known centre, which the check below compares against.
            main.setGeometry(100, 80, 1000, 700);
            main.show();
            QVERIFY(main.firstShowing());
            // Lets the popups be shown and activated before they are counted.
            QApplication::processEvents();
            const QList<TPromptForm*> p = prompts(main);
            // Two of the five rows qualify: remid 1 and remid 3.
            QCOMPARE(p.size(), 2);
            QCOMPARE(p[0]->windowTitle(), QStringLiteral("Rent due"));
            QCOMPARE(p[0]->text(), QStringLiteral("Collect the rents"));
            QCOMPARE(p[1]->windowTitle(), QStringLiteral("Call O'Brien"));
            QVERIFY(!p[0]->isModal() && !p[1]->isModal());
            QVERIFY(p[0]->windowFlags().testFlag(Qt::Tool));
            QVERIFY(p[0]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // The cascade: each later popup sits one Step lower and to the right of the one before
            // it.
            QCOMPARE(p[1]->pos(), p[0]->pos() + ReminderPopups::Step);
            QVERIFY(ReminderPopups::Step.x() > 0 && ReminderPopups::Step.y() > 0);
            // Centred; the frame may move it by a few pixels.
            QVERIFY((p[0]->geometry().center() - main.geometry().center()).manhattanLength() <= 6);
            // The popup made last is the one that has the keyboard.
            QCOMPARE(QApplication::activeWindow(), p[1]);
        }
    }

    // Escape closes the reminder that has the keyboard, and the one under it has it next.
    void escapeClosesTheRemindersOneByOne()
    {
        ShellFixture f(false);
        f.prepare(addReminders);
        TMain& main = f.start();
        const QList<TPromptForm*> p = prompts(main);
        QCOMPARE(p.size(), 2);
        // Escape is only sent once the top popup really is active; otherwise it would reach
        // another window.
        QVERIFY(QTest::qWaitForWindowActive(p[1]));
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
        QCoreApplication::processEvents(); // the keyboard is handed on once the window is gone
        // Only the lower popup is still visible.
        QCOMPARE(prompts(main), QList<TPromptForm*>{p[0]});
        QVERIFY(QTest::qWaitForWindowActive(p[0]));
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(prompts(main).isEmpty());
    }

    // Containment in any letter case, a quote only a character; blank criteria change nothing.
    void searchFindsTitlesInAnyCase()
    {
        ShellFixture f(false);
        f.prepare(addReminders);
        f.start();
        openReminders(f, [](TRemForm* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Reminders"));
            // The search field starts on Title.
            QCOMPARE(w->list()->fieldBox()->currentText(), QStringLiteral("Title"));
            QCOMPARE(titles(w).size(), 5);
            w->list()->criteriaEdit()->setText(QStringLiteral("rent"));
            click(w, "searchButton");
            // "rent" matches "Rent due" and, inside "CURRENT", the letters RENT, so the match
            // ignores case and works anywhere in the title.
            QCOMPARE(titles(w), (QStringList{"Rent due", "CURRENT"}));
            w->list()->criteriaEdit()->setText(QStringLiteral("   "));
            click(w, "searchButton");
            // Blank criteria keep the previous result rather than clearing it.
            QCOMPARE(titles(w), (QStringList{"Rent due", "CURRENT"}));
            // The quote must be taken as a plain character and must not break the query.
            w->list()->criteriaEdit()->setText(QStringLiteral("o'brien"));
            click(w, "searchButton");
            QCOMPARE(titles(w), QStringList{"Call O'Brien"});
            // Clear brings back all five rows.
            click(w, "clearButton");
            QCOMPARE(titles(w).size(), 5);
        });
        // The search itself must raise no message.
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The window lives for the run and keeps its search; another window's search meanwhile
    // does not change what it lists.
    void reopenedWindowListsWhatItsCriteriaSay()
    {
        ShellFixture f(false);
        f.prepare(addReminders);
        f.start();
        // Captured so the second opening can be checked for the very same object.
        TRemForm* first = nullptr;
        openReminders(f, [&first](TRemForm* w) {
            first = w;
            w->list()->criteriaEdit()->setText(QStringLiteral("rent"));
            click(w, "searchButton");
        });
        // Sets the shared search state as another window's search would; the reminders window must
        // keep its own criteria.
        f.state.SearchField = QStringLiteral("NAME");
        f.state.SearchText = QStringLiteral("Acme");
        openReminders(f, [first](TRemForm* w) {
            // The same object, so closing the window does not destroy it.
            QCOMPARE(w, first);
            QCOMPARE(w->list()->criteriaEdit()->text(), QStringLiteral("rent"));
            QCOMPARE(titles(w), (QStringList{"Rent due", "CURRENT"}));
        });
    }

    void newEditAndDelete()
    {
        ShellFixture f(false);
        f.prepare(addReminders);
        f.start();
        // 230 characters, more than the description column holds; the stored length is checked
        // below as 200.
        const QString longText(230, QLatin1Char('x'));
        openReminders(f, [&](TRemForm* w) {
            // New: dated today, not ticked; a blank title keeps the dialog open.
            f.dialogs.then([&](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Reminder"));
                QCOMPARE(child<DateField>(d, "reminderDateEdit")->date(), Today);
                QVERIFY(!child<QCheckBox>(d, "popUpBox")->isChecked());
                // With a blank title, OK raises "Title is blank!" and the dialog stays open.
                click(d, "okButton");
                QVERIFY(d->isVisible());
                type(d, "titleEdit", QStringLiteral("Gas safety"));
                // The description takes what its column holds.
                child<QPlainTextEdit>(d, "descriptionEdit")->setPlainText(longText);
                // The date may be left out.
                child<DateField>(d, "reminderDateEdit")->lineEdit()->clear();
                click(d, "okButton");
            });
            click(w, "newButton");
            // The new reminder is listed at once: 5 seeded rows + 1.
            QCOMPARE(titles(w).size(), 6);
            // Edit: the row's date and box; Cancel keeps the row, OK stores the new date.
            w->list()->table().locate(QStringLiteral("REMID"), 1);
            // Two handlers for the two Edit clicks below, used in order: the first cancels and the
            // second confirms.
            f.dialogs.then([](QDialog* d) {
                QCOMPARE(child<DateField>(d, "reminderDateEdit")->date(), Today);
                QVERIFY(child<QCheckBox>(d, "popUpBox")->isChecked());
                type(d, "titleEdit", QStringLiteral("Changed"));
                // Cancel drops the typed title; remid 1 is still "Rent due" in the checks below.
                click(d, "cancelButton");
            });
            f.dialogs.then([](QDialog* d) {
                child<DateField>(d, "reminderDateEdit")->setDate(QDate(2024, 4, 1));
                child<QCheckBox>(d, "popUpBox")->setChecked(false);
                click(d, "okButton");
            });
            click(w, "editButton");
            click(w, "editButton");
            // The queued answer replies Yes to the delete confirmation.
            f.messages.answers << Message::Yes;
            w->list()->table().locate(QStringLiteral("REMID"), 2);
            click(w, "deleteButton");
        });
        // Messages in the order they were raised: the blank-title warning, then the delete
        // question.
        QCOMPARE(f.messages.texts(),
                 (QStringList{"Title is blank!",
                              "Are you sure you want to delete the selected record?"}));
        QCOMPARE(f.messages.shown[0].icon, Message::Warning);
        Database& db = f.state.db;
        QSqlQuery added =
            db.select(QStringLiteral("select remid, title, char_length(description), tdate, "
                                     "reminder from reminders where remid > 5"));
        QVERIFY(added.next());
        // 101 comes from the generator set to 100 in addReminders.
        QCOMPARE(added.value(0).toInt(), 101);
        QCOMPARE(added.value(1).toString(), QStringLiteral("Gas safety"));
        // 230 characters typed, 200 stored.
        QCOMPARE(added.value(2).toInt(), 200);
        // The date field was cleared, so tdate is null.
        QVERIFY(added.value(3).isNull());
        QCOMPARE(added.value(4).toInt(), 0);
        QSqlQuery edited = db.select(
            QStringLiteral("select title, tdate, reminder from reminders where remid = 1"));
        QVERIFY(edited.next());
        QCOMPARE(edited.value(0).toString(), QStringLiteral("Rent due"));
        QCOMPARE(edited.value(1).toDate(), QDate(2024, 4, 1));
        // The box was unticked in the second edit.
        QCOMPARE(edited.value(2).toInt(), 0);
        QVERIFY(
            !db.scalar(QStringLiteral("select remid from reminders where remid = 2")).isValid());
    }
};

// Creates the QApplication and runs every slot of TestReminders.
QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
