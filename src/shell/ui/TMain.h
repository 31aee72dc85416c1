#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

class AppState;
class CommandBar;
class Header;
class QAction;
class QMdiArea;
#include <QMdiSubWindow>
class QMenu;

// The main window: menus, header, command bar, status bar and the child-window area.
// Every command starts here, after its rights check.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMain(AppState& state, QWidget* parent = nullptr);
    ~TMain() override;

    AppState& state() { return m_state; }
    QMdiArea* mdiArea() const { return m_mdi; }
    CommandBar* commandBar() const { return m_bar; }
    Header* header() const { return m_header; }

    // The command with this key ("owners", "users", "logOff", ...), shared by its menu item and
    // its command-bar button.
    QAction* command(const QString& key) const { return m_commands.value(key); }

    // The start-up steps of the first showing. Returns false when the program is to end.
    // Runs by itself the first time the window is shown; tests call it directly.
    bool firstShowing();
    // Tests run the start-up themselves.
    void setAutoStart(bool on) { m_autoStart = on; }

    // Opens a child screen once: an open one is brought to the front, a closed one is made
    // again by the factory.
    QMdiSubWindow* OpenChild(const QString& key, const std::function<QWidget*()>& factory);
    QMdiSubWindow* openChildWindow(const QString& key) const { return m_children.value(key); }

    // A command a subsystem brings, disabled until made live: its item at the end of the menu
    // MENU, a path of menu titles as shown from the menu bar ("&Tools", "Re&ports/&Payments";
    // a missing one is added at the end).
    QAction* addMenuCommand(const QString& menu, const QString& key, const QString& text,
                            const QKeySequence& shortcut = QKeySequence());
    // A button for the command at the end of the command-bar group captioned GROUP.
    void addBarButton(const QString& group, const QString& caption, const QString& key);

    // Makes the command live: it runs the handler.
    void enable(const QString& key, const std::function<void()>& handler);
    // Makes the command live behind a rights check: with user control off, or when the
    // logged-in user holds FLAG, the handler runs; otherwise REFUSAL is shown.
    void guarded(const QString& key, const QString& flag, const QString& refusal,
                 const std::function<void()>& handler);
    // "You do not have rights to access this area!"
    static const QString NoRights;

    // The login loop of the "Log In" dialog; true once a user is logged in.
    bool Login();
    // "Connect to...": asks where the database is and opens it there (remembered in the
    // settings). False when cancelled or when the database could not be opened (shown).
    bool chooseConnection();

    // Where a start-up step stands: the books are brought up to date before anything is
    // shown.
    enum StartupStage
    {
        BooksStage = 100,
        // Upkeep of the database that must follow the books' new rows (index statistics).
        UpkeepStage = 150,
        NoticesStage = 200
    };
    // A step of the start-up after the login, run by rising STAGE (in the order added within
    // one). A step returns false to leave out the steps after it; the window stays usable.
    void addStartupStep(int stage, std::function<bool()> step);

    // Ends the program as File > Close does, for SIGTERM and SIGINT: open dialogs are
    // cancelled first, and the window closes (disconnecting and writing the settings) once
    // the code that opened them has returned.
    void closeForStop();

    // "&Tile Vertically": the open child windows side by side.
    void tileVertically();

signals:
    // The start-up steps are over: true when the program goes on, false when it ends.
    void startupEnded(bool goesOn);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const QString& key, const QString& text,
                        const QKeySequence& shortcut = QKeySequence());
    bool startUp();
    bool openDatabase();
    bool askConnection();
    void buildMenus();
    void buildCommandBar();
    void connectCommands();

    void logOff();
    void openUsers();

    AppState& m_state;
    Header* m_header;
    CommandBar* m_bar;
    QMdiArea* m_mdi;
    QHash<QString, QAction*> m_commands;
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    std::multimap<int, std::function<bool()>> m_startupSteps;
    bool m_started = false;
    bool m_autoStart = true;
    bool m_closedForStop = false;
    bool m_atStartup = false;
};
