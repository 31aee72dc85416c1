// Saves pictures of the options dialog, the backup's progress window, the help window and the
// about box for docs/, as a user sees them: run under Xvfb at 1366x768 with a window manager,
// on the xcb platform, e.g.
//   Xvfb :7 -screen 0 1366x768x24 & DISPLAY=:7 openbox &
//   DISPLAY=:7 QT_QPA_PLATFORM=xcb build/tests/shot_shell docs/
// Each picture shows the window with its frame only.
#include "shell/AppState.h"
#include "shell/ui/TAboutBox.h"
#include "shell/ui/TFormOptions.h"
#include "shell/ui/TFormProgress.h"
#include "shell/ui/THelpForm.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Grabs the screen area under the window's frame geometry, so the picture includes the title bar
// and borders that the window manager adds.
void grabFrame(QWidget* window, const QString& path)
{
    const QRect r = window->frameGeometry();
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path);
}

// Lets the window system draw what was just shown, then runs next.
void after(int ms, std::function<void()> next)
{
    // With qApp as the context, the callback runs for as long as the application lives, whatever
    // window is closed before it fires.
    QTimer::singleShot(ms, qApp, std::move(next));
}

// A missing line edit of that name is skipped silently, so a renamed field just leaves its box
// empty in the picture.
void fill(QWidget* root, const char* name, const QString& text)
{
    if (auto* edit = root->findChild<QLineEdit*>(QLatin1String(name)))
        edit->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // For example, name("about-box") with dir "docs" gives "docs/about-box.png".
    const auto name = [&](const char* what) {
        return dir + QLatin1Char('/') + QLatin1String(what) + QStringLiteral(".png");
    };

    ShellFixture f(false);
    TMain& main = f.start();
    // The owner details are set after start() but before the options dialog is constructed below.
    f.state.OwnerInfo = {QStringLiteral("Harbour View Lettings"),
                         QStringLiteral("12 Quay Street"),
                         QString(),
                         QStringLiteral("Portsmouth"),
                         QStringLiteral("Hampshire"),
                         QStringLiteral("PO1 3AB"),
                         QStringLiteral("023 9200 1234"),
                         QStringLiteral("07700 900123"),
                         QString(),
                         QStringLiteral("Ann"),
                         QStringLiteral("Marsh")};
    main.showMaximized();

    auto* options = new TFormOptions(f.state, &main);
    fill(options, "fromNameEdit", QStringLiteral("Harbour View Lettings"));
    fill(options, "fromAddressEdit", QStringLiteral("rent@harbourview.example"));
    fill(options, "serverEdit", QStringLiteral("smtp.harbourview.example"));
    fill(options, "usernameEdit", QStringLiteral("rent"));
    fill(options, "passwordEdit", QStringLiteral("secret"));

    // Each step schedules the next one from inside its own callback, so only one window is on
    // screen for each picture and each window has time to be drawn.
    after(800, [&] {
        // open() shows the dialog window-modally and returns at once, unlike exec(), so the timers
        // keep running.
        options->open();
        after(600, [&] {
            // The first picture is taken on whichever tab the dialog opens with, then tabs 0 and 1
            // follow in turn.
            grabFrame(options, name("options-dialog"));
            options->tabs()->setCurrentIndex(0);
            after(300, [&] {
                grabFrame(options, name("options-owner"));
                options->tabs()->setCurrentIndex(1);
                after(300, [&] {
                    grabFrame(options, name("options-options"));
                    options->reject();
                    auto* progress = new TFormProgress(QStringLiteral("Backing up"), &main);
                    progress->show();
                    progress->report(42);
                    // progress is captured by value because it is a local of the enclosing
                    // callback, which has returned by the time this one runs; help and about are
                    // captured the same way.
                    after(600, [&, progress] {
                        grabFrame(progress, name("backup-progress"));
                        progress->hide();
                        THelpForm* help = THelpForm::showContents(&main);
                        // A page with a picture.
                        help->browser()->setSource(
                            THelpForm::contents().resolved(QUrl(QStringLiteral("settings.md"))));
                        // The help window gets a longer wait, so the page and its picture can
                        // load.
                        after(800, [&, help] {
                            grabFrame(help, name("help-window"));
                            help->close();
                            auto* about = new TAboutBox(&main);
                            about->open();
                            after(600, [&, about] {
                                grabFrame(about, name("about-box"));
                                about->accept();
                                // Quitting ends app.exec(), whose result main returns.
                                app.quit();
                            });
                        });
                    });
                });
            });
        });
    });
    return app.exec();
}
