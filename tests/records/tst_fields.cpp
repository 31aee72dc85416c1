// The number, date and text fields of the record dialogs: what a column cannot hold, or what
// makes no sense in it, is refused on OK with a message naming the field, and nothing is stored.
#include "data/Clock.h"
#include "records/ui/TFApart.h"
#include "shell/ui/DateField.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/TestLocale.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Pinned through Clock in init, so anything that reads the current day sees the same date on every
// run.
const QDate Today(2026, 3, 15);

// One owner with one building; unit 10 is let to tenant 1 under agreement 5.
void addPortfolio(Database& db)
{
    // The generators are set to 100 so that rows a dialog adds get ids clear of the seeded ones.
    // Apartment 10 (suite 101) gives the unit and recurring dialogs an existing building and unit
    // to open on.
    for (const char* sql : {
             "insert into owners (oid, code) values (1, 'ZED')",
             "insert into buildings (buildid, oid, description) values (1, 1, 'Maple Court')",
             "insert into tenants (tid, id, firstname) values (1, 'JS', 'John')",
             "insert into apartments (apid, bid, suite, tid, agreeid, rent) values "
             "(10, 1, '101', 1, 5, 900)",
             "insert into agreements (rid, apid, tid, rent) values (5, 10, 1, 900)",
             "set generator gen_apartments_id to 100",
             "set generator gen_buildings_id to 100",
             "set generator gen_recur_id to 100",
             "set generator gen_tenants_id to 100",
         })
        db.exec(QLatin1String(sql));
}

// Fills what a dialog needs besides the field under test.
void fillRequired(QDialog* d, const QString& dialog)
{
    // Fills the other fields each dialog needs, so the message checked comes from the field under
    // test. Suite "102" is what boundsAreStored later looks up.
    if (dialog == QLatin1String("unit")) {
        type(d, "suiteEdit", QStringLiteral("102"));
        type(d, "rentEdit", QStringLiteral("800"));
    } else if (dialog == QLatin1String("building")) {
        child<QComboBox>(d, "ownerBox")->setCurrentIndex(0);
        type(d, "descriptionEdit", QStringLiteral("Birch House"));
    } else if (dialog == QLatin1String("recurring")) {
        child<QComboBox>(d, "typeBox")->setCurrentIndex(0);
        child<QComboBox>(d, "frequencyBox")->setCurrentIndex(0);
        type(d, "amountEdit", QStringLiteral("25"));
    } else if (dialog == QLatin1String("tenant")) {
        type(d, "idEdit", QStringLiteral("MJ"));
    }
}

// Types into a box or a date field.
void enter(QDialog* d, const QString& field, const QString& text)
{
    // Each kind of widget is looked up by its object name: a DateField gets its inner line edit
    // set, a QPlainTextEdit gets plain text, and anything else is typed through the shared type
    // helper.
    if (auto* date = d->findChild<DateField*>(field))
        date->lineEdit()->setText(text);
    else if (auto* box = d->findChild<QPlainTextEdit*>(field))
        box->setPlainText(text);
    else
        type(d, qPrintable(field), text);
}

// Opens the dialog through its screen, as the user does.
void open(ShellFixture& f, const QString& dialog)
{
    // The unit and recurring dialogs are opened from the apartments window once the seeded
    // building 1 and unit 10 are selected. The building and tenant dialogs open from New on their
    // own windows.
    if (dialog == QLatin1String("unit") || dialog == QLatin1String("recurring")) {
        f.main->command(QStringLiteral("apartments"))->trigger();
        auto* units =
            qobject_cast<TFApart*>(f.main->openChildWindow(QStringLiteral("apartments"))->widget());
        QVERIFY(units->selectBuilding(1));
        QVERIFY(units->selectUnit(10));
        click(units, dialog == QLatin1String("unit") ? "newButton" : "addRecurButton");
    } else {
        const QString key = dialog == QLatin1String("building") ? QStringLiteral("buildings")
                                                                : QStringLiteral("tenants");
        f.main->command(key)->trigger();
        click(f.main->openChildWindow(key)->widget(), "newButton");
    }
}

// Sums the rows of five tables in one query through Firebird's one-row rdb$database table. A total
// unchanged after a refused OK shows that nothing was added to any of them.
int rows(ShellFixture& f)
{
    return f.state.db
        .scalar(QStringLiteral("select (select count(*) from apartments) + (select count(*) "
                               "from buildings) + (select count(*) from recur) + (select "
                               "count(*) from tenants) + (select count(*) from charges) from "
                               "rdb$database"))
        .toInt();
}

} // namespace

class TestFields : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Clock::setFixed(Today);
        // A United Kingdom locale makes dates read day first, so "30/2/2020" means 30 February and
        // "32/1" a 32nd of January.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void cleanup()
    {
        // Restores the clock and the default locale so later tests are not bound to this date and
        // locale.
        Clock::reset();
        QLocale::setDefault(TestLocale::fixed());
    }

    void refusedWithAMessageAndNothingStored_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The ranges follow SMALLINT (-32768 to 32767) and INTEGER (up to 2147483647). The lower
        // bound is 0 where a negative count makes no sense; only Floor allows negatives.
        const QString bedrooms =
            QStringLiteral("The # Bedrooms field must be a whole number from 0 to 32767!");
        QTest::newRow("half a bedroom") << "unit"
                                        << "bedroomsEdit"
                                        << "2.5" << bedrooms;
        // 40000 is above the SMALLINT top of 32767; in 606, 3000000000 is above the INTEGER top of
        // 2147483647.
        QTest::newRow("bedrooms beyond SMALLINT") << "unit"
                                                  << "bedroomsEdit"
                                                  << "40000" << bedrooms;
        QTest::newRow("bedrooms in words") << "unit"
                                           << "bedroomsEdit"
                                           << "three" << bedrooms;
        QTest::newRow("no bathroom less")
            << "unit"
            << "bathroomsEdit"
            << "-1"
            << "The # Bathrooms field must be a whole number from 0 to 32767!";
        QTest::newRow("floor beyond SMALLINT")
            << "unit"
            << "floorEdit"
            << "99999"
            << "The Floor field must be a whole number from -32768 to 32767!";
        QTest::newRow("a part of a square foot")
            << "unit"
            << "squareFootageEdit"
            << "612.5"
            << "The Square Footage field must be a whole number from 0 to 9999999999999!";
        QTest::newRow("units beyond INTEGER")
            << "building"
            << "apartmentsEdit"
            << "3000000000"
            << "The # Apartments field must be a whole number from 0 to 2147483647!";
        // 2020 is a leap year, but February still has only 29 days, so 30/2/2020 is refused.
        QTest::newRow("purchase date that is none") << "building"
                                                    << "purchaseDateEdit"
                                                    << "30/2/2020"
                                                    << "The Purchase Date field is not a date!";
        QTest::newRow("start date that is none") << "recurring"
                                                 << "startDateEdit"
                                                 << "32/1"
                                                 << "The Start Date field is not a date!";
        QTest::newRow("end date left blank") << "recurring"
                                             << "endDateEdit"
                                             << ""
                                             << "The End Date field is blank!";
        QTest::newRow("birth date that is none") << "tenant"
                                                 << "dobEdit"
                                                 << "1980/13/40"
                                                 << "The Dob field is not a date!";
        // Texts: a character the database cannot keep is refused before anything is stored,
        // wherever the box stands, so nothing typed is lost.
        const QString unstorable = QStringLiteral(
            "The character %1 cannot be stored: the database keeps Western European text "
            "(Windows-1252) only. Please replace or remove it.");
        QTest::newRow("a building name out of the character set")
            << "building"
            << "descriptionEdit" << QStringLiteral("Łódź Court")
            << unstorable.arg(QStringLiteral("\"Ł\" (U+0141)"));
        QTest::newRow("an employer on the second tab")
            << "tenant"
            << "employerEdit" << QStringLiteral("Café ✓")
            << unstorable.arg(QStringLiteral("\"✓\" (U+2713)"));
        // ¥ and € both exist in Windows-1252, so the message names ₿, the first character that
        // cannot be stored.
        QTest::newRow("notes on the fourth tab")
            << "tenant"
            << "notesEdit" << QStringLiteral("Paid ¥ 20 and € 5 in ₿")
            << unstorable.arg(QStringLiteral("\"₿\" (U+20BF)"));
    }
    void refusedWithAMessageAndNothingStored()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ShellFixture f(false);
        f.prepare(addPortfolio);
        f.start();
        const int before = rows(f);
        bool stayedOpen = false;
        bool fieldShown = false;
        f.dialogs.then([&](QDialog* d) {
            fillRequired(d, dialog);
            enter(d, field, typed);
            click(d, "okButton");
            stayedOpen = d->isVisible();
            // The refused field is the one in view, with the keyboard.
            QWidget* w = d->findChild<QWidget*>(field);
            QWidget* focus = d->focusWidget();
            fieldShown = w->isVisible() && (focus == w || w->isAncestorOf(focus));
            click(d, "cancelButton");
        });
        open(f, dialog);
        QVERIFY(f.dialogs.done());
        QVERIFY(stayedOpen);
        QVERIFY(fieldShown);
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.shown.at(0).icon, Message::Warning);
        // The total is unchanged from before the dialog opened, so the refusal stored nothing in
        // any of the five tables.
        QCOMPARE(rows(f), before);
    }

    // The bounds themselves are stored as typed.
    void boundsAreStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::newRow("a basement floor") << "floorEdit"
                                          << "-2"
                                          << "floor";
        QTest::newRow("most bedrooms") << "bedroomsEdit"
                                       << "32767"
                                       << "bedrooms";
        QTest::newRow("no bathroom") << "bathroomsEdit"
                                     << "0"
                                     << "bathrooms";
        // The spaces around 1250 are dropped before storing, which is why the expected value is
        // typed.trimmed().
        QTest::newRow("square footage") << "squareFootageEdit"
                                        << " 1250 "
                                        << "squarefootage";
    }
    void boundsAreStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        ShellFixture f(false);
        f.prepare(addPortfolio);
        f.start();
        f.dialogs.then([&](QDialog* d) {
            fillRequired(d, QStringLiteral("unit"));
            enter(d, field, typed);
            click(d, "okButton");
        });
        open(f, QStringLiteral("unit"));
        // No message at all: each bound is accepted.
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(
            f.state.db
                .scalar(QStringLiteral("select %1 from apartments where suite='102'").arg(column))
                .toLongLong(),
            typed.trimmed().toLongLong());
    }
};

QTEST_MAIN(TestFields)
#include "tst_fields.moc"
