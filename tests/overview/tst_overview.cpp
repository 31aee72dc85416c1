/*
 * Tests the overview window against the portfolio in PortfolioFixture. It covers opening from the
 * command and its button, the figures in the charts and their tables, the owner and building
 * filters, and the tenant list behind an arrears bar, from which Enter opens the payment screen.
 * It also covers opening at start-up when the setting is on. The clock is fixed to the fixture's
 * Today, so every age and month below is counted from that date.
 */
#include "data/Clock.h"
#include "ledger/ui/TChargeForm.h"
#include "overview/PortfolioFixture.h"
#include "overview/ui/TOverview.h"
#include "shell/ui/CommandBar.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QBarSet>
#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace PortfolioFigures;

namespace {

// Payments come after the portfolio, because they are applied to its charges.
void addAll(Database& db)
{
    addPortfolio(db);
    addPayments(db);
}

// Returns null when the overview sub-window is missing or does not hold a TOverview.
TOverview* overviewOf(TMain& main)
{
    QMdiSubWindow* w = main.openChildWindow(QStringLiteral("overview"));
    return w ? qobject_cast<TOverview*>(w->widget()) : nullptr;
}

QList<double> values(const QBarSet* set)
{
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

// A missing item reads as an empty string, so the rows stay aligned.
QStringList column(const QTableWidget* t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    // Tools > "&Overview" and the Main group's button open one window; its charts draw the
    // fixture's figures and its tables say the same in words.
    void chartsCarryTheFigures()
    {
        ShellFixture f(false);
        f.prepare(addAll);
        TMain& main = f.start();
        QAction* command = main.command(QStringLiteral("overview"));
        QVERIFY(command && command->isEnabled());
        QCOMPARE(command->text(), QStringLiteral("&Overview"));
        QToolButton* button =
            main.commandBar()->findChild<QToolButton*>(QStringLiteral("button_Overview"));
        QVERIFY(button);
        QVERIFY(main.commandBar()->buttons(0).contains(button));
        button->click();
        TOverview* o = overviewOf(main);
        QVERIFY(o);

        // Bands from current to over 90 days: Ann's rent due today 1000; Cy's parking 50; Ann's
        // rent from 31 days ago, 1000 - 400 = 600; nothing in 61 to 90; Bob's March rent 800, its
        // payment voided. Cy's July rent, posted ahead, is in no band.
        QCOMPARE(values(o->arrearsSet()), (QList<double>{1000, 50, 600, 0, 800}));
        QCOMPARE(column(o->arrearsTable(), 1),
                 (QStringList{"1,000.00", "50.00", "600.00", "0.00", "800.00", "2,450.00"}));
        // The total row is 3, not the band sum of 4, because Ann is counted once.
        QCOMPARE(column(o->arrearsTable(), 2), (QStringList{"1", "1", "1", "0", "1", "3"}));
        QCOMPARE(column(o->occupancyTable(), 1), (QStringList{"3", "1", "4", "1", "1", "1"}));

        const QList<double> income = values(o->incomeSet());
        // Twelve months ending with Today's month: index 11 is June 2026, index 1 is August 2025.
        QCOMPARE(income.size(), 12);
        QCOMPARE(income.at(1), 50.0);
        QCOMPARE(income.at(10), 400.0);
        // June takes Bob's 800 and Cy's 700, both paid on June dates; the 9999 entry from before
        // the window is not counted.
        QCOMPARE(income.at(11), 1500.0);
        QCOMPARE(values(o->expenseSet()).at(9), 150.0);
        QCOMPARE(o->netSeries()->count(), 12);
        // April has only the Boiler expense, so its net is -150.
        QCOMPARE(o->netSeries()->at(9).y(), -150.0);
        QCOMPARE(o->monthsTable()->item(9, 3)->text(), QStringLiteral("-150.00"));
        QCOMPARE(values(o->collectionSet()).at(11), 43.24);
        QCOMPARE(o->collectionTable()->item(11, 3)->text(), QStringLiteral("43.24 %"));

        // One owner, then one of its buildings.
        o->ownerCombo()->setCurrentIndex(o->ownerCombo()->findText(QStringLiteral("South")));
        QCOMPARE(o->buildingCombo()->count(), 2); // all, Oak House
        // South: only Cy's 50 and Bob's 800 remain.
        QCOMPARE(values(o->arrearsSet()), (QList<double>{0, 50, 0, 0, 800}));
        o->ownerCombo()->setCurrentIndex(0);
        o->buildingCombo()->setCurrentIndex(o->buildingCombo()->findText("Elm Court"));
        QCOMPARE(values(o->arrearsSet()), (QList<double>{1000, 0, 600, 0, 0}));
        QCOMPARE(column(o->occupancyTable(), 1).mid(0, 2), (QStringList{"1", "1"}));
        // The laundry income belongs to no unit, so a building filter leaves it out.
        QCOMPARE(values(o->incomeSet()).at(1), 0.0);

        // The command again brings the same window to the front.
        command->trigger();
        QCOMPARE(overviewOf(main), o);
        // Nothing along the way opened a dialog.
        QVERIFY(f.dialogs.done());
    }

    // A click on a bar lists the tenants behind it; Enter on one opens the payment screen for
    // that tenant, and what it recorded shows when it closes.
    void barClickListsTenants()
    {
        ShellFixture f(false);
        f.prepare(addAll);
        TMain& main = f.start();
        main.command(QStringLiteral("overview"))->trigger();
        TOverview* o = overviewOf(main);
        QVERIFY(o);
        QTableWidget* tenants = o->tenantsTable();
        // The tenant list is empty until a bar is clicked.
        QCOMPARE(tenants->rowCount(), 0);

        // Emitting clicked with a band index stands for a click on that bar.
        emit o->arrearsSet()->clicked(Over90);
        QCOMPARE(o->shownBand(), int(Over90));
        QCOMPARE(column(tenants, 0), QStringList{"Day, Bob"});
        QCOMPARE(column(tenants, 2), QStringList{"800.00"});
        emit o->arrearsSet()->clicked(Days31To60);
        QCOMPARE(column(tenants, 0), QStringList{"Lee, Ann"});
        QCOMPARE(column(tenants, 1), QStringList{"Elm Court, 1A"});
        QCOMPARE(column(tenants, 2), QStringList{"600.00"});
        // Ann's total owed across bands: 1000 + 600.
        QCOMPARE(column(tenants, 3), QStringList{"1,600.00"});
        emit o->arrearsSet()->clicked(Days61To90);
        // A band with no arrears lists nobody.
        QCOMPARE(tenants->rowCount(), 0);
        emit o->arrearsSet()->clicked(Current);
        QCOMPARE(column(tenants, 0), QStringList{"Lee, Ann"});

        // Ann pays her rent due today in the payment screen.
        f.dialogs.then([](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            QVERIFY(form);
            QCOMPARE(child<QLineEdit>(form, "nameEdit")->text(), QStringLiteral("Ann"));
            d->reject();
        });
        // The table needs focus and a current cell for Return to reach the chosen tenant.
        tenants->setFocus();
        tenants->setCurrentCell(0, 0);
        QTest::keyClick(tenants, Qt::Key_Return);
        QVERIFY(f.dialogs.done());
        // Exactly one dialog opened, the charge form.
        QCOMPARE(f.dialogs.seen, QStringList{"TChargeForm"});
        // Nothing was paid: the list stays as it was.
        QCOMPARE(column(tenants, 0), QStringList{"Lee, Ann"});
    }

    // Ticked in the options, the overview opens by itself at start-up.
    void opensAtStartup()
    {
        ShellFixture f(false);
        f.prepare(addAll);
        TMain& main = f.makeMain();
        // The setting is turned on before firstShowing, which is when the start-up steps run.
        main.state().settings.overviewAtStart = true;
        QVERIFY(main.firstShowing());
        QVERIFY(overviewOf(main));
    }
};

// Creates the QApplication and runs every slot of TestOverview.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
