#include "data/Database.h"
#include "support/TestDb.h"

#include <QTest>
#include <optional>
#include <utility>

namespace {

// Whether a reminder with this key is stored, as any later reader would see it.
bool stored(Database& db, int remId)
{
    return db.scalar(
                 QStringLiteral("select count(*) from reminders where remid = %1").arg(900 + remId))
               .toInt() > 0;
}

void add(Database& db, int remId)
{
    db.exec(
        QStringLiteral("insert into reminders (remid, title) values (%1, 'R')").arg(900 + remId));
}

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void commitKeepsAndTheEndOfScopeUndoes()
    {
        TestDb t;
        {
            Transaction tx(t.db());
            add(t.db(), 1);
            tx.commit();
            QVERIFY(!tx.isOpen());
        }
        {
            Transaction tx(t.db());
            add(t.db(), 2);
        }
        QVERIFY(!t.db().inTransaction());
        QVERIFY(stored(t.db(), 1));
        QVERIFY(!stored(t.db(), 2));
    }

    // An inner one joins the open one: its commit keeps nothing yet, the outer decides.
    void anInnerOneLeavesCommitToTheOuter()
    {
        TestDb t;
        {
            Transaction outer(t.db());
            Transaction inner(t.db());
            QVERIFY(!inner.owns());
            add(t.db(), 1);
            inner.commit();
            QVERIFY(t.db().inTransaction());
        }
        QVERIFY(!stored(t.db(), 1));
    }

    // The work of an object that holds its transaction across a dialog.
    void movedTheNewOwnerDecides()
    {
        TestDb t;
        std::optional<Transaction> held;
        {
            Transaction tx(t.db());
            add(t.db(), 1);
            held.emplace(std::move(tx));
            QVERIFY(!tx.isOpen());
        } // the moved-from one undoes nothing
        QVERIFY(held->isOpen());
        add(t.db(), 2);
        held->commit();
        QVERIFY(stored(t.db(), 1) && stored(t.db(), 2));

        // Committed, it may begin the next piece of work in its place.
        *held = Transaction(t.db());
        QVERIFY(held->isOpen());
        add(t.db(), 3);
        held.reset();
        QVERIFY(!stored(t.db(), 3));

        // Given another, it first undoes what it held.
        Transaction holder(t.db());
        add(t.db(), 4);
        Transaction target(std::move(holder));
        target = std::move(holder);
        QVERIFY(!target.isOpen());
        QVERIFY(!t.db().inTransaction());
        QVERIFY(!stored(t.db(), 4));
    }

    void rollbackUndoesAtOnceAndEndsIt()
    {
        TestDb t;
        Transaction tx(t.db());
        add(t.db(), 1);
        tx.rollback();
        QVERIFY(!t.db().inTransaction());
        QVERIFY(!stored(t.db(), 1));
        add(t.db(), 2); // on its own now
        tx.commit();    // nothing left to commit
        QVERIFY(stored(t.db(), 2));
    }

    void ownRefusesToJoin()
    {
        TestDb t;
        Transaction open(t.db());
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction::own(t.db()));
        QVERIFY(open.isOpen());
        open.commit();
        Transaction mine = Transaction::own(t.db());
        QVERIFY(mine.owns() && mine.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
