#include "ledger/StartupPosting.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "ledger/Posting.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/StopSignals.h"

#include <QSqlQuery>

namespace StartupPosting {

bool hasLateCharges(Database& db)
{
    // Found through the open charges alone, which are few: the due dates' index would add
    // nearly every charge there is, since nearly all fell due before today.
    QSqlQuery q = db.prepare(
        QStringLiteral("select first 1 1 from charges where AMT > 0 and FORDATE + 0 < ?"));
    q.addBindValue(Clock::today());
    db.execPrepared(q);
    return nextRow(q);
}

bool hasExpiredLeases(Database& db)
{
    QSqlQuery q = db.select(QStringLiteral("Select * from apartments, agreements where "
                                           "agreements.rid=apartments.agreeid and leaseend<'") +
                            SqlDate(Clock::today()) + QStringLiteral("'"));
    return nextRow(q);
}

bool postAndWarn(AppState& state)
{
    Posting posting(state.db);
    // A stop signal ends the posting between recurring charges; the rest waits for the next start.
    posting.setStopCheck(&StopSignals::requested);
    const PostingReport report = posting.PostDueCharges(state.ChargeAheadDays);
    state.tables().Recurs->refresh();
    state.tables().Charges->refresh();
    if (!report.skipped.isEmpty()) {
        QStringList lines;
        for (const PostingSkip& s : report.skipped)
            lines << s.reason;
        Messages::warning(QStringLiteral("Some recurring charges could not be posted:\n") +
                          lines.join(QLatin1Char('\n')));
    }
    if (!report.ok()) {
        Messages::error(report.error);
        return false;
    }
    try {
        if (hasLateCharges(state.db))
            Messages::warning(QStringLiteral("There are late charges! Click on view late payments "
                                             "or press CTRL+L to view report!"));
        if (hasExpiredLeases(state.db))
            Messages::warning(
                QStringLiteral("There are expired leases! Press CTRL+E to view report"));
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    return true;
}

} // namespace StartupPosting
