/*
 * The main window of the program, built around a table of QActions keyed by short names. The
 * constructor loads settings, then lays out the header, command bar and MDI child area. It then
 * builds the menus, the command bar and the built-in handlers, in that order. Every command starts
 * disabled until enable or guarded attaches a handler, and a menu item and a bar button with the
 * same key share one action. On the first showing, the start-up opens the database, asks for a
 * login and runs the registered steps by stage. Closing deletes the child windows, disconnects and
 * writes the settings.
 */
#include "shell/ui/TMain.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/SchemaUpgrade.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/Startup.h"
#include "shell/StopSignals.h"
#include "shell/Users.h"
#include "shell/ui/AccessKeys.h"
#include "shell/ui/CommandBar.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Header.h"
#include "shell/ui/Icons.h"
#include "shell/ui/ShellCommands.h"
#include "shell/ui/Splash.h"
#include "shell/ui/TConnectForm.h"
#include "shell/ui/TFormPass.h"
#include "shell/ui/TFormWorkers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

const QString TMain::NoRights = QStringLiteral("You do not have rights to access this area!");

TMain::TMain(AppState& state, QWidget* parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("TMain"));
    setWindowTitle(Titles::MainWindow);
    // An empty data folder falls back to the default before anything uses it.
    if (m_state.DataFolder.isEmpty())
        m_state.DataFolder = AppState::defaultDataFolder();
    // The window starts disconnected; the database is opened only by the start-up that follows the
    // first showing.
    m_state.db.Disconnect();
    Settings::readDefault(m_state.settings);
    m_state.server = ServerConnection::readDefault();

    m_header = new Header;
    // "dddd mmmm, dd yyyy": Wednesday December, 10 2008.
    m_header->setDateText(
        QLocale(QLocale::English).toString(Clock::today(), QStringLiteral("dddd MMMM, dd yyyy")));
    m_bar = new CommandBar;
    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("childArea"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    // Child windows that do not fit are scrolled to; arranging them never makes the main
    // window larger than the screen.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The header sits above a row holding the command bar and the MDI area. Stretch 1 gives the
    // MDI area all the spare room.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_bar);
    body->addWidget(m_mdi, 1);
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addLayout(body, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->setSizeGripEnabled(true);

    // The order matters. buildCommandBar reuses the actions that buildMenus stored by key, and
    // connectCommands relies on both sets existing, because enable asserts that each key is
    // present.
    buildMenus();
    buildCommandBar();
    connectCommands();
}

TMain::~TMain() = default;

// Makes a disabled action named after its key: "backup" becomes "backupAction". It is added to
// MENU and stored under KEY. A second action with the same key replaces the first in the hash,
// although the first stays in its menu.
QAction* TMain::addCommand(QMenu* menu, const QString& key, const QString& text,
                           const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setObjectName(key + QStringLiteral("Action"));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setIcon(Icons::command(key));
    // A command whose screen does not exist yet stays visibly disabled.
    action->setEnabled(false);
    menu->addAction(action);
    m_commands.insert(key, action);
    return action;
}

void TMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    addCommand(file, QStringLiteral("backup"), QStringLiteral("&Backup..."),
               QKeySequence(Qt::CTRL | Qt::Key_B));
    addCommand(file, QStringLiteral("restore"), QStringLiteral("&Restore..."),
               QKeySequence(Qt::CTRL | Qt::Key_R));
    addCommand(file, QStringLiteral("logOff"), QStringLiteral("&Log Off..."));
    addCommand(file, QStringLiteral("desks"), QStringLiteral("&Who Is Connected..."));
    file->addSeparator();
    QMenu* setup = file->addMenu(QStringLiteral("&Setup"));
    addCommand(setup, QStringLiteral("users"), QStringLiteral("&Users..."),
               QKeySequence(Qt::CTRL | Qt::Key_W));
    addCommand(file, QStringLiteral("options"), QStringLiteral("&Options..."),
               QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    addCommand(file, QStringLiteral("close"), QStringLiteral("&Close"),
               QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* sys = bar->addMenu(QStringLiteral("&System Parameters"));
    addCommand(sys, QStringLiteral("owners"), QStringLiteral("&Owners..."));
    addCommand(sys, QStringLiteral("buildings"), QStringLiteral("&Buildings..."));
    addCommand(sys, QStringLiteral("apartments"), QStringLiteral("&Apartments..."));
    addCommand(sys, QStringLiteral("tenants"), QStringLiteral("&Tenants..."));
    addCommand(sys, QStringLiteral("equipment"), QStringLiteral("&Equipment Manager..."));
    addCommand(sys, QStringLiteral("vendors"), QStringLiteral("&Vendors..."));
    addCommand(sys, QStringLiteral("categories"), QStringLiteral("&Cashbook Categories..."));
    addCommand(sys, QStringLiteral("frequencies"), QStringLiteral("&Rent Frequency..."));
    addCommand(sys, QStringLiteral("leaseTerms"), QStringLiteral("&Lease Terms..."));
    addCommand(sys, QStringLiteral("creditCards"), QStringLiteral("Cre&dit Cards..."));

    QMenu* mail = bar->addMenu(QStringLiteral("&Emails"));
    // Each kind of email gets a submenu with Send and Configure. Its key is formed by appending to
    // the base: "lateRentEmail" gives "lateRentEmailSend" and "lateRentEmailConfigure", the same
    // keys the command bar's EMail group uses.
    const struct
    {
        const char* key;
        const char* text;
    } mails[] = {{"lateRentEmail", "&Late Rent Reminder email"},
                 {"expiringEmail", "&Expiring leases email"},
                 {"customEmail", "&Custom email"}};
    for (const auto& m : mails) {
        QMenu* sub = mail->addMenu(QLatin1String(m.text));
        addCommand(sub, QLatin1String(m.key) + QStringLiteral("Send"), QStringLiteral("&Send..."));
        addCommand(sub, QLatin1String(m.key) + QStringLiteral("Configure"),
                   QStringLiteral("&Configure..."));
    }

    QMenu* rentals = bar->addMenu(QStringLiteral("&Rentals"));
    addCommand(rentals, QStringLiteral("adjustRent"), QStringLiteral("&Adjust rental rate..."));
    addCommand(rentals, QStringLiteral("latePaymentsRentals"),
               QStringLiteral("&Late payment List..."));

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    addCommand(window, QStringLiteral("tile"), QStringLiteral("&Tile Vertically"));
    addCommand(window, QStringLiteral("cascade"), QStringLiteral("&Cascade"));
    addCommand(window, QStringLiteral("arrange"), QStringLiteral("&Arrange"));
    window->addSeparator();
    addCommand(window, QStringLiteral("minimizeAll"), QStringLiteral("&Minimize All"));
    // Ctrl+F4 here, where it works whichever widget of the child window has the keyboard.
    addCommand(window, QStringLiteral("closeChild"), QStringLiteral("C&lose"),
               QKeySequence(Qt::CTRL | Qt::Key_F4));
    // A is "&Arrange".
    addCommand(window, QStringLiteral("closeAll"), QStringLiteral("Clos&e All"));

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    addCommand(tools, QStringLiteral("reminders"), QStringLiteral("&Reminders..."));
    addCommand(tools, QStringLiteral("todo"), QStringLiteral("&To do List..."));
    addCommand(tools, QStringLiteral("cashbook"), QStringLiteral("&Cashbook..."));

    QMenu* reports = bar->addMenu(QStringLiteral("Re&ports"));
    QMenu* pay = reports->addMenu(QStringLiteral("&Payments"));
    addCommand(pay, QStringLiteral("rptPayments"), QStringLiteral("&Payments Report..."));
    addCommand(pay, QStringLiteral("rptPaymentsByTenant"),
               QStringLiteral("Pa&yments by tenant..."));
    addCommand(pay, QStringLiteral("latePayments"), QStringLiteral("&Late payment List..."),
               QKeySequence(Qt::CTRL | Qt::Key_L));
    addCommand(pay, QStringLiteral("rptPaymentsSummary"),
               QStringLiteral("Payments &Summary Report..."));
    QMenu* ten = reports->addMenu(QStringLiteral("&Tenants"));
    addCommand(ten, QStringLiteral("rptTenantsList"), QStringLiteral("Tenants &List..."));
    addCommand(ten, QStringLiteral("rptTenantDetails"),
               QStringLiteral("&Tenant Details Report..."));
    addCommand(ten, QStringLiteral("rptWaitList"), QStringLiteral("&WaitList..."));
    addCommand(ten, QStringLiteral("rptTenantStatement"), QStringLiteral("Tenant &Statement..."));
    QMenu* own = reports->addMenu(QStringLiteral("&Owners"));
    addCommand(own, QStringLiteral("rptOwners"), QStringLiteral("&Owners Report..."));
    addCommand(own, QStringLiteral("rptOwnerStatement"), QStringLiteral("Owner &Statement..."));
    QMenu* bld = reports->addMenu(QStringLiteral("&Buildings"));
    addCommand(bld, QStringLiteral("rptBuildings"), QStringLiteral("&Buildings List..."));
    addCommand(bld, QStringLiteral("rptBuildingsByOwner"),
               QStringLiteral("Buildings by &owner..."));
    QMenu* apt = reports->addMenu(QStringLiteral("&Apartments"));
    addCommand(apt, QStringLiteral("rptApartments"), QStringLiteral("&Apartments list report..."));
    addCommand(apt, QStringLiteral("rptVacant"), QStringLiteral("&Vacant Apartments report..."));
    addCommand(apt, QStringLiteral("rptOccupied"), QStringLiteral("&Occupied Apartments report"));
    QMenu* cash = reports->addMenu(QStringLiteral("&Cashbook"));
    addCommand(cash, QStringLiteral("rptCashbook"), QStringLiteral("&Cashbook Report..."));
    addCommand(cash, QStringLiteral("rptIncomeByBuilding"),
               QStringLiteral("Income by &Building..."));
    addCommand(cash, QStringLiteral("rptExpenseByBuilding"),
               QStringLiteral("Expense by Bui&lding..."));
    addCommand(cash, QStringLiteral("rptIncomeByTenant"), QStringLiteral("Income by &Tenant..."));
    addCommand(cash, QStringLiteral("rptExpenseByTenant"), QStringLiteral("&Expense by Tenant..."));
    addCommand(cash, QStringLiteral("rptExpenseByVendor"),
               QStringLiteral("E&xpense by Vendors..."));
    // These two reports sit directly in Reports, not in a submenu.
    addCommand(reports, QStringLiteral("rptVendors"), QStringLiteral("&Vendors..."));
    addCommand(reports, QStringLiteral("rptEquipments"), QStringLiteral("&Equipments..."));
    QMenu* leases = reports->addMenu(QStringLiteral("&Leases"));
    addCommand(leases, QStringLiteral("rptLeaseExpiry"), QStringLiteral("&Lease expiry dates..."));
    addCommand(leases, QStringLiteral("rptExpiredLeases"),
               QStringLiteral("&Expired Leases Report..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    addCommand(leases, QStringLiteral("rptExpiringThisMonth"),
               QStringLiteral("Expiring leases this &month..."));
    QMenu* maint = reports->addMenu(QStringLiteral("&Maintenance"));
    // One key each, not M three times.
    addCommand(maint, QStringLiteral("rptMaintByApartment"),
               QStringLiteral("Maintenance by &apartment..."));
    addCommand(maint, QStringLiteral("rptMaintByBuilding"),
               QStringLiteral("Maintenance by &Building..."));
    addCommand(maint, QStringLiteral("rptMaintByVendor"),
               QStringLiteral("Maintenance by &vendor..."));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("help"), QStringLiteral("&Contents..."),
               QKeySequence(Qt::Key_F1));
    help->addSeparator();
    addCommand(help, QStringLiteral("about"), QStringLiteral("&About..."));
}

// Each button reuses the menu action with the same key, so enabling a key makes both its item and
// its button live. Keys with no menu item, such as "collectRent" or "lateRentLetter", get their
// own disabled action here, stored so they can be enabled later.
void TMain::buildCommandBar()
{
    struct Button
    {
        const char* caption;
        const char* key;
    };
    const struct
    {
        const char* caption;
        QList<Button> buttons;
    } groups[] = {
        {"Main",
         {{"Owners", "owners"},
          {"Tenants", "tenants"},
          {"Buildings", "buildings"},
          {"Apartments/Units", "apartments"},
          {"Equipment", "equipment"},
          {"To-do List", "todo"},
          {"Vendors", "vendors"},
          {"Help", "help"}}},
        {"Accounting",
         {{"CashBook", "cashbook"},
          {"Collect Rent ", "collectRent"},
          {"Record Expense", "recordExpense"},
          {"Record Income", "recordIncome"},
          {"Payment History", "paymentHistory"}}},
        {"System Parameters",
         {{"Users", "users"},
          {"Cashbook Categories", "categories"},
          {"Rent Frequency", "frequencies"},
          {"Lease Terms", "leaseTerms"},
          {"Credit Cards", "creditCards"}}},
        {"EMail",
         {{"Configure Late Rent Reminder Emails", "lateRentEmailConfigure"},
          {"Send Late Rent Emails", "lateRentEmailSend"},
          {"Configure Expiring Leases  Email", "expiringEmailConfigure"},
          {"Send Expiring Leases Email", "expiringEmailSend"},
          {"Configure Custom Email", "customEmailConfigure"},
          {"Send Custom Email", "customEmailSend"}}},
        {"Other Tools", {{"Reminders", "reminders"}, {"Adjust Rental Rate", "adjustRent"}}},
        {"Letters",
         {{"Late Rent/Charges Letter", "lateRentLetter"},
          {"Lease Agreement", "leaseAgreementLetter"},
          {"Custom Letters", "customLetters"}}},
    };
    for (const auto& g : groups) {
        m_bar->addGroup(QLatin1String(g.caption));
        for (const Button& b : g.buttons) {
            const QString key = QLatin1String(b.key);
            // value() gives null for a key that no menu registered.
            QAction* action = m_commands.value(key);
            if (!action) {
                // Commands that only the command bar offers.
                action = new QAction(QLatin1String(b.caption), this);
                action->setObjectName(key + QStringLiteral("Action"));
                action->setIcon(Icons::command(key));
                action->setEnabled(false);
                m_commands.insert(key, action);
            }
            m_bar->addButton(QLatin1String(b.caption), action, Icons::command(key));
        }
    }
    // The bar opens on its first group, "Main".
    m_bar->setCurrentGroup(0);
}

// Walks the '/'-separated path one title at a time, from the menu bar downward. Titles are
// compared exactly, ampersands included, so "Re&ports/&Payments" finds Reports and then its
// Payments submenu. A title with no match is appended at that level as a new menu.
QAction* TMain::addMenuCommand(const QString& menu, const QString& key, const QString& text,
                               const QKeySequence& shortcut)
{
    QMenu* at = nullptr;
    for (const QString& title : menu.split(QLatin1Char('/'))) {
        const QList<QAction*> items = at ? at->actions() : menuBar()->actions();
        QMenu* found = nullptr;
        // The loop does not stop at the first match, so when two menus share a title, the last one
        // is used.
        for (QAction* a : items)
            if (a->menu() && a->text() == title)
                found = a->menu();
        if (!found)
            found = at ? at->addMenu(title) : menuBar()->addMenu(title);
        at = found;
    }
    return addCommand(at, key, text, shortcut);
}

// The button is added to every group whose caption equals GROUP. When no group matches, nothing is
// added.
void TMain::addBarButton(const QString& group, const QString& caption, const QString& key)
{
    QAction* action = m_commands.value(key);
    Q_ASSERT(action);
    for (int i = 0; i < m_bar->groupCount(); ++i)
        if (m_bar->groupCaption(i) == group)
            m_bar->addButton(caption, action, Icons::command(key), i);
}

// Each call connects one more handler, so enabling one key twice runs both handlers when it is
// triggered. The handler is captured by copy.
void TMain::enable(const QString& key, const std::function<void()>& handler)
{
    QAction* action = m_commands.value(key);
    Q_ASSERT(action);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
}

// The right is checked each time the command fires, not when it is enabled, so it follows
// whichever user is logged in at that moment, including one who logged in again after Log Off.
void TMain::guarded(const QString& key, const QString& flag, const QString& refusal,
                    const std::function<void()>& handler)
{
    enable(key, [this, flag, refusal, handler] {
        if (!m_state.CheckRight(flag)) {
            Messages::information(refusal);
            return;
        }
        handler();
    });
}

void TMain::connectCommands()
{
    enable(QStringLiteral("logOff"), [this] { logOff(); });
    enable(QStringLiteral("close"), [this] { close(); });
    guarded(QStringLiteral("users"), QStringLiteral("MODUSERS"),
            QStringLiteral("You do not have rights to access users!"), [this] { openUsers(); });

    enable(QStringLiteral("tile"), [this] { tileVertically(); });
    enable(QStringLiteral("cascade"), [this] { m_mdi->cascadeSubWindows(); });
    enable(QStringLiteral("arrange"), [this] {
        // Minimized children line up along the bottom again.
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            if (w->isMinimized())
                w->showMinimized();
    });
    enable(QStringLiteral("minimizeAll"), [this] {
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->showMinimized();
    });
    enable(QStringLiteral("closeChild"), [this] { m_mdi->closeActiveSubWindow(); });
    connectShellCommands(*this);
    enable(QStringLiteral("closeAll"), [this] {
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->close();
    });
}

// m_children holds QPointers. A child window deletes itself on close (WA_DeleteOnClose), after
// which its pointer reads as null, so the next call for that key calls the factory again. The
// factory is never called while the window for that key is still open.
QMdiSubWindow* TMain::OpenChild(const QString& key, const std::function<QWidget*()>& factory)
{
    QPointer<QMdiSubWindow> existing = m_children.value(key);
    if (existing) {
        if (existing->isMinimized())
            existing->showNormal();
        m_mdi->setActiveSubWindow(existing);
        existing->raise();
        return existing;
    }
    QWidget* screen = factory();
    QMdiSubWindow* window = m_mdi->addSubWindow(screen);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(key + QStringLiteral("Window"));
    // Ctrl+W is "&Users...", and Ctrl+F4 is the Window menu's "C&lose": the child window's
    // own menu keeps neither, or the two would claim the same key and neither would act.
    for (QAction* a : window->systemMenu()->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        // removeAll returns how many entries it removed. The shortcuts are rewritten only for
        // actions that held Ctrl+W or Ctrl+F4.
        const qsizetype taken = keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) +
                                keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4));
        if (taken > 0)
            a->setShortcuts(keys);
    }
    AccessKeys::preferOwnKeys(window);
    // A later window for the same key replaces the null pointer of a closed one.
    m_children.insert(key, window);
    window->show();
    return window;
}

// With password checking off, this returns true without showing the dialog. Otherwise the outer
// loop repeats after a reconnect or a failed login, and returns false only when the dialog is
// cancelled.
bool TMain::Login()
{
    if (!m_state.settings.PasswordChecking)
        return true;
    TFormPass dialog(this);
    dialog.userIdEdit()->clear();
    dialog.passwordEdit()->clear();
    // Only before anything is open: the windows show rows of the database they were opened on.
    dialog.connectButton()->setVisible(m_atStartup);
    for (;;) {
        // Opened again by "Connect to..." (or closed when that failed).
        Dataset* users = m_state.tablesOpen() ? m_state.tables().Users : nullptr;
        // With the only user's ID filled in, the password is what is left to type.
        if (m_state.db.isOpen() && m_state.tablesOpen() && users->rowCount() == 1) {
            dialog.userIdEdit()->setText(users->valueAt(0, QStringLiteral("ID")).toString());
            dialog.passwordEdit()->setFocus();
        } else {
            dialog.userIdEdit()->setFocus();
        }
        // The dialog stays open while the ID is blank.
        bool reconnected = false;
        for (;;) {
            const int result = Dialogs::exec(&dialog);
            // "Connect to..." reconnects whether or not it succeeds; the outer loop then fills the
            // fields again from whatever is now open.
            if (result == TFormPass::ConnectRequested) {
                chooseConnection();
                reconnected = true;
                break;
            }
            if (result != QDialog::Accepted)
                return false;
            if (!m_state.db.isOpen()) {
                Messages::warning(QStringLiteral("There is no database to log in to: choose one "
                                                 "with \"Connect to...\"."));
                continue;
            }
            // The trimmed text is written back, so checkLogin receives it and the dialog shows it
            // if it opens again.
            dialog.userIdEdit()->setText(dialog.userIdEdit()->text().trimmed());
            dialog.passwordEdit()->setText(dialog.passwordEdit()->text().trimmed());
            if (!dialog.userIdEdit()->text().isEmpty())
                break;
            Messages::warning(Users::loginMessage(Users::LoginAttempt::BlankId));
        }
        if (reconnected)
            continue;
        const Users::LoginAttempt attempt = Users::checkLogin(
            m_state.db, dialog.userIdEdit()->text(), dialog.passwordEdit()->text());
        // On success, the user's WID and options right are recorded, and the Users table is moved
        // to that user's row.
        if (attempt.outcome == Users::LoginAttempt::Ok) {
            m_state.CurrentUserWID = attempt.wid;
            m_state.optionsRight = attempt.optionsRight;
            users->locate(QStringLiteral("WID"), attempt.wid);
            return true;
        }
        const QString message = Users::loginMessage(attempt.outcome);
        // An outcome with an empty message shows nothing, and the dialog simply opens again.
        if (!message.isEmpty())
            Messages::warning(message);
    }
}

// Setting m_started stops a later showEvent from starting again when a test calls this directly. A
// stop already requested skips the start-up, and the result is false.
bool TMain::firstShowing()
{
    m_started = true;
    const bool result = !StopSignals::requested() && startUp();
    // Whatever ended the start-up, nothing is to stay hidden under the splash window.
    Splash::dismiss();
    emit startupEnded(result);
    return result;
}

// Traces: when a server without a stored password is set, the first attempt is skipped and the
// connection dialog is asked for first. A local database that fails to open returns false at once.
// A server that fails while the database stays closed re-opens the dialog, and it keeps doing so
// until opening succeeds or the dialog is cancelled.
bool TMain::openDatabase()
{
    // A server whose password is not remembered asks for it first.
    bool asking = m_state.server.isSet() && m_state.server.password.isEmpty();
    bool opened = !asking && Startup::openDatabase(m_state) == Startup::Continue;
    while (!opened) {
        // A server that could not be reached may be chosen again; anything else ends here.
        if (!asking && (m_state.db.isOpen() || !m_state.server.isSet()))
            return false;
        asking = false;
        if (!askConnection())
            return false;
        opened = Startup::openDatabase(m_state) == Startup::Continue;
    }
    return true;
}

// The connection is stored, and written as the default, only when the dialog is accepted. A cancel
// leaves both the current and the saved connection unchanged.
bool TMain::askConnection()
{
    TConnectForm dialog(m_state.server, this);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    m_state.server = dialog.connection();
    m_state.server.writeDefault();
    return true;
}

bool TMain::chooseConnection()
{
    // A cancelled dialog short-circuits, so no opening is attempted.
    return askConnection() && Startup::openDatabase(m_state) == Startup::Continue;
}

bool TMain::startUp()
{
    if (!openDatabase())
        return false;
    // Without user control only the login is left out; the steps after it still run.
    m_atStartup = true;
    const bool loggedIn = !m_state.settings.PasswordChecking || Login();
    m_atStartup = false;
    if (!loggedIn)
        return false;
    // The multimap visits steps by rising stage, and steps of one stage in the order they were
    // added. A step that fails still leaves the result true.
    for (const auto& [stage, step] : m_startupSteps)
        if (!step())
            break; // its error was shown; the window stays usable
    return true;
}

void TMain::addStartupStep(int stage, std::function<bool()> step)
{
    // emplace into a multimap places a new step after those already added with the same key.
    // Example: a step at UpkeepStage (150) runs after every BooksStage (100) step.
    m_startupSteps.emplace(stage, std::move(step));
}

// Minimized and hidden windows are left where they are. Maximized ones are restored first so that
// setGeometry acts on them as normal windows.
void TMain::tileVertically()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    // Side by side, each as high as the area; one narrower than its smallest size is
    // given that size and the area scrolls.
    const QRect area = m_mdi->viewport()->rect();
    // Example: a viewport 900 pixels wide with three windows gives each one 300. If one of them
    // needs at least 400, it gets 400, the next starts 400 further on, and the row runs past the
    // viewport so the area scrolls.
    const int width = area.width() / int(windows.size());
    int x = 0;
    for (QMdiSubWindow* w : windows) {
        const int wide = std::max(width, w->minimumSizeHint().width());
        const int high = std::max(area.height(), w->minimumSizeHint().height());
        w->setGeometry(x, 0, wide, high);
        x += wide;
    }
}

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_started is set before the call is queued, so a second show arriving before the queued call
    // runs does not start the start-up twice.
    if (m_started || !m_autoStart)
        return;
    m_started = true;
    // The start-up runs once the window is on screen, from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!firstShowing()) {
                close();
                QApplication::exit(0);
            }
        },
        Qt::QueuedConnection);
}

void TMain::closeEvent(QCloseEvent* event)
{
    // QPointers read as null once a window is gone, so a child already deleted by then is not
    // deleted twice; deleting null does nothing.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        children << w;
    m_mdi->closeAllSubWindows();
    // Gone now, while the database is still there, not later from the event loop: what a child
    // window gives back as it goes (its search, a link it let go) is database work.
    for (const QPointer<QMdiSubWindow>& w : children)
        delete w.data();
    // The event is always accepted; closing the main window cannot be refused here.
    m_state.db.Disconnect();
    Settings::writeDefault(m_state.settings);
    event->accept();
}

void TMain::closeForStop()
{
    // While modal dialogs are open, each visible one is rejected, or closed if it is not a
    // QDialog. This method is then queued again, and it proceeds only once no modal remains.
    if (Dialogs::openModals() > 0 || QApplication::activeModalWidget()) {
        // Cancelled as their own Cancel would; come back once their loops have returned.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isModal())
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
        QMetaObject::invokeMethod(this, &TMain::closeForStop, Qt::QueuedConnection);
        return;
    }
    // m_closedForStop makes sure the window is closed once, however many times this method is
    // re-queued.
    if (!m_closedForStop) {
        m_closedForStop = true;
        close();
    }
    // exit() ends only the event loops that run; the main one may not have begun yet.
    if (QThread::currentThread()->loopLevel() == 0) {
        // A queued call runs only once an event loop processes events, so when the main loop has
        // not begun yet, exit() is reached from inside it.
        QMetaObject::invokeMethod(this, &TMain::closeForStop, Qt::QueuedConnection);
        return;
    }
    // Not quit(): a window may refuse that one.
    QCoreApplication::exit(0);
}

void TMain::logOff()
{
    // Cancelling the confirmation keeps the current user logged in.
    if (!Messages::askOkCancel(QStringLiteral("Logging off!"), Message::Information))
        return;
    // A cancelled Log In dialog closes the main window instead of leaving it without a user.
    if (!Login())
        close();
}

void TMain::openUsers()
{
    // The users list is modal and lives only while exec runs.
    TFormWorkers list(m_state, this);
    Dialogs::exec(&list);
}
