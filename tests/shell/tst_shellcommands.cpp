/*
 * Drives the main window's commands — options, backup, restore, help and about — through
 * ShellFixture, which queues dialog callbacks, file names and message answers before each command
 * is triggered. Each queued callback runs when the command opens its dialog, and f.messages
 * records every message shown, so a test checks both what was asked and what the database holds
 * afterwards. Progress windows are watched from outside by ProgressWatch, because backup and
 * restore finish inside the same trigger call. The clock is fixed for every test, so dates shown
 * in questions can be compared.
 */
#include "data/Cipher.h"
#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/DateText.h"
#include "shell/Backup.h"
#include "shell/SharedTables.h"
#include "shell/Version.h"
#include "shell/ui/TFormOptions.h"
#include "shell/ui/TFormProgress.h"
#include "shell/ui/THelpForm.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Runs STEP on every progress window as it shows (the backup and restore run on in the
// same call, so the test watches from here).
class ProgressWatch : public QObject
{
public:
    // Called after each progress report with the reporting window; may be empty.
    std::function<void(TFormProgress*)> step;
    // Every reported percent across all watched windows, in order.
    QList<int> percents;
    // Title of each progress window seen, in the order they first showed.
    QStringList captions;
    // Installed on the whole application, because the progress windows are created inside the
    // command call and cannot be reached beforehand.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<TFormProgress*>(object);
        // Only the first Show of each title connects, so a window shown twice is not counted
        // twice; a second window with the same title is not watched at all.
        if (window && event->type() == QEvent::Show && !captions.contains(window->windowTitle())) {
            captions << window->windowTitle();
            // The window is the connection's context, so the connection ends when the window is
            // destroyed. Each percent is appended before step runs, so step sees a count that
            // includes the current report.
            connect(window, &TFormProgress::reported, window, [this, window](int percent) {
                percents << percent;
                if (step)
                    step(window);
            });
        }
        // Returns false so the Show event still reaches the window.
        return false;
    }
};

int owners(Database& db)
{
    // Counts rows through SQL, independent of any dataset's cached rows.
    return db.scalar(QStringLiteral("select count(*) from owners")).toInt();
}

void addOwner(Database& db, int oid)
{
    // The owner's name repeats the id, so 3 gives 'Owner 3'.
    db.exec(QStringLiteral("insert into owners (oid, name) values (%1, 'Owner %1')").arg(oid));
}

// A user with the given rights only; password "pw".
void addUser(Database& db, const QString& id, bool options)
{
    // The wid is fixed at 7, so one such user per database. The stored password is Encipher of
    // "pw". progoptions follows the flag, and owners is 0, so the user lacks the owners right.
    db.exec(QStringLiteral("insert into users (wid, id, firstname, npassword, progoptions, owners) "
                           "values (7, '%1', 'Sam', '%2', %3, 0)")
                .arg(id, Encipher(QStringLiteral("pw")))
                .arg(options ? 1 : 0));
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a hidden leftover beside the backup would fail the
    // comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Every link and picture a page of the guide holds, as written.
void linksOf(const QTextDocument& page, QStringList* links, QStringList* pictures)
{
    // Walks every block and every fragment in it, since one paragraph can hold several links or
    // pictures.
    for (QTextBlock b = page.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Pictures are recorded by their image name; anchors only when their href is
            // non-empty.
            if (format.isImageFormat())
                *pictures << format.toImageFormat().name();
            else if (format.isAnchor() && !format.anchorHref().isEmpty())
                *links << format.anchorHref();
        }
    }
}

} // namespace

class TestShellCommands : public QObject
{
    Q_OBJECT
private slots:
    // Every test sees the same fixed day; cleanup restores the real clock.
    void init() { Clock::setFixed(QDate(2026, 12, 11)); }
    void cleanup() { Clock::reset(); }

    // Cancel keeps everything; OK stores the owner information and the e-mail page.
    void optionsCancelKeepsAndOkStores()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        f.state.OwnerInfo[0] = QStringLiteral("Old Company");
        int shownTab = -1;
        QString shownTitle;
        // Runs when the command opens its dialog; the dialog ends through the cancel button.
        f.dialogs.then([&](QDialog* d) {
            auto* tabs = child<QTabWidget>(d, "optionsTabs");
            shownTab = tabs->currentIndex();
            shownTitle = tabs->tabText(shownTab);
            type(d, "companyNameEdit", QStringLiteral("New Company"));
            type(d, "fromNameEdit", QStringLiteral("Rent Office"));
            child<QCheckBox>(d, "printReceiptsCheck")->setChecked(false);
            click(d, "cancelButton");
        });
        main.command("options")->trigger();
        // The dialog is expected to open on its e-mail page, tab 2.
        QCOMPARE(shownTab, 2);
        QCOMPARE(shownTitle, QStringLiteral("&Setup Email"));
        QCOMPARE(f.state.OwnerInfo.at(0), QStringLiteral("Old Company"));
        QVERIFY(f.state.settings.printrec);
        // Cancel must leave the stored sender name empty as well as the in-memory values.
        QCOMPARE(f.state.db.scalar("select fromname from misc").toString(), QString());

        // A sender's address that is no address keeps the dialog open, on its page.
        bool keptOpen = false;
        f.dialogs.then([&](QDialog* d) {
            QCOMPARE(child<QLineEdit>(d, "companyNameEdit")->text(), QStringLiteral("Old Company"));
            type(d, "companyNameEdit", QStringLiteral("New Company"));
            type(d, "lastNameEdit", QStringLiteral("Öztürk"));
            type(d, "fromNameEdit", QStringLiteral("Rent Office"));
            type(d, "fromAddressEdit", QStringLiteral("office at example"));
            // Another tab is chosen first, to show that the failed OK switches back to the e-mail
            // page.
            child<QTabWidget>(d, "optionsTabs")->setCurrentIndex(0);
            click(d, "okButton");
            // Recorded before the second OK, while the dialog should still be open and unaccepted.
            keptOpen = d->result() != QDialog::Accepted &&
                       child<QTabWidget>(d, "optionsTabs")->currentIndex() == 2;
            type(d, "fromAddressEdit", QStringLiteral("office@example.com"));
            click(d, "okButton");
        });
        main.command("options")->trigger();
        QVERIFY(keptOpen);
        // The message quotes the rejected address.
        QVERIFY(f.messages.texts().value(0).contains(QStringLiteral("office at example")));
        QCOMPARE(f.state.OwnerInfo.at(0), QStringLiteral("New Company"));
        // OwnerInfo index 10 is stored as the setup row with setuporder 11, one past the index.
        QCOMPARE(f.state.OwnerInfo.at(10), QStringLiteral("Öztürk"));
        QCOMPARE(f.state.tables().Misc->asText(QStringLiteral("FROMADDRESS")),
                 QStringLiteral("office@example.com"));
        QCOMPARE(f.state.db.scalar("select str from setup where setuporder = 11").toString(),
                 QStringLiteral("Öztürk"));
    }

    // Cleared, user control stops the rights checks at once, and the next start asks nobody
    // to log in.
    void userControlClearedNowAndAtTheNextStart()
    {
        // This fixture asks for a login at start, answered by the queued login as sam.
        ShellFixture f;
        f.prepare([](Database& db) { addUser(db, QStringLiteral("sam"), true); });
        f.dialogs.then(loginAs(QStringLiteral("sam"), QStringLiteral("pw")));
        TMain& main = f.start();
        // sam has the options right but not the owners right, so the first attempt is refused.
        main.command("owners")->trigger();
        QCOMPARE(f.messages.texts(), QStringList{TMain::NoRights});
        f.dialogs.then([](QDialog* d) {
            child<QCheckBox>(d, "userControlCheck")->setChecked(false);
            click(d, "okButton");
        });
        main.command("options")->trigger();
        main.command("owners")->trigger();
        // Still one message: with user control cleared, the second owners command is not refused.
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(main.openChildWindow(QStringLiteral("owners")));

        main.close();
        // Restarting builds a new main window on the same state.
        f.makeMain();
        QVERIFY(f.main->firstShowing()); // a login dialog would be an unscripted one
        // The two dialogs seen are the first login and the options dialog; a login at restart
        // would have been a third.
        QVERIFY(f.dialogs.seen.size() == 2);
    }

    // Switched on with nobody logged in, user control asks for a login there and then.
    void userControlSwitchedOnAsksForALogin()
    {
        ShellFixture f(false);
        // This sam lacks the options right, which the final command relies on.
        f.prepare([](Database& db) { addUser(db, QStringLiteral("sam"), false); });
        TMain& main = f.start();
        f.dialogs.then([](QDialog* d) {
            child<QCheckBox>(d, "userControlCheck")->setChecked(true);
            click(d, "okButton");
        });
        // Queued second, so it answers the login that follows the options dialog.
        f.dialogs.then(loginAs(QStringLiteral("sam"), QStringLiteral("pw")));
        main.command("options")->trigger();
        QVERIFY(f.dialogs.done());
        // 7 is the wid that addUser gives.
        QCOMPARE(f.state.CurrentUserWID, 7);
        main.command("options")->trigger(); // sam has not the right
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("You do not have rights to access options!")});
    }

    void optionsAndRestoreNeedTheOptionsRight()
    {
        ShellFixture f;
        f.prepare([](Database& db) { addUser(db, QStringLiteral("sam"), false); });
        f.dialogs.then(loginAs(QStringLiteral("sam"), QStringLiteral("pw")));
        TMain& main = f.start();
        main.command("options")->trigger();
        // Had the rights check passed, a file dialog would open with no name queued.
        main.command("restore")->trigger(); // no file dialog: none was queued
        QCOMPARE(f.messages.texts(),
                 (QStringList{QStringLiteral("You do not have rights to access options!"),
                              QStringLiteral("You do not have rights to restore a backup!")}));
        // Refusals are expected with the information icon.
        QCOMPARE(f.messages.shown.value(0).icon, Message::Information);
    }

    void backupShowsProgressAndEndsAtAHundred()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("monday.bck"));
        // The next file dialog returns this path without showing.
        Dialogs::queueFileName(target);
        ProgressWatch watch;
        bool startedAtZero = false;
        QString lastNumber;
        bool visibleAtTheEnd = true;
        watch.step = [&](TFormProgress* w) {
            // A count of 1 means this is the first report.
            if (watch.percents.size() == 1)
                startedAtZero = w->percent() == 0 && w->numberText() == QStringLiteral("0");
            lastNumber = w->numberText();
            // Read on each report, so the last value is the window's visibility after the 100
            // report.
            visibleAtTheEnd = w->isVisible();
        };
        main.command("backup")->trigger();
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(watch.captions, QStringList{QStringLiteral("Backing up")});
        QVERIFY(startedAtZero);
        QCOMPARE(watch.percents.last(), 100);
        QCOMPARE(lastNumber, QStringLiteral("100"));
        QVERIFY(!visibleAtTheEnd); // it closes by itself at 100
        // Only the backup file is left in the folder, no temporary files.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("monday.bck")});
    }

    void cancelledBackupLeavesNoFile()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QTemporaryDir out;
        Dialogs::queueFileName(out.filePath(QStringLiteral("monday.bck")));
        ProgressWatch watch;
        watch.step = [&](TFormProgress* w) {
            // Cancels at the second report, so exactly two reports are expected if the backup
            // stops there.
            if (watch.percents.size() == 2)
                click(w, "cancelButton");
        };
        main.command("backup")->trigger();
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(watch.percents.size(), 2);
        QCOMPARE(filesIn(out.path()), QStringList());
        // The database is out of its frozen state and takes changes as before.
        QCOMPARE(f.state.db.scalar("select mon$backup_state from mon$database").toInt(), 0);
        addOwner(f.state.db, 1);
    }

    void failedBackupShowsItsReason()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QTemporaryDir out;
        // The folder does not exist, so writing the backup must fail.
        const QString target = out.filePath(QStringLiteral("no such folder/monday.bck"));
        Dialogs::queueFileName(target);
        main.command("backup")->trigger();
        QCOMPARE(f.messages.shown.size(), 1);
        const Message m = f.messages.shown.first();
        QCOMPARE(m.caption, QString());
        QCOMPARE(m.icon, Message::NoIcon);
        // The failure text must name the target path.
        QVERIFY2(m.text.contains(target), qPrintable(m.text));
    }

    // A damaged backup is refused before anything is asked or changed.
    void damagedBackupIsRefused()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("monday.bck"));
        // Made from the current data, before any owner exists.
        QVERIFY(Backup(f.state.db).run(archive).ok());
        {
            // A run of bytes, not one: the compressed stream has bytes whose change leaves
            // the unpacked files the same (their checksums then agree, and such a backup
            // restores whole), and where the middle falls differs from run to run.
            QFile file(archive);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Reads the 256 bytes at the middle, then writes them back in place.
            file.seek(file.size() / 2);
            QByteArray bytes = file.read(256);
            for (char& byte : bytes)
                byte = char(byte ^ 0x5a);
            // The read moved the file position, so it seeks back to the middle before writing.
            file.seek(file.size() / 2);
            file.write(bytes);
        }
        // One owner added after the backup, so a restore would change the count.
        addOwner(f.state.db, 1);
        // An owners window is open; a refused restore must leave it open.
        main.command("owners")->trigger();
        Dialogs::queueFileName(archive);
        main.command("restore")->trigger(); // a question would fail the test
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().icon, Message::Warning);
        QVERIFY2(f.messages.texts().first().contains(QStringLiteral("Nothing was changed")),
                 qPrintable(f.messages.texts().first()));
        // The data is untouched: still the owner added after the backup.
        QCOMPARE(owners(f.state.db), 1);
        QVERIFY(main.openChildWindow(QStringLiteral("owners")));
    }

    // The question names the backup's date; No changes nothing, Yes closes the child windows,
    // puts the backup's data in place, reads the shared tables again and asks for a login.
    void restoreAsksThenReplacesTheData()
    {
        ShellFixture f;
        // The login asked for at start.
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        TMain& main = f.start();
        addOwner(f.state.db, 1);
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("monday.bck"));
        // The backup holds one owner.
        QVERIFY(Backup(f.state.db).run(archive).ok());
        addOwner(f.state.db, 2);
        // Refreshed so the dataset shows both owners before the restore.
        f.state.tables().Owners->refresh();
        main.command("owners")->trigger();

        Dialogs::queueFileName(archive);
        // The restore question is answered No first.
        f.messages.answers.enqueue(Message::No);
        main.command("restore")->trigger();
        QCOMPARE(owners(f.state.db), 2);
        QVERIFY(main.openChildWindow(QStringLiteral("owners")));
        const QString question = f.messages.texts().value(0);
        // The question shows the backup's date, which is the fixed day set in init.
        QVERIFY2(question.contains(DateText::show(QDate(2026, 12, 11))), qPrintable(question));

        f.messages.clear();
        Dialogs::queueFileName(archive);
        f.messages.answers.enqueue(Message::Yes);
        // Queued for the login the restore asks for afterwards.
        f.dialogs.then(loginAs(QStringLiteral("ADMIN")));
        ProgressWatch watch;
        main.command("restore")->trigger();
        // The backup is checked in its own progress window before the restore runs.
        QCOMPARE(watch.captions,
                 (QStringList{QStringLiteral("Checking the backup"), QStringLiteral("Restoring")}));
        // The question and the completion message.
        QCOMPARE(f.messages.shown.size(), 2);
        QVERIFY2(f.messages.texts().at(1).startsWith(QStringLiteral("The backup taken on")),
                 qPrintable(f.messages.texts().at(1)));
        QVERIFY(f.dialogs.done()); // logged in again
        // Every child window is closed by the restore.
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(owners(f.state.db), 1);
        // The shared tables are read again, so the dataset also shows the restored single owner.
        QCOMPARE(f.state.tables().Owners->rowCount(), 1);
        QVERIFY(f.state.CurrentUserWID > 0);
    }

    // The help window opens at the guide's contents; every page of the guide is reached from
    // there, and every link and picture on it is there.
    void helpOpensAtTheContentsAndTheGuideIsWhole()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        main.command("help")->trigger();
        auto* help = main.findChild<THelpForm*>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->browser()->source(), THelpForm::contents());
        QVERIFY(help->browser()->document()->toPlainText().contains(QStringLiteral("Contents")));

        // Breadth-first over guide pages, starting at the contents.
        QStringList toVisit{THelpForm::contents().toString()};
        QStringList visited;
        while (!toVisit.isEmpty()) {
            const QUrl page(toVisit.takeFirst());
            visited << page.toString();
            // A qrc URL's path, prefixed with ':', is the resource file to read.
            QFile file(QLatin1Char(':') + page.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page.toString()));
            QTextDocument document;
            // Pages are Markdown; the parsed document gives the links and pictures.
            document.setMarkdown(QString::fromUtf8(file.readAll()));
            QVERIFY2(!document.isEmpty(), qPrintable(page.toString()));
            QStringList links, pictures;
            linksOf(document, &links, &pictures);
            for (const QString& picture : pictures) {
                // Paths are resolved against the current page, so relative names work.
                const QUrl url = page.resolved(QUrl(picture));
                QVERIFY2(!QImage(QLatin1Char(':') + url.path()).isNull(),
                         qPrintable(page.toString() + QStringLiteral(": ") + picture));
            }
            for (const QString& link : links) {
                const QUrl url = page.resolved(QUrl(link));
                // Links to anything outside the resources are not followed.
                if (url.scheme() != QLatin1String("qrc"))
                    continue;
                // The fragment is removed, so links to different anchors in one page count as one
                // page.
                const QUrl target = url.adjusted(QUrl::RemoveFragment);
                QVERIFY2(QFile::exists(QLatin1Char(':') + target.path()),
                         qPrintable(page.toString() + QStringLiteral(": ") + link));
                // A page is queued only once, whether already visited or still waiting.
                if (!visited.contains(target.toString()) && !toVisit.contains(target.toString()))
                    toVisit << target.toString();
            }
        }
        const QStringList pages = QDir(QStringLiteral(":/docs/guide")).entryList();
        // Equal counts mean every entry in the guide folder was reached, given every visited page
        // is one of them.
        QCOMPARE(visited.size(), pages.size());

        // F1 brings the same window back at the contents.
        help->browser()->setSource(QUrl(visited.last()));
        help->close();
        main.command("help")->trigger();
        // The help command reuses the closed window instead of making a second one.
        QCOMPARE(main.findChildren<THelpForm*>().size(), 1);
        QCOMPARE(help->browser()->source(), THelpForm::contents());
    }

    void aboutBoxShowsTheVersion()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QStringList texts;
        QString caption;
        f.dialogs.then([&](QDialog* d) {
            caption = d->windowTitle();
            // Every label's text is collected, so each expected line is checked by exact text.
            for (QLabel* l : d->findChildren<QLabel*>())
                texts << l->text();
            click(d, "okButton");
        });
        main.command("about")->trigger();
        // The caption and labels are compared with the expected program title and the version from
        // programVersion().
        QCOMPARE(caption, QStringLiteral("About Marbleway Keystead"));
        QVERIFY(texts.contains(QStringLiteral("Keystead 2008")));
        // The label text keeps its trailing blank.
        QVERIFY(texts.contains(QStringLiteral("Marbleway ")));
        QVERIFY(texts.contains(QStringLiteral("Version ") + programVersion()));
    }
};

// Runs with a full GUI application, since the main window and dialogs are real widgets.
QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
