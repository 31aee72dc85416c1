/*
 * Drives a unit's maintenance log through the shell's screens, then checks both what the screens
 * show and what the maintenance table stores. Each test builds a Log. A Log pins the clock to
 * Today, seeds the database, opens the apartments window on building 1, and resets the clock when
 * it is destroyed. Dialogs are scripted ahead of time: a handler queued on f.dialogs serves the
 * next dialog that opens. Each handler must therefore be queued before the click that raises its
 * dialog, and a handler can queue another for a dialog opened from inside its own. Rows are read
 * back by mainid afterwards to prove what was saved.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "records/ui/TFApart.h"
#include "records/ui/TFLogForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace {

// A fixed day handed to Clock::setFixed, so the default dates of a new order can be compared with
// an exact value.
const QDate Today(2024, 3, 15);

// Maple Court has units 101 (two orders) and 102 (one); Zed Tower has no units.
void addLog(Database& db)
{
    // Rows go in dependency order: owner, buildings, units, vendors, then orders. Order 2 has no
    // vendor, and order 3 has no type, status or priority. The quote in O'Hara is doubled for SQL.
    // The generator is set so that the next new order gets mainid 101, the key the tests read
    // back.
    for (
        const char* sql : {
            "insert into owners (oid, code) values (1, 'ZED')",
            "insert into buildings (buildid, oid, description) values (1, 1, 'Maple Court')",
            "insert into buildings (buildid, oid, description) values (2, 1, 'Zed Tower')",
            "insert into apartments (apid, bid, suite, tid, agreeid) values (10, 1, '101', -1, -1)",
            "insert into apartments (apid, bid, suite, tid, agreeid) values (11, 1, '102', -1, -1)",
            "insert into vendors (vid, name) values (1, 'Acme Plumbing')",
            "insert into vendors (vid, name) values (2, 'Bolt Electric')",
            "insert into vendors (vid, name) values (3, 'O''Hara Roofing')",
            "insert into maintenance (mainid, apid, ldate, description, type, status, priority, "
            "vendor, cost) values (1, 10, '2024-01-05', 'Leaky tap', 'REPAIR', 'OPEN', 'HIGH', 1, "
            "80)",
            "insert into maintenance (mainid, apid, ldate, description, type, status, priority) "
            "values (2, 10, '2024-02-01', 'Meter', 'METER READING', 'CLOSED', 'LOW')",
            "insert into maintenance (mainid, apid, ldate, description, vendor) values "
            "(3, 11, '2024-02-10', 'Broken window', 2)",
            "set generator gen_maintenance_id to 100",
        })
        db.exec(QLatin1String(sql));
}

// Gathers the display text of column c for each model row, top to bottom. An empty model gives an
// empty list.
QStringList column(QTableView* view, int c)
{
    QStringList values;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        values << view->model()->index(r, c).data().toString();
    return values;
}

// Per-test fixture: once constructed, the apartments window is open with building 1 selected,
// ready for open().
struct Log
{
    // The clock is fixed before prepare and start, so any date taken while the shell starts, and
    // after, is Today.
    Log() : f(false)
    {
        Clock::setFixed(Today);
        f.prepare(addLog);
        f.start();
        // The command is triggered first. openChildWindow then returns the window it opened, and
        // that window's widget is cast to TFApart.
        f.main->command(QStringLiteral("apartments"))->trigger();
        units =
            qobject_cast<TFApart*>(f.main->openChildWindow(QStringLiteral("apartments"))->widget());
        units->selectBuilding(1);
    }
    ~Log() { Clock::reset(); }

    // Opens the log of the unit; STEP works in it and closes it.
    void open(int apId, const std::function<void(TFLogForm*)>& step)
    {
        // The step's handler is queued before the maintenance button is clicked, because the log
        // dialog is served as it opens. Verifying done() afterwards makes the test fail if the
        // scripted dialogs did not run through.
        units->selectUnit(apId);
        f.dialogs.then([step](QDialog* d) {
            auto* log = qobject_cast<TFLogForm*>(d);
            QVERIFY(log);
            step(log);
            click(d, "closeButton");
        });
        click(units, "maintenanceButton");
        QVERIFY(f.dialogs.done());
    }
    // Reads the named columns of one maintenance row by key; the column text is spliced into the
    // SQL as given. An empty list means no row has that mainid, which tests use to prove that a
    // row was never stored or was deleted.
    QVariantList stored(const QString& columns, int mainId)
    {
        QSqlQuery q =
            f.state.db.select(QStringLiteral("select %1 from maintenance where mainid = %2")
                                  .arg(columns)
                                  .arg(mainId));
        QVariantList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i);
        return values;
    }

    ShellFixture f;
    TFApart* units = nullptr;
};

// Returns the date held by the DateField with this object name in the dialog.
QDate shownDate(QDialog* d, const char* field)
{
    return child<DateField>(d, field)->date();
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT
private slots:
    // Unit 10 must list only its own two orders, with vendor names joined in; unit 11 lists its
    // single order.
    void logListsTheSelectedUnitsOrders()
    {
        Log l;
        l.open(10, [](TFLogForm* log) {
            QCOMPARE(log->windowTitle(), QStringLiteral("Maintenance Log"));
            QTableView* grid = log->list()->grid();
            QStringList titles;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            // The header texts are pinned exactly as shown, including the trailing space in
            // "Vendor " and the upper-case "COST".
            QCOMPARE(titles, (QStringList{"Date", "Description", "Type", "Status", "Vendor ",
                                          "Priority", "COST"}));
            QCOMPARE(column(grid, 1), (QStringList{"Leaky tap", "Meter"}));
            // Order 2 has no vendor, so its vendor cell is empty rather than missing.
            QCOMPARE(column(grid, 4), (QStringList{"Acme Plumbing", ""}));
            // The stored cost of 80 is shown with two decimals.
            QCOMPARE(column(grid, 6).value(0), QStringLiteral("80.00"));
            QVERIFY(log->list()->printButton()->isEnabled());
            QCOMPARE(log->list()->fieldBox()->count(), 3);
        });
        l.open(11, [](TFLogForm* log) {
            QCOMPARE(column(log->list()->grid(), 1), QStringList{"Broken window"});
        });
        // A building without units: nothing is selected.
        l.units->selectBuilding(2);
        click(l.units, "maintenanceButton");
        QCOMPARE(l.f.messages.texts(), QStringList{"No apartment has been selected!"});
        QCOMPARE(l.f.messages.shown[0].icon, Message::NoIcon);
        QCOMPARE(l.f.messages.shown[0].caption, Titles::Program);
    }

    // Today in the three dates, no choice made, no vendor: stored so.
    void newOrderStartsToday()
    {
        Log l;
        // The order dialog's handler is queued inside the log step, before newButton is clicked,
        // since the order dialog opens from the log.
        l.open(10, [&](TFLogForm* log) {
            l.f.dialogs.then([](QDialog* d) {
                QCOMPARE(shownDate(d, "dateEdit"), Today);
                QCOMPARE(shownDate(d, "invoiceDateEdit"), Today);
                QCOMPARE(shownDate(d, "completedEdit"), Today);
                for (const char* box : {"typeBox", "statusBox", "priorityBox", "vendorBox"})
                    QCOMPARE(child<QComboBox>(d, box)->currentText(), QString());
                type(d, "descriptionEdit", QStringLiteral("Paint the hall"));
                // A date may be changed before OK.
                child<DateField>(d, "completedEdit")
                    ->lineEdit()
                    ->setText(QStringLiteral("4/1/2024"));
                click(d, "okButton");
            });
            click(log, "newButton");
            // After OK, unit 10 lists three orders: its two old ones and the new one.
            QCOMPARE(column(log->list()->grid(), 1).size(), 3);
        });
        // The typed "4/1/2024" is read month first and stored as April 1. The other two dates keep
        // their Today default.
        QCOMPARE(l.stored("apid, ldate, invdate, compdate", 101),
                 (QVariantList{10, Today, Today, QDate(2024, 4, 1)}));
        // Untouched choice boxes, no vendor and a blank cost are all stored as NULL, not as empty
        // text or zero.
        for (const QVariant& v : l.stored("type, status, priority, vendor, cost", 101))
            QVERIFY(v.isNull());
    }

    // Each row makes the order dialog refuse OK with one warning. "5,5" fails because its comma
    // does not separate groups of three digits. "1.005" has three decimals. April 31 does not
    // exist.
    void orderDialogChecks_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("invoiceDate"); // typed; empty: today's stays
        QTest::addColumn<QString>("message");
        QTest::newRow("blank description") << " "
                                           << "5"
                                           << ""
                                           << "The description field cannot be blank";
        QTest::newRow("cost not a number")
            << "Gutter"
            << "5,5"
            << ""
            << "Cost: \"5,5\" is not a valid amount: the group separator \",\" belongs only "
               "between groups of digits, as in 1,234.50.";
        QTest::newRow("three decimals")
            << "Gutter"
            << "1.005"
            << ""
            << "Cost: \"1.005\" is not a valid amount: at most two decimals are allowed.";
        QTest::newRow("a date that is none") << "Gutter"
                                             << "5"
                                             << "4/31/2024"
                                             << "The Invoice Date field is not a date!";
    }
    // A refused OK must leave the dialog visible, so the handler cancels it. Afterwards no row 101
    // may exist, and the shared Maint table must not be left in editing state.
    void orderDialogChecks()
    {
        QFETCH(QString, description);
        QFETCH(QString, cost);
        QFETCH(QString, invoiceDate);
        QFETCH(QString, message);
        Log l;
        l.open(10, [&](TFLogForm* log) {
            l.f.dialogs.then([&](QDialog* d) {
                type(d, "descriptionEdit", description);
                type(d, "costEdit", cost);
                if (!invoiceDate.isEmpty())
                    child<DateField>(d, "invoiceDateEdit")->lineEdit()->setText(invoiceDate);
                click(d, "okButton");
                QVERIFY(d->isVisible());
                click(d, "cancelButton");
            });
            click(log, "newButton");
        });
        QCOMPARE(l.f.messages.texts(), QStringList{message});
        QCOMPARE(l.f.messages.shown[0].icon, Message::Warning);
        QVERIFY(l.stored("mainid", 101).isEmpty());
        QVERIFY(!l.f.state.tables().Maint->isEditing());
    }

    // The choices as words, the cost exact, the vendor from the list or through "&Search".
    void editOrderWithChoicesAndVendor()
    {
        Log l;
        l.open(10, [&](TFLogForm* log) {
            l.f.dialogs.then([](QDialog* d) {
                // Editing order 1 shows its stored values: REPAIR, Acme Plumbing, and a cost of 80
                // with two decimals.
                QCOMPARE(child<QComboBox>(d, "typeBox")->currentText(), QStringLiteral("REPAIR"));
                QCOMPARE(child<QComboBox>(d, "vendorBox")->currentText(),
                         QStringLiteral("Acme Plumbing"));
                QCOMPARE(child<QLineEdit>(d, "costEdit")->text(), QStringLiteral("80.00"));
                child<QComboBox>(d, "typeBox")
                    ->setCurrentText(QStringLiteral("REGULAR MAINTENANCE"));
                child<QComboBox>(d, "statusBox")->setCurrentText(QStringLiteral("POSTPONED"));
                child<QComboBox>(d, "vendorBox")->setCurrentText(QStringLiteral("Bolt Electric"));
                // A comma used as a group separator is accepted, so "1,234.56" is read as 1234.56.
                type(d, "costEdit", QStringLiteral("1,234.56"));
                click(d, "okButton");
            });
            click(log, "editButton");
            QCOMPARE(column(log->list()->grid(), 4).value(0), QStringLiteral("Bolt Electric"));
            // The picker's handler is nested inside the order dialog's handler because
            // vendorSearchButton opens the picker from that dialog. The search "o'h", quote
            // included, must leave O'Hara Roofing, which OK hands back to the vendor box.
            l.f.dialogs.then([&l](QDialog* d) {
                l.f.dialogs.then([](QDialog* picker) {
                    QCOMPARE(picker->objectName(), QStringLiteral("TSelVen"));
                    type(picker, "searchEdit", QStringLiteral("o'h"));
                    click(picker, "okButton");
                });
                click(d, "vendorSearchButton");
                QCOMPARE(child<QComboBox>(d, "vendorBox")->currentText(),
                         QStringLiteral("O'Hara Roofing"));
                click(d, "okButton");
            });
            click(log, "editButton");
        });
        // Priority was not touched, so it keeps HIGH. The vendor is stored as its id, 3.
        QCOMPARE(l.stored("type, status, priority, vendor", 1),
                 (QVariantList{"REGULAR MAINTENANCE", "POSTPONED", "HIGH", 3}));
        // The cost is compared in Money units, so the check is on the exact amount whatever
        // variant type the column returns.
        QCOMPARE(Dataset::toMoney(l.stored("cost", 1).value(0)).units(),
                 Money::parse("1234.56").units());
    }

    void deleteAsks()
    {
        Log l;
        // Answers are consumed in order. The first delete is refused with No and both orders
        // remain; the second, answered Yes, deletes the selected first row, Leaky tap.
        l.f.messages.answers << Message::No << Message::Yes;
        l.open(10, [](TFLogForm* log) {
            click(log, "deleteButton");
            click(log, "deleteButton");
            QCOMPARE(column(log->list()->grid(), 1), QStringList{"Meter"});
        });
        QCOMPARE(
            l.f.messages.texts(),
            QStringList(2, QStringLiteral("Are you sure you want to delete the selected record?")));
        // Both confirmations carry the same text; the Yes one is checked for a warning icon.
        QCOMPARE(l.f.messages.shown[1].icon, Message::Warning);
        QVERIFY(l.stored("mainid", 1).isEmpty());
    }

    // A search left on by the last opening, with the shared search since set by another window
    // on a column the log lacks, would hide every order behind an empty Criteria box.
    void searchLeftOnIsOffAtTheNextOpening()
    {
        Log l;
        // A Status search for "clo" leaves only the CLOSED order, Meter, and the log is closed
        // with that search still on.
        l.open(10, [](TFLogForm* log) {
            log->list()->fieldBox()->setCurrentText(QStringLiteral("Status"));
            log->list()->criteriaEdit()->setText(QStringLiteral("clo"));
            click(log, "searchButton");
            QCOMPARE(column(log->list()->grid(), 1), QStringList{"Meter"});
        });
        // The shared search is then set to a NAME field that the log lacks. The next opening must
        // come up with empty criteria and both of unit 10's orders.
        l.f.state.SearchField = QStringLiteral("NAME");
        l.f.state.SearchText = QStringLiteral("Acme");
        l.open(10, [](TFLogForm* log) {
            QVERIFY(log->list()->criteriaEdit()->text().isEmpty());
            QCOMPARE(column(log->list()->grid(), 1), (QStringList{"Leaky tap", "Meter"}));
        });
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
