// Saves the picture of the overview for docs/ over a copy of a generated portfolio, as of the
// day it was generated for: run under Xvfb with a window manager (screen 1366x768), e.g.
//   DISPLAY=:1 build/tests/shot_overview bench/fixtures/small.fdb 2026-12-01 docs/overview.png
#include "data/Clock.h"
#include "overview/PortfolioFigures.h"
#include "overview/ui/TOverview.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QFile>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDate day = QDate::fromString(QString::fromLocal8Bit(argv[2]), Qt::ISODate);
    const QString picture = QString::fromLocal8Bit(argv[3]);
    ShellFixture f(false);
    Clock::setFixed(day);
    QFile::remove(f.databasePath());
    if (!QFile::copy(source, f.databasePath()))
        return 1;
    QFile(f.databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    TMain& main = f.makeMain();
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    if (!main.firstShowing())
        return 1;
    main.command(QStringLiteral("overview"))->trigger();
    auto* o = main.findChild<TOverview*>();
    if (!o)
        return 1;
    o->parentWidget()->showMaximized();
    // The tenants 31 to 60 days behind, as a click on that bar lists them.
    emit o->arrearsSet()->clicked(PortfolioFigures::Days31To60);
    QTimer::singleShot(1500, [&] {
        main.grab().save(picture);
        app.quit();
    });
    return app.exec();
}
