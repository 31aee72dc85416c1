/*
 * Qt Test cases for the cashbook categories window, the charge dialogs' type boxes and the
 * credit-card window, each run against its own started ShellFixture. Every dialog that opens is
 * handed to the next script queued with dialogs.then. A script may queue further scripts for
 * dialogs opened from inside it, so each one must be queued before the click that opens its
 * dialog. dialogs.done() then checks that all the scripts were used. Results are checked in the
 * widgets, in the recorded messages and by querying the database afterwards.
 */
#include "cashbook/ui/TCatForm.h"
#include "cashbook/ui/TCcardForm.h"
#include "data/Dataset.h"
#include "ledger/ui/TFormOT.h"
#include "ledger/ui/TRecurForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// Lists every card name in CCARDID order, so a before and after list can be compared position by
// position; an empty table gives an empty list.
QStringList cardNames(Database& db)
{
    QStringList names;
    QSqlQuery q = db.select(QStringLiteral("select NAME from ccards order by CCARDID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Builds a script for the category properties dialog: it types the name, sets the expense button
// only when asked and presses OK. Otherwise it leaves the dialog's default, which categoriesWindow
// checks is income.
DialogScript::Step category(const QString& name, bool expense)
{
    return [name, expense](QDialog* d) {
        type(d, "nameEdit", name);
        if (expense)
            child<QRadioButton>(d, "expenseButton")->setChecked(true);
        click(d, "okButton");
    };
}

} // namespace

class TestCategories : public QObject
{
    Q_OBJECT

private slots:
    // New categories start as income; a blank name is refused; two may share a name; delete
    // asks first. The window is the same one at every opening.
    void categoriesWindow()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        Database& db = f.state.db;
        // The remaining Garage row's CATID is later required to exceed this starting count.
        const int before = db.scalar(QStringLiteral("select count(*) from categories")).toInt();
        TCatForm* seen = nullptr;
        // The categories window opens modally from the command's trigger, so its whole session
        // runs inside this script.
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TCatForm*>(d);
            QVERIFY(form);
            seen = form;
            QCOMPARE(form->windowTitle(), QStringLiteral("Cashbook categories"));
            f.dialogs.then([](QDialog* prop) {
                QVERIFY(child<QRadioButton>(prop, "incomeButton")->isChecked());
                // A blank name is refused and the dialog must stay open. The same dialog then
                // takes "Garage" as an income category.
                type(prop, "nameEdit", QStringLiteral("   "));
                click(prop, "okButton");
                QVERIFY(prop->isVisible());
                type(prop, "nameEdit", QStringLiteral("Garage"));
                click(prop, "okButton");
            });
            click(form, "newButton");
            QCOMPARE(f.messages.texts().last(), QStringLiteral("The name field is blank!"));
            f.dialogs.then(category(QStringLiteral("Garage"), true));
            click(form, "newButton");

            // Search keeps to Name or Description in any letter case.
            form->list()->criteriaEdit()->setText(QStringLiteral("gara"));
            click(form, "searchButton");
            // "gara" matches both Garage rows; row 1 is the expense one, and that row is deleted
            // once the queued Yes answers the question.
            QCOMPARE(form->list()->grid()->model()->rowCount(), 2);
            QCOMPARE(form->list()->grid()->model()->index(1, 2).data().toString(),
                     QStringLiteral("Expense"));
            form->list()->grid()->selectRow(1);
            f.messages.answers << Message::Yes;
            click(form, "deleteButton");
            QCOMPARE(f.messages.shown.last().icon, Message::Warning);
            QCOMPARE(form->list()->grid()->model()->rowCount(), 1);
            click(form, "closeButton");
        });
        main.command(QStringLiteral("categories"))->trigger();
        // The search stays as it was left at the next opening.
        f.dialogs.then([&](QDialog* d) {
            // The second opening must hand over the very same TCatForm, which is why the pointer
            // kept from the first opening is still valid here.
            QCOMPARE(d, static_cast<QDialog*>(seen));
            QCOMPARE(seen->list()->criteriaEdit()->text(), QStringLiteral("gara"));
            click(d, "clearButton");
            click(d, "closeButton");
        });
        main.command(QStringLiteral("categories"))->trigger();
        QVERIFY(f.dialogs.done());
        // Only the income Garage should remain, stored with TYPE 1, because the expense one was
        // deleted; a second row would fail the last check.
        QSqlQuery q = db.select(
            QStringLiteral("select NAME, TYPE, CATID from categories where NAME = 'Garage'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 1);
        QVERIFY(q.value(2).toInt() > before);
        QVERIFY(!q.next());
    }

    // The type boxes of the one-time and the recurring charge dialogs list the category names
    // once each; "New..." opens the categories window, and a category made there becomes the
    // type. Closing the window without one keeps the type, even one that is no longer a
    // category's name.
    void chargeTypes_data()
    {
        // In the third row no category is made. The type must then stay "Old Fee", set through
        // setValues, although no category has that name.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("type");
        QTest::newRow("one-time, made") << "one-time"
                                        << "Key Replacement"
                                        << "Key Replacement";
        QTest::newRow("recurring, made") << "recurring"
                                         << "Key Replacement"
                                         << "Key Replacement";
        QTest::newRow("recurring, none made keeps an old type") << "recurring"
                                                                << ""
                                                                << "Old Fee";
    }

    void chargeTypes()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, made);
        QFETCH(QString, type);
        ShellFixture f(false);
        TMain& main = f.start();
        // The Rent category is added after start-up, so each charge dialog built below lists it,
        // and it must appear exactly once.
        f.state.db.exec(QStringLiteral("insert into categories (CATID, NAME, TYPE) values "
                                       "(gen_id(GEN_CATEGORIES_ID, 1), 'Rent', 1)"));
        // Declared after the fixture, the dialog is destroyed before the fixture and its main
        // window, which is the dialog's Qt parent.
        std::unique_ptr<QDialog> d;
        QComboBox* types = nullptr;
        if (dialog == QLatin1String("one-time")) {
            auto* ot = new TFormOT(f.state, &main);
            types = ot->typeBox();
            d.reset(ot);
        } else {
            auto* recur = new TRecurForm(f.state, &main);
            RecurringCharges::Values v;
            v.type = QStringLiteral("Old Fee");
            recur->setValues(v);
            types = recur->typeBox();
            d.reset(recur);
        }
        QStringList listed;
        for (int i = 0; i < types->count(); ++i)
            listed << types->itemText(i);
        QCOMPARE(listed.count(QStringLiteral("Rent")), 1);
        // The window here is the categories window opened by newTypeButton. A category made in it
        // should become the type box's current text.
        f.dialogs.then([&f, made](QDialog* window) {
            if (!made.isEmpty()) {
                f.dialogs.then(category(made, false));
                click(window, "newButton");
            }
            click(window, "closeButton");
        });
        click(d.get(), "newTypeButton");
        QVERIFY(f.dialogs.done());
        QCOMPARE(types->currentText(), type);
    }

    void categoriesNeedTheCashbookRight()
    {
        ShellFixture f(true);
        f.prepare([](Database& db) {
            db.exec(QStringLiteral("insert into users (WID, ID, FIRSTNAME, CASHBOOK) values (2, "
                                   "'CLERK', 'Clerk', 0)"));
        });
        // The queued script logs in as CLERK, the user inserted with CASHBOOK 0, so the categories
        // command must refuse with the rights message.
        f.dialogs.then(loginAs(QStringLiteral("CLERK")));
        TMain& main = f.start();
        main.command(QStringLiteral("categories"))->trigger();
        QCOMPARE(f.messages.texts().last(),
                 QStringLiteral("You do not have rights to access cashbook related entries!"));
        QVERIFY(f.dialogs.done());
    }

    // Inserting ignores letter case and blanks around the name, a quote included; the box is
    // emptied either way; delete takes the selected card without asking.
    void creditCards()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        Database& db = f.state.db;
        const QStringList before = cardNames(db);
        QVERIFY(before.contains(QStringLiteral("Visa")));
        f.dialogs.then([](QDialog* d) {
            auto* form = qobject_cast<TCcardForm*>(d);
            QVERIFY(form);
            // "VISA" matches the existing Visa in any letter case, and the two spellings of
            // Diner's Club count as one once trimmed. A blank name adds nothing. Only one card is
            // added, so the list reaches five rows, which presumes the template starts with four.
            for (const char* typed : {"VISA", "  Diner's Club  ", "diner's club", "   "}) {
                form->nameEdit()->setText(QLatin1String(typed));
                click(form, "insertButton");
                QVERIFY(form->nameEdit()->text().isEmpty());
            }
            QCOMPARE(form->list()->model()->rowCount(), 5);
            // Deletes the first listed card without a question. The later comparison takes this
            // row to be the lowest CCARDID.
            form->list()->selectRow(0);
            click(form, "deleteButton");
            QCOMPARE(form->list()->model()->rowCount(), 4);
            click(form, "closeButton");
        });
        main.command(QStringLiteral("creditCards"))->trigger();
        QVERIFY(f.dialogs.done());
        QStringList expected = before.mid(1);
        expected << QStringLiteral("Diner's Club");
        QCOMPARE(cardNames(db), expected);
        QVERIFY(f.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"
