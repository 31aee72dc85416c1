/*
 * Exercises the search pickers directly on a test database, without the shell. Typing in the
 * search edit or changing the field box filters the list again, and the selected row's key and
 * text are handed back. The data covers case-insensitive matching, quotes, and % and _ taken
 * literally. It also covers a wait list with a repeated tenant, and buildings whose owner's
 * address must not match. Tests that install a MessageRecorder on Messages uninstall it before
 * they end.
 */
#include "data/Database.h"
#include "records/ui/Pickers.h"
#include "shell/ui/TFSelStat.h"
#include "support/Gui.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

void fill(Database& db)
{
    // Names are picked so that each case has near misses. "sm" matches Smith, Goldsmith and SMART
    // by last name, but Smitty only by first name.
    for (const char* sql : {
             "insert into tenants (tid, id, firstname, lastname) values (1, 'T1', 'Ann', 'Smith')",
             "insert into tenants (tid, id, firstname, lastname) values (2, 'T2', 'Bob', "
             "'Goldsmith')",
             "insert into tenants (tid, id, firstname, lastname) values (3, 'T3', 'Cy', 'SMART')",
             "insert into tenants (tid, id, firstname, lastname) values (4, 'T4', 'Smitty', "
             "'Jones')",
             "insert into tenants (tid, id, firstname, lastname) values (5, 'T5', 'Dan', "
             "'O''Brien')",
             "insert into tenants (tid, id, firstname, lastname) values (6, 'T6', 'Eve', 'Kim')",
             // Eve waits twice over and is still listed once.
             "insert into waitlist (wid, tid) values (1, 2)",
             "insert into waitlist (wid, tid) values (2, 6)",
             "insert into waitlist (wid, tid) values (3, 6)",
             "insert into vendors (vid, name) values (12, '50% Off Paint')",
             "insert into vendors (vid, name) values (13, '500 Supplies')",
             "insert into vendors (vid, name) values (14, 'A_B Co')",
             "insert into vendors (vid, name) values (15, 'AxB Co')",
             // Owners have addresses too: the building's own must be searched.
             "insert into owners (oid, code, address) values (1, 'ABC', '5 Elm St')",
             "insert into owners (oid, code, address) values (2, 'DEF', '7 Main Rd')",
             "insert into buildings (buildid, oid, description, address, owner) "
             "values (10, 1, 'Tower', '1 Main St', 'Def Trust')",
             "insert into buildings (buildid, oid, description, address) values (11, 2, 'Annex', "
             "'9 Oak Ave')",
             "insert into apartments (apid, bid, suite, tid, agreeid) values (100, 10, 'B2', -1, "
             "-1)",
             "insert into apartments (apid, bid, suite, tid, agreeid) values (101, 10, 'A1', -1, "
             "-1)",
             "insert into apartments (apid, bid, suite, tid, agreeid) values (102, 11, 'C3', -1, "
             "-1)",
         })
        db.exec(QLatin1String(sql));
}

// Builds the picker named by kind. Any other kind gives a tenant picker, in wait-list mode only
// for "waitlist".
std::unique_ptr<SearchPicker> make(Database& db, const QString& kind)
{
    if (kind == QLatin1String("building"))
        return std::make_unique<TSelBuild>(db);
    if (kind == QLatin1String("unit"))
        return std::make_unique<TFSelApart>(db);
    if (kind == QLatin1String("vendor"))
        return std::make_unique<TSelVen>(db);
    auto t = std::make_unique<TSelTen>(db);
    t->setWaitListMode(kind == QLatin1String("waitlist"));
    return t;
}

// The keys of the listed rows, in order, and that the first one is selected.
QString listedIds(SearchPicker& p)
{
    // Each row is selected in turn because selectedId reads the current selection. The first row
    // is selected again afterwards. Keys are joined by commas, as in "2,3,1".
    QStringList ids;
    QAbstractItemModel* m = p.list()->model();
    for (int row = 0; row < m->rowCount(); ++row) {
        p.list()->selectRow(row);
        ids << QString::number(p.selectedId());
    }
    if (m->rowCount() > 0)
        p.list()->selectRow(0);
    return ids.join(QLatin1Char(','));
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void searchAsYouType_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("ids");
        // The text is typed first and the field chosen after, so each row also shows that
        // a change of field filters again.
        QTest::newRow("sm in last names, any case") << "tenant"
                                                    << "sm"
                                                    << "Lastname"
                                                    << "2,3,1";
        QTest::newRow("sm in first names") << "tenant"
                                           << "sm"
                                           << "Firstname"
                                           << "4";
        // Blanks filter nothing, so every tenant is listed by last name: Goldsmith, Jones, Kim,
        // O'Brien, SMART, Smith.
        QTest::newRow("blanks list all, by field") << "tenant"
                                                   << "   "
                                                   << "Lastname"
                                                   << "2,4,6,5,3,1";
        QTest::newRow("a quote") << "tenant"
                                 << "o'b"
                                 << "Lastname"
                                 << "5";
        // Eve has two waitlist rows but appears once, and Ann, who is not waiting, does not
        // appear.
        QTest::newRow("wait list, all") << "waitlist"
                                        << ""
                                        << "Lastname"
                                        << "2,6";
        QTest::newRow("wait list, sm") << "waitlist"
                                       << "sm"
                                       << "Lastname"
                                       << "2";
        // "0%" must not match 500 Supplies, which it would if % acted as a wildcard. Likewise
        // "a_b" must not match AxB Co.
        QTest::newRow("percent is literal") << "vendor"
                                            << "0%"
                                            << "Name"
                                            << "12";
        QTest::newRow("underscore is literal") << "vendor"
                                               << "a_b"
                                               << "Name"
                                               << "14";
        // Only Tower's own address contains Main; Annex is left out even though its owner's
        // address does.
        QTest::newRow("building address, not owner's") << "building"
                                                       << "main"
                                                       << "Address"
                                                       << "10";
        // The Owner field searches the owner's code, DEF, so Annex matches and not Tower, whose
        // owner column holds Def Trust.
        QTest::newRow("building owner is the code") << "building"
                                                    << "def"
                                                    << "Owner"
                                                    << "11";
        // Units sort by suite, A1, B2, C3, and "ANN" in Description finds the unit of building
        // Annex.
        QTest::newRow("units by suite") << "unit"
                                        << ""
                                        << "Suite"
                                        << "101,100,102";
        QTest::newRow("units by building") << "unit"
                                           << "ANN"
                                           << "Description"
                                           << "102";
    }
    void searchAsYouType()
    {
        QFETCH(QString, picker);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, ids);
        TestDb t;
        fill(t.db());
        MessageRecorder messages;
        Messages::install(&messages);
        auto p = make(t.db(), picker);
        p->searchEdit()->setText(text);
        // The field is set after the text, so matching relies on a field change re-filtering. The
        // test fails if the picker shows any message.
        p->fieldBox()->setCurrentText(field);
        QCOMPARE(p->fieldBox()->currentText(), field);
        QCOMPARE(listedIds(*p), ids);
        QCOMPARE(messages.texts(), QStringList());
        Messages::install(nullptr);
    }

    void handBack()
    {
        TestDb t;
        fill(t.db());
        TSelTen tenants(t.db());
        // A tenant picker opens on the ID field with every tenant listed and the first, tenant 1,
        // selected.
        QCOMPARE(tenants.fieldBox()->currentText(), QStringLiteral("ID"));
        QCOMPARE(tenants.selectedId(), 1); // opened on every tenant, first selected
        tenants.fieldBox()->setCurrentText(QStringLiteral("Lastname"));
        tenants.searchEdit()->setText(QStringLiteral("O'B"));
        // The selected tenant's text is the first name, a space, then the last name.
        QCOMPARE(tenants.selectedText(), QStringLiteral("Dan O'Brien"));
        TSelVen vendors(t.db());
        vendors.searchEdit()->setText(QStringLiteral("0%"));
        QCOMPARE(vendors.selectedIdText(), QStringLiteral("12"));
        TSelBuild buildings(t.db());
        buildings.searchEdit()->setText(QStringLiteral("tow"));
        QCOMPARE(buildings.selectedText(), QStringLiteral("Tower"));
    }

    // OK on an empty list shows one warning and keeps the dialog open. After the search is cleared
    // and every vendor is listed again, OK accepts.
    void okOnAnEmptyResultStaysOpen()
    {
        TestDb t;
        fill(t.db());
        MessageRecorder messages;
        Messages::install(&messages);
        DialogScript dialogs;
        bool stayedOpen = false;
        dialogs.then([&](QDialog* d) {
            type(d, "searchEdit", QStringLiteral("zzz"));
            click(d, "okButton");
            stayedOpen = d->isVisible();
            type(d, "searchEdit", QString());
            click(d, "okButton");
        });
        TSelVen vendors(t.db());
        QCOMPARE(Dialogs::exec(&vendors), int(QDialog::Accepted));
        QVERIFY(stayedOpen);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, QStringLiteral("No item Selected"));
        QCOMPARE(messages.shown[0].caption, QStringLiteral("item"));
        QCOMPARE(messages.shown[0].icon, Message::Warning);
        Messages::install(nullptr);
    }

    // Refresh lists every unit again but leaves the typed "a1" in the search edit.
    void refreshListsAllAndKeepsTheText()
    {
        TestDb t;
        fill(t.db());
        TFSelApart units(t.db());
        type(&units, "searchEdit", QStringLiteral("a1"));
        QCOMPARE(listedIds(units), QStringLiteral("101"));
        click(&units, "refreshButton");
        QCOMPARE(listedIds(units), QStringLiteral("101,100,102"));
        QCOMPARE(units.searchEdit()->text(), QStringLiteral("a1"));
    }

    void statusPickerKeepsItsChoice()
    {
        // shared() returns one instance, so a choice made in it is still there at the next call.
        // It starts on row 0, "ALL " with a trailing space, and row 2 reads RESOLVED.
        TFSelStat& first = TFSelStat::shared();
        QCOMPARE(first.selectedIndex(), 0);
        QCOMPARE(first.selectedText(), QStringLiteral("ALL "));
        first.findChild<QListWidget*>(QStringLiteral("statusList"))->setCurrentRow(2);
        QCOMPARE(&TFSelStat::shared(), &first);
        QCOMPARE(TFSelStat::shared().selectedText(), QStringLiteral("RESOLVED"));
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
