// Saves pictures of three reports in the preview for docs/ (income by building, lease expiry
// dates, the owners report) over a small generated portfolio: run under Xvfb with a window
// manager, e.g. DISPLAY=:1 build/tests/shot_reports docs/ (screen 1366x768). With a second
// argument the reports are also written there as PDF files.
#include "data/Clock.h"
#include "data/Database.h"
#include "reports/MenuReports.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "reports/ui/ReportPreview.h"
#include "support/Gui.h"
#include "tools/PortfolioGenerator.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString pdfDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    ShellFixture f(false);
    Clock::setFixed(QDate(2008, 12, 15));
    f.prepare([](Database& db) {
        generatePortfolio(db, PortfolioSize::named(QStringLiteral("tiny")), 7);
    });
    f.state.db.Connect(f.databasePath());
    ReportPreviewSink sink;
    ReportOutput::install(&sink);
    QString picture;
    // The preview runs modally; the picture is taken from inside it.
    Dialogs::setHandler([&](QDialog* d) {
        d->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QTimer::singleShot(800, [&, d] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
            d->reject();
        });
        d->exec();
    });

    QList<int> buildings;
    for (const ReportConditions::Choice& b :
         ReportConditions::buildings(f.state.db, ReportConditions::None))
        buildings << b.id;
    MenuReports::Answers answers;
    answers.from = QDate(2008, 11, 1);
    answers.to = QDate(2008, 11, 30);
    answers.buildings = ReportConditions::buildingCondition(buildings);
    for (const char* name : {"income-by-building", "lease-expiry", "owners"}) {
        const MenuReports::Definition* report = MenuReports::find(QLatin1String(name));
        picture = dir + QStringLiteral("/report-") + QLatin1String(name) + QStringLiteral(".png");
        MenuReports::run(*report, f.state.db, answers);
        if (!pdfDir.isEmpty()) {
            std::unique_ptr<Report> r = MenuReports::prepared(*report, f.state.db, answers);
            ReportOutput::write(*r, pdfDir + QLatin1Char('/') + QLatin1String(name) +
                                        QStringLiteral(".pdf"));
        }
    }
    return 0;
}
