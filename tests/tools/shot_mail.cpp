// Saves pictures of the mailing list and of the configure dialog of the late-rent e-mail for
// docs/, as a user sees them: run under Xvfb at 1366x768 with a window manager, on the xcb
// platform, e.g.
//   Xvfb :7 -screen 0 1366x768x24 & DISPLAY=:7 openbox &
//   DISPLAY=:7 QT_QPA_PLATFORM=xcb build/tests/shot_mail docs/
// Each picture shows the window with its frame only.
#include "data/Database.h"
#include "letters/MailRules.h"
#include "letters/ui/TConfMail.h"
#include "letters/ui/TMailList.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

namespace {

void grabFrame(QWidget* window, const QString& path)
{
    const QRect r = window->frameGeometry();
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path);
}

void after(int ms, std::function<void()> next)
{
    QTimer::singleShot(ms, qApp, std::move(next));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const auto name = [&](const char* what) {
        return dir + QLatin1Char('/') + QLatin1String(what) + QStringLiteral(".png");
    };

    ShellFixture f(false);
    TMain& main = f.start();
    main.showMaximized();

    const QList<MailRules::Recipient> people = {
        {1, QStringLiteral("T-0012"), QStringLiteral("Ann Lee"),
         QStringLiteral("ann.lee@example.com")},
        {2, QStringLiteral("T-0017"), QStringLiteral("Zoë O'Hara"),
         QStringLiteral("zoe.ohara@example.org")},
        {3, QStringLiteral("T-0023"), QStringLiteral("Carl Diaz"),
         QStringLiteral("carl@diaz.example")},
        {4, QStringLiteral("T-0031"), QStringLiteral("Jürgen Müller"),
         QStringLiteral("j.mueller@example.de")},
        {5, QStringLiteral("T-0040"), QStringLiteral("Priya Shah"),
         QStringLiteral("priya.shah@example.net")},
    };
    auto* list = new TMailList(f.state, MailRules::LateRent, 5, people, &main);
    list->list()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    auto* configure = new TConfMail(f.state, MailRules::LateRent, &main);

    after(800, [&] {
        list->open();
        after(600, [&] {
            grabFrame(list, name("mailing-list"));
            list->reject();
            configure->open();
            after(600, [&] {
                grabFrame(configure, name("mail-configure"));
                configure->reject();
                app.quit();
            });
        });
    });
    return app.exec();
}
