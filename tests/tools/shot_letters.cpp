// Saves a picture of the letter editor and a merged letter as PDF for the user guide: run on an
// X display at 1366x768 under a window manager, e.g.
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tests/shot_letters docs/
#include "data/Clock.h"
#include "data/Database.h"
#include "letters/LetterPrint.h"
#include "letters/Letters.h"
#include "letters/Rtf.h"
#include "letters/ui/Tletters.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

// Two tenants in one building, each with an agreement and a rent charge; tenant 2 also owes a 70
// late fee, so it owes 1345 in all against tenant 1's 1150.
void addSample(Database& db)
{
    for (const char* sql : {
             "insert into owners (oid, code, name, address, city, state, zip, tel) values (1, "
             "'HARBOR', 'Harbor Holdings', '18 Quay Street', 'Madison', 'WI', '53703', "
             "'608-555-0140')",
             "insert into buildings (buildid, oid, description, address) values (1, 1, "
             "'Lakeview Apartments', '400 Shore Drive')",
             "insert into tenants (tid, id, firstname, lastname, address, city, state, "
             "postalcode) values (1, 'T1', 'Laura', 'Bennett', '400 Shore Drive, Apt 101', "
             "'Madison', 'WI', '53704')",
             "insert into tenants (tid, id, firstname, lastname, address, city, state, "
             "postalcode) values (2, 'T2', 'Marcus', 'Ortega', '400 Shore Drive, Apt 201', "
             "'Madison', 'WI', '53704')",
             "insert into apartments (apid, bid, suite, tid, agreeid, rent) values "
             "(1, 1, '101', 1, 1, 1150)",
             "insert into apartments (apid, bid, suite, tid, agreeid, rent) values "
             "(2, 1, '201', 2, 2, 1275)",
             "insert into agreements (rid, apid, tid, rent, damage, latefee, perday) values "
             "(1, 1, 1, 1150, 1150, 35, 5)",
             "insert into agreements (rid, apid, tid, rent, damage, latefee, perday) values "
             "(2, 2, 2, 1275, 1275, 35, 5)",
             "insert into charges (chid, tid, apid, type, fordate, amt) values "
             "(1, 1, 1, 'Rent', '2024-03-01', 1150)",
             "insert into charges (chid, tid, apid, type, fordate, amt) values "
             "(2, 2, 2, 'Rent', '2024-03-01', 1275)",
             "insert into charges (chid, tid, apid, type, fordate, amt) values "
             "(3, 2, 2, 'Late fee', '2024-03-08', 70)",
         })
        db.exec(QLatin1String(sql));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The clock is fixed before the fixture exists, so everything the fixture builds already sees
    // the fixed day and time.
    Clock::setFixed(QDate(2024, 3, 15), QTime(10, 30));
    ShellFixture f(false);
    f.prepare(addSample);
    TMain& main = f.start();
    main.showMaximized();

    // The stored late-rent letter is dereferenced without a check, so that letter must already
    // exist in the template.
    const Letters::Letter letter = *Letters::load(f.state.db, Letters::LateRent);
    QTextDocument doc;
    Rtf::load(letter.body, &doc);
    // The body, converted from RTF into doc, is merged for the list {1, 2}, which matches the TIDs
    // that addSample inserts.
    const auto report = LetterPrint::report(f.state.db, doc, {1, 2});
    QString error;
    // A failed PDF only prints a warning; the editor picture is still taken.
    if (!ReportOutput::writePdf(*report, dir + QStringLiteral("/letter.pdf"), &error))
        qWarning("%s", qPrintable(error));

    // The editor gets the same letter, with the maximized main window as its parent.
    Tletters editor(f.state, letter, &main);
    editor.show();
    // Placing the caret waits 300 ms, so the editor is on screen and its text is loaded before it
    // is searched.
    QTimer::singleShot(300, [&] {
        // The caret in the bold line, so that the toolbar shows it.
        QTextCursor c = editor.textArea()->document()->find(QStringLiteral("Re: Rent"));
        // Clearing the selection leaves the caret at the end of the found words instead of
        // highlighting them.
        c.clearSelection();
        editor.textArea()->setTextCursor(c);
    });
    // grab() renders only the editor widget, without a window frame; quitting then ends app.exec()
    // below.
    QTimer::singleShot(900, [&] {
        editor.grab().save(dir + QStringLiteral("/letter-editor.png"));
        app.quit();
    });
    return app.exec();
}
