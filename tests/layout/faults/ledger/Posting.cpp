/*
 * Begins work on the database, commits twice, then opens and commits a Transaction.
 */
#include "ledger/Posting.h"
#include "shell/Startup.h"
#include "shell/ui/TMain.h"

void post(Database& db)
{
    db.begin();
    m_state.db.commit();
    Transaction tx(db);
    tx.commit();
}
