// Saves a picture of a payment invoice in the preview for the user guide: run under Xvfb with
// a window manager, e.g. DISPLAY=:1 build/tests/shot_invoice docs/ (screen 1366x768).
#include "data/Clock.h"
#include "data/Database.h"
#include "reports/Letterhead.h"
#include "reports/TRepInvoice.h"
#include "reports/ui/ReportPreview.h"
#include "support/Gui.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The folder for the pictures is the first argument, or the current directory when none is
    // given.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    ShellFixture f(false);
    // The clock is fixed to the same day that the stored payment below is dated.
    Clock::setFixed(QDate(2008, 3, 5));
    f.prepare([](Database& db) {
        const char* info[] = {"Harbor Property Management",
                              "400 Shore Drive",
                              "Suite 200",
                              "Madison",
                              "WI",
                              "53703",
                              "(608) 555-0142"};
        // Each of the seven texts goes into the SETUP row whose SETUPORDER is its position plus
        // one, so info[0] fills row 1 and info[6] fills row 7; the loop count must match the
        // array.
        for (int i = 0; i < 7; ++i)
            db.exec(QStringLiteral("update setup set str = '%1' where setuporder = %2")
                        .arg(QLatin1String(info[i]))
                        .arg(i + 1));
        // Payment 1027 adds up: 200 cash plus 1045 by check gives a PAYTOTAL of 1245, which is the
        // 1150 rent, the 75 parking and 20 of the 45 late fee; the 25 still owed on the fee brings
        // DUETOTAL to 1270.
        for (const char* sql : {
                 "insert into tenants (tid, id, firstname, lastname) values (1, 'T1', 'Laura', "
                 "'Bennett')",
                 "insert into buildings (buildid, description) values (1, 'Lakeview Apartments')",
                 "insert into apartments (apid, bid, suite, tid, agreeid) values (1, 1, '101', 1, "
                 "-1)",
                 // Payment 1027 stored: the charges lowered by what it paid on each.
                 "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
                 "values (1, 1, 1, 'Rent', '2008-03-01', 0, 1150, 0)",
                 "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
                 "values (2, 1, 1, 'Parking', '2008-03-01', 0, 75, 0)",
                 "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
                 "values (3, 1, 1, 'Rent Late Fee', '2008-02-15', 25, 45, 0)",
                 "insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, paytotal, "
                 "duetotal, applied) values (1027, 1, 1, '2008-03-05', 200, 1045, 0, 1245, 1270, "
                 "1245)",
                 "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
                 "values (1, 1027, 1, 'Rent', '2008-03-01', '2008-03-05', 1150)",
                 "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
                 "values (2, 1027, 2, 'Parking', '2008-03-01', '2008-03-05', 75)",
                 "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
                 "values (3, 1027, 3, 'Rent Late Fee', '2008-02-15', '2008-03-05', 20)",
             })
            db.exec(QLatin1String(sql));
    });
    f.state.db.Connect(f.databasePath());
    // The letterhead is read back from the SETUP rows written above.
    f.state.OwnerInfo = Letterhead::load(f.state.db);
    ReportPreviewSink sink;
    // Report output goes to the preview sink, whose dialog is then passed to the handler below.
    ReportOutput::install(&sink);
    // The preview runs modally; the picture is taken from inside it.
    Dialogs::setHandler([&](QDialog* d) {
        d->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        // The timer starts before exec(), so it fires inside the dialog's modal loop after the
        // dialog has had 800 ms to lay out and paint.
        QTimer::singleShot(800, [&, d] {
            // Window 0 grabs the whole screen, so the picture also shows the frame the window
            // manager draws.
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                dir + QStringLiteral("/invoice-preview.png"));
            // Rejecting ends exec(), which lets previewStored return and main finish without ever
            // starting an event loop of its own.
            d->reject();
        });
        d->exec();
    });
    TRepInvoice::previewStored(f.state, 1027);
    return 0;
}
