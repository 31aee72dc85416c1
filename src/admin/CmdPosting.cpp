/*
 * Posts charges from recurring-charge rows through the ledger's Posting class. post-due handles
 * every row that is due, and charge-ahead posts a chosen number of periods for one row. Both
 * commands check their numbers against MaxAheadDays and MaxPeriods before opening the database.
 * stoppedStatus turns the stop signal into the exit status that the other admin commands also
 * return when stopped.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/Posting.h"
#include "shell/StopSignals.h"

#include <optional>

namespace {

// Posting more than a year ahead is a slip, and far enough takes the due dates out of the
// engine's range.
constexpr int MaxAheadDays = 365;
// As many periods as the payment screen's Charge Ahead takes.
constexpr int MaxPeriods = 12;

} // namespace

// Follows the shell convention for a process ended by a signal, 128 plus the signal number; e.g.
// signal 15 gives 143.
int stoppedStatus()
{
    return 128 + StopSignals::signalNumber();
}

int cmdPostDue(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage =
        "Usage: keystead-admin post-due PATH [--today YYYY-MM-DD] [--ahead-days N]\n";
    const auto parsed =
        parseAdminArgs(args, {{QStringLiteral("--today"), QStringLiteral("--ahead-days")}}, err);
    if (!parsed) {
        err << usage;
        return 2;
    }
    // The clock is fixed before posting, so due dates are judged against the given day.
    if (parsed->options.contains(QStringLiteral("--today"))) {
        const std::optional<QDate> today = dateOption(
            QStringLiteral("--today"), parsed->options.value(QStringLiteral("--today")), err);
        if (!today) {
            err << usage;
            return 2;
        }
        Clock::setFixed(*today);
    }
    std::optional<int> ahead;
    // Values from 0 to MaxAheadDays are accepted; without the option, the number of days is read
    // from the database below.
    if (parsed->options.contains(QStringLiteral("--ahead-days"))) {
        const auto days = wholeNumberOption(QStringLiteral("--ahead-days"),
                                            parsed->options.value(QStringLiteral("--ahead-days")),
                                            0, MaxAheadDays, err);
        if (!days) {
            err << usage;
            return 2;
        }
        ahead = int(*days);
    }

    Database db;
    if (!openForAdmin(db, parsed->path, err))
        return 1;
    try {
        // The setting is read only when --ahead-days was not given, so an explicit 0 is kept
        // rather than replaced.
        if (!ahead)
            ahead = Posting::chargeAheadDays(db);
    } catch (const DbError& e) {
        err << "keystead-admin: cannot read the days to charge ahead:\n" << e.message() << '\n';
        return 1;
    }

    Posting posting(db);
    // With the stop check set, a signal can end PostDueCharges early; the report's stopped flag
    // and rowsLeft then describe what remains.
    posting.setStopCheck(&StopSignals::requested);
    const PostingReport report = posting.PostDueCharges(*ahead);
    out << "Posted " << report.rowsPosted << " recurring charges up to " << SqlDate(Clock::today())
        << " (" << *ahead << " days ahead): " << report.chargesWritten << " charges written, "
        << report.rowsCompleted << " recurring charges completed.\n";
    // Skipped rows are listed first and do not end posting, but they turn an otherwise clean run's
    // status into 1.
    for (const PostingSkip& s : report.skipped)
        err << "keystead-admin: skipped recurring charge " << s.recId << ": " << s.reason << '\n';
    // A failure takes precedence over a stop: it is reported with status 1 even if a signal also
    // arrived.
    if (!report.ok()) {
        err << "keystead-admin: posting stopped";
        if (report.failedRecId)
            err << " at recurring charge " << report.failedRecId << " (nothing of it was written)";
        err << ":\n" << report.error << '\n';
        return 1;
    }
    if (report.stopped) {
        err << "keystead-admin: stopped by " << StopSignals::name(StopSignals::signalNumber())
            << "; what was posted is committed, " << report.rowsLeft
            << " recurring charges are left for the next run.\n";
        return stoppedStatus();
    }
    return report.skipped.isEmpty() ? 0 : 1;
}

int cmdChargeAhead(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage = "Usage: keystead-admin charge-ahead PATH --recid N --periods N\n";
    const auto parsed =
        parseAdminArgs(args, {{QStringLiteral("--recid"), QStringLiteral("--periods")}}, err);
    if (!parsed) {
        err << usage;
        return 2;
    }
    for (const char* option : {"--recid", "--periods"}) {
        if (!parsed->options.contains(QLatin1String(option))) {
            err << "keystead-admin: " << option << " is missing\n" << usage;
            return 2;
        }
    }
    const auto recId = recordNumberOption(QStringLiteral("--recid"),
                                          parsed->options.value(QStringLiteral("--recid")), err);
    // --periods is parsed only when --recid is good, so a bad --recid gives one message, not two.
    const auto periods = recId
                             ? wholeNumberOption(QStringLiteral("--periods"),
                                                 parsed->options.value(QStringLiteral("--periods")),
                                                 1, MaxPeriods, err)
                             : std::nullopt;
    if (!recId || !periods) {
        err << usage;
        return 2;
    }

    Database db;
    if (!openForAdmin(db, parsed->path, err))
        return 1;
    try {
        const std::optional<RecurRow> row = RecurRow::load(db, *recId);
        if (!row) {
            err << "keystead-admin: there is no recurring charge with RECID " << *recId << '\n';
            return 1;
        }
        // Posting past the end date of a finished row would bill a period the row never had.
        if (row->completed) {
            err << "keystead-admin: recurring charge " << *recId
                << " is completed; no further charges are posted\n";
            return 1;
        }
        Posting posting(db);
        // The return value is compared with Posting::Completed to tell whether this posting
        // finished the row.
        const int result = posting.PostChargesAhead(*row, int(*periods));
        // The row is reloaded after posting to show its new next date; if it cannot be found, the
        // date is printed blank.
        const std::optional<RecurRow> after = RecurRow::load(db, *recId);
        out << "Wrote " << posting.lastChargeCount() << " charges for recurring charge " << *recId
            << "; it is " << (result == Posting::Completed ? "now completed" : "still active")
            << ", next date " << (after ? SqlDate(after->nextDate) : QString()) << ".\n";
        return 0;
    } catch (const PostingError& e) {
        // recId is always set here, because the try block is reached only after the checks above.
        err << "keystead-admin: recurring charge " << *recId << " was not posted: " << e.message()
            << '\n';
    } catch (const DbError& e) {
        err << "keystead-admin: posting failed; nothing was written:\n" << e.message() << '\n';
    }
    return 1;
}
