/*
 * Checks the main window of the shell: its menus, shortcuts and command bar, how rights gate the
 * users screen, its one-window-per-key child management, window arranging, caption wrapping,
 * message box sizing, and saving the settings on close. ShellFixture(false) runs with user control
 * off, so start() shows no login dialog and returns the TMain at once. Tests that turn user
 * control on queue a login handler first. Layout tests show the window and wait for exposure
 * before measuring geometry.
 */
#include "data/Dataset.h"
#include "shell/SharedTables.h"
#include "shell/ui/CommandBar.h"
#include "shell/ui/Header.h"
#include "shell/ui/Icons.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

// Turns a menu into a list of item texts, with "-" for each separator, so a whole menu can be
// compared as one string list.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Matches the top-level item text exactly, including its '&' mnemonic, and returns nullptr when
// nothing matches.
QMenu* topMenu(TMain& main, const QString& text)
{
    for (QAction* a : main.menuBar()->actions())
        if (a->text() == text)
            return a->menu();
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layoutMenusAndCommandBar()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        QCOMPARE(main.windowTitle(), QStringLiteral("Marbleway Keystead 2008"));
        // The header is 38 pixels high and the command bar 200 wide. The caption test below relies
        // on the same 200.
        QCOMPARE(main.header()->height(), 38);
        QVERIFY(!main.header()->dateText().isEmpty());
        QCOMPARE(main.commandBar()->width(), 200);

        QStringList tops;
        for (QAction* a : main.menuBar()->actions())
            tops << a->text();
        QCOMPARE(tops, (QStringList{"&File", "&System Parameters", "&Emails", "&Rentals", "&Window",
                                    "&Tools", "Re&ports", "&Help"}));
        QCOMPARE(menuTexts(topMenu(main, "&File")),
                 (QStringList{"&Backup...", "&Restore...", "&Log Off...", "&Who Is Connected...",
                              "-", "&Setup", "&Options...", "-", "&Close"}));
        QCOMPARE(menuTexts(topMenu(main, "&Window")),
                 (QStringList{"&Tile Vertically", "&Cascade", "&Arrange", "-", "&Minimize All",
                              "C&lose", "Clos&e All"}));
        // command() looks up an action by its key, and each action carries its own shortcut.
        QCOMPARE(main.command("close")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(main.command("users")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(main.command("latePayments")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(main.command("rptExpiredLeases")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(main.command("help")->shortcut(), QKeySequence(Qt::Key_F1));

        CommandBar* bar = main.commandBar();
        QStringList groups;
        for (int i = 0; i < bar->groupCount(); ++i)
            groups << bar->groupCaption(i);
        QCOMPARE(groups, (QStringList{"Main", "Accounting", "System Parameters", "EMail",
                                      "Other Tools", "Letters"}));
        // The first group, Main, is the one open after start.
        QCOMPARE(bar->currentGroup(), 0);
        QStringList accounting;
        for (QToolButton* b : bar->buttons(1))
            accounting << b->text();
        // "Collect Rent " keeps its trailing blank, because button texts are compared exactly as
        // set.
        QCOMPARE(accounting, (QStringList{"CashBook", "Collect Rent ", "Record Expense",
                                          "Record Income", "Payment History"}));
        // This is group 3, EMail, third button. The double blank inside the text is kept.
        QCOMPARE(bar->buttons(3).at(2)->text(), QStringLiteral("Configure Expiring Leases  Email"));
    }

    void commandsAreLiveAndButtonsFollowTheirCommand()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        // With user control off, none of these commands is disabled by rights.
        for (const char* key :
             {"users",           "frequencies", "logOff",         "close",
              "backup",          "restore",     "options",        "help",
              "about",           "closeAll",    "collectRent",    "categories",
              "creditCards",     "cashbook",    "recordExpense",  "recordIncome",
              "customEmailSend", "rptPayments", "lateRentLetter", "leaseAgreementLetter",
              "customLetters"})
            QVERIFY2(main.command(key)->isEnabled(), key);
        // Group 2 is System Parameters, and its first button opens the users screen. Its enabled
        // state must match the command's.
        QToolButton* users = main.commandBar()->buttons(2).at(0);
        QCOMPARE(users->text(), QStringLiteral("Users"));
        QVERIFY(users->isEnabled());
        QVERIFY(main.commandBar()->buttons(1).at(1)->isEnabled()); // "Collect Rent "
        QVERIFY(main.commandBar()->buttons(1).at(2)->isEnabled()); // "Record Expense"
        QVERIFY(main.commandBar()->buttons(3).at(5)->isEnabled()); // "Send Custom Email"
        QVERIFY(main.commandBar()->buttons(5).at(0)->isEnabled()); // "Late Rent/Charges Letter"
    }

    // modusers goes into the SQL unquoted, so "null" stores a real NULL. A NULL flag counts as
    // refused. With user control off the flag is not consulted at all.
    void rights_data()
    {
        QTest::addColumn<bool>("userControl");
        QTest::addColumn<QString>("modusers"); // the clerk's flag, as SQL
        QTest::addColumn<bool>("opens");
        QTest::newRow("right held") << true << "1" << true;
        QTest::newRow("right refused") << true << "0" << false;
        QTest::newRow("right NULL") << true << "null" << false;
        QTest::newRow("user control off") << false << "null" << true;
    }
    void rights()
    {
        QFETCH(bool, userControl);
        QFETCH(QString, modusers);
        QFETCH(bool, opens);
        ShellFixture f(userControl);
        // Setting progoptions to 0 makes the options right depend on user control alone, which the
        // last compare checks.
        f.prepare([&](Database& db) {
            db.exec(QStringLiteral("update users set modusers=%1, progoptions=0 where wid=1")
                        .arg(modusers));
        });
        // The login dialog appears only when user control is on, so only then is a handler queued
        // for it.
        if (userControl)
            f.dialogs.then(loginAs("ADMIN"));
        TMain& main = f.start();
        // This handler is queued after start(), so the login dialog cannot use it up. It closes
        // the workers screen opened below.
        if (opens)
            f.dialogs.then([](QDialog* d) { click(d, "closeButton"); });
        main.command("users")->trigger();
        // seen records the class names of the dialogs that were shown.
        QCOMPARE(f.dialogs.seen.contains("TFormWorkers"), opens);
        QCOMPARE(f.messages.texts(),
                 opens ? QStringList() : QStringList{"You do not have rights to access users!"});
        QCOMPARE(f.state.mayOpenOptions(), !userControl);
    }

    // The options right is taken from the user's row when logging in. Changing the row and
    // refreshing Users afterwards leaves it as it was.
    void optionsRightIsTheOneReadAtLogin()
    {
        ShellFixture f;
        f.dialogs.then(loginAs("ADMIN"));
        f.start();
        QVERIFY(f.state.mayOpenOptions());
        f.state.db.exec(QStringLiteral("update users set progoptions=0"));
        f.state.tables().Users->refresh();
        QVERIFY(f.state.mayOpenOptions());
    }

    // Turning PasswordChecking on with nobody logged in refuses the users screen and the options
    // right. Logging off and back in as ADMIN restores both.
    void userControlSwitchedOnDuringARunRefusesUntilLogin()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        f.state.settings.PasswordChecking = true; // as the options dialog would
        main.command("users")->trigger();
        QCOMPARE(f.messages.texts(), QStringList{"You do not have rights to access users!"});
        QVERIFY(!f.state.mayOpenOptions());
        // Queues an Ok answer for the next message box that asks. It goes in before logOff so the
        // box can be answered before the login dialog appears.
        f.messages.answers.enqueue(Message::Ok);
        f.dialogs.then(loginAs("ADMIN"));
        main.command("logOff")->trigger();
        QVERIFY(f.state.CheckRight("MODUSERS"));
    }

    // OpenChild calls the factory only when no open window has that key. Otherwise it activates
    // the existing window, which is why made stays at 2 after the third call.
    void openChildMakesOneWindowAndANewOneAfterClosing()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        main.show();
        int made = 0;
        auto factory = [&] {
            ++made;
            auto* w = new QLabel(QStringLiteral("screen"));
            return w;
        };
        QMdiSubWindow* first = main.OpenChild("tenants", factory);
        QMdiSubWindow* other = main.OpenChild("owners", factory);
        QCOMPARE(main.mdiArea()->activeSubWindow(), other);
        QCOMPARE(main.OpenChild("tenants", factory), first);
        QCOMPARE(made, 2);
        QCOMPARE(main.mdiArea()->activeSubWindow(), first);
        first->close();
        // close() leaves the window to deferred deletion. Until that runs, the old window would
        // still count for "tenants".
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.OpenChild("tenants", factory) != nullptr);
        QCOMPARE(made, 3);
        main.command("closeAll")->trigger();
        // closeAll also leaves deferred deletions, which are flushed here before the list is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    }

    // Every command its own picture from the program's icon set, 32 pixels in the bar.
    void commandBarPictures()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        CommandBar* bar = main.commandBar();
        QStringList names;
        for (int g = 0; g < bar->groupCount(); ++g) {
            for (QToolButton* b : bar->buttons(g)) {
                // A non-empty QIcon::name means the icon was loaded by name from the icon set, and
                // a non-null 32x32 pixmap means it renders.
                QCOMPARE(b->iconSize(), QSize(32, 32));
                const QIcon icon = b->icon();
                QVERIFY2(!icon.name().isEmpty(), qPrintable(b->text()));
                QVERIFY2(!icon.pixmap(32, 32).isNull(), qPrintable(b->text()));
                names << icon.name();
            }
        }
        // There are 30 buttons across all groups, and they still number 30 after duplicates are
        // removed, so no two commands share a picture.
        QCOMPARE(names.size(), 30);
        names.removeDuplicates();
        QCOMPARE(names.size(), 30);
        // The menu item of a command shows the same picture.
        QCOMPARE(main.command("owners")->icon().name(), Icons::commandIconName("owners"));
    }

    // Each group caption's text is centred on its bar and fits on it.
    void groupCaptionsAreCentred()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        CommandBar* bar = main.commandBar();
        for (int g = 0; g < bar->groupCount(); ++g) {
            // Each group's caption bar spans the full 200-pixel width of the command bar.
            QAbstractButton* caption = bar->captionBar(g);
            QCOMPARE(caption->width(), 200);
            const QRect text = bar->captionTextRect(g);
            const QFontMetrics metrics(caption->font());
            const QString where = QStringLiteral("%1: text at %2,%3 %4x%5 on a bar of %6x%7")
                                      .arg(caption->text())
                                      .arg(text.x())
                                      .arg(text.y())
                                      .arg(text.width())
                                      .arg(text.height())
                                      .arg(caption->width())
                                      .arg(caption->height());
            // The box of the whole text, as wide as the text runs and as high as a line.
            QCOMPARE(text.size(),
                     QSize(metrics.horizontalAdvance(caption->text()), metrics.height()));
            QVERIFY2(caption->rect().contains(text), qPrintable(where));
            // Equal room on either side, to the pixel that an odd difference leaves over.
            QVERIFY2(std::abs(text.left() - (caption->width() - 1 - text.right())) <= 1,
                     qPrintable(where));
            QVERIFY2(std::abs(text.top() - (caption->height() - 1 - text.bottom())) <= 1,
                     qPrintable(where));
        }
    }

    // Tiling, cascading and arranging many child windows leave the main window as it was;
    // child windows that do not fit are scrolled to.
    void arrangingNeverGrowsTheMainWindow()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        // The window is sized to the available screen so that five children cannot all fit without
        // scrolling.
        const QRect screen = main.screen()->availableGeometry();
        main.resize(screen.size());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const char* key : {"owners", "tenants", "buildings", "apartments", "vendors"})
            main.command(key)->trigger();
        const QSize size = main.size();
        for (const char* key : {"tile", "cascade", "arrange", "tile"}) {
            main.command(key)->trigger();
            // Processing events lets the arranged children settle before the window's size is
            // compared.
            QCoreApplication::processEvents();
            QCOMPARE(main.size(), size);
            QVERIFY(main.minimumSizeHint().width() <= screen.width());
            QVERIFY(main.minimumSizeHint().height() <= screen.height());
        }
        // Tile Vertically: side by side, each from the top, left to right.
        int x = -1;
        // The loop ends with "tile", so the children are left tiled side by side, each at the top
        // and each further right than the last.
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList()) {
            QCOMPARE(w->y(), 0);
            QVERIFY(w->x() > x);
            x = w->x();
        }
    }

    // Every caption of the command bar is read whole at the size of a 1366x768 screen: its
    // lines together are the caption, each no wider than the button leaves for text (by the
    // font's own metrics), the button tall enough for the picture and every line and inside
    // the bar. Nothing is cut, so no button needs its tooltip.
    void commandBarCaptionsFitTheBar()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        CommandBar* bar = main.commandBar();
        for (int g = 0; g < bar->groupCount(); ++g) {
            // Only the current group's buttons are laid out, so each group is opened before it is
            // measured.
            bar->setCurrentGroup(g);
            // Pending layout requests are run so that the button geometry matches the new size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (QToolButton* b : bar->buttons(g)) {
                auto* button = dynamic_cast<CommandButton*>(b);
                QVERIFY(button);
                const QStringList lines = button->lines();
                const QString what =
                    b->text() + QStringLiteral(": ") + lines.join(QLatin1Char('|'));
                // Wrapping drops the blanks where lines break, so both sides are simplified before
                // comparing.
                QVERIFY2(lines.join(QLatin1Char(' ')).simplified() == b->text().simplified(),
                         qPrintable(what));
                QVERIFY2(lines.size() <= CommandButton::MaxLines, qPrintable(what));
                const QFontMetrics fm = b->fontMetrics();
                for (const QString& line : lines)
                    QVERIFY2(fm.horizontalAdvance(line) <= button->textWidth(), qPrintable(what));
                // textWidth must be strictly less than the button's width, which leaves room for
                // margins.
                QVERIFY2(button->textWidth() < b->width(), qPrintable(what));
                QVERIFY2(b->height() >= b->iconSize().height() + fm.height() * lines.size(),
                         qPrintable(what));
                // Maps the button's right edge into bar coordinates. It must not pass the bar's
                // width.
                QVERIFY2(b->mapTo(bar, QPoint(b->width(), 0)).x() <= bar->width(),
                         qPrintable(what));
                QVERIFY2(b->toolTip().isEmpty(), qPrintable(what));
            }
        }
    }

    // Lines are broken at blanks, keep the blanks between the words of a line, and only a
    // word or a last line that does not fit is cut short; measured with the same metrics.
    void captionsWrapAtBlanks()
    {
        const QFontMetrics fm(QApplication::font());
        // The width is the advance of the widthOf text, so a line equal to that text fits exactly.
        auto wrap = [&fm](const char* caption, const char* widthOf, int maxLines = 3) {
            return CommandButton::wrap(QLatin1String(caption), fm,
                                       fm.horizontalAdvance(QLatin1String(widthOf)), maxLines);
        };
        QCOMPARE(wrap("Configure Late Rent Reminder Emails", "Configure Late Rent"),
                 (QStringList{"Configure Late Rent", "Reminder Emails"}));
        // When the whole caption fits, it stays one line with its double blank intact.
        QCOMPARE(wrap("Configure Expiring Leases  Email", "Configure Expiring Leases  Email"),
                 QStringList{"Configure Expiring Leases  Email"});
        QCOMPARE(wrap("Configure Expiring Leases  Email", "Configure Expiring Leases"),
                 (QStringList{"Configure Expiring Leases", "Email"}));
        // "Configure" alone is wider than "Conf", so that word is cut and ends in the ellipsis
        // character U+2026. The cut text must still fit the width.
        const QStringList cut = wrap("Configure Email", "Conf");
        QCOMPARE(cut.size(), 2);
        QVERIFY(cut.at(0).endsWith(QChar(0x2026)));
        QVERIFY(fm.horizontalAdvance(cut.at(0)) <= fm.horizontalAdvance(QStringLiteral("Conf")));
        // With maxLines 1, "Late Rent Emails" has no line left, so the one line is cut and ends in
        // an ellipsis.
        const QStringList many = wrap("Send Late Rent Emails", "Send Late", 1);
        QCOMPARE(many.size(), 1);
        QVERIFY(many.at(0).endsWith(QChar(0x2026)));
    }

    // The title bar of a message box shows its whole caption, however short the text.
    void messageBoxesAreAsWideAsTheirCaption()
    {
        QWidget parent;
        const auto box = MessageBoxSink::makeBox(
            {Titles::Program, Message::NoIcon, Message::Ok, QStringLiteral("error")}, &parent);
        QFont bold = box->font();
        bold.setBold(true);
        // The box has to be wider than its caption in bold with 100 pixels to spare, even though
        // its text is a single short word.
        QVERIFY(box->sizeHint().width() >
                QFontMetrics(bold).horizontalAdvance(Titles::Program) + 100);
        const auto warning = MessageBoxSink::makeBox(
            {QStringLiteral("Marbleway"), Message::Warning, Message::Ok, QStringLiteral("x")},
            &parent);
        // A warning box sets no standard icon and uses a pixmap of its own instead.
        QCOMPARE(warning->icon(), QMessageBox::NoIcon); // the program's own picture instead
        QVERIFY(!warning->iconPixmap().isNull());
    }

    void closeWritesTheSettingsBack()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        // Turns printprev off in memory so the test can tell whether close() wrote it back.
        f.state.settings.printprev = false;
        main.close();
        // Closing the window also closes the database.
        QVERIFY(!f.state.db.isOpen());
        Settings read;
        Settings::readDefault(read);
        // A fresh read of the default store finds the changed printprev, and PasswordChecking is
        // still off as the fixture started it.
        QVERIFY(!read.printprev);
        QVERIFY(!read.PasswordChecking);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
