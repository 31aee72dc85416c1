/*
 * Builds a new database filled with a generated portfolio of the requested size, using a seed that
 * defaults to 2008. It creates the file and switches off forced writes. It then fills the file
 * through generatePortfolio while echoing each step, switches forced writes back on, and prints
 * the counts and the time taken. Every failure after the file exists removes the file, so a
 * half-built database is not left behind. A stop signal ends the run with the status from
 * stoppedStatus.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/NewDatabase.h"
#include "shell/StopSignals.h"
#include "tools/PortfolioGenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

int cmdGenerate(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage =
        QStringLiteral("Usage: keystead-admin generate PATH --size small|large|huge [--seed N] "
                       "[--today YYYY-MM-DD]\n");
    if (args.isEmpty()) {
        err << usage;
        return 2;
    }
    const QString path = args.first();
    QString sizeName;
    quint32 seed = 2008;
    QDate today;
    // Every option takes a value, so each pass consumes two words; "--seed" as the last word is
    // reported as needing a value rather than read past the end.
    for (int i = 1; i < args.size(); ++i) {
        const QString option = args.at(i);
        if (i + 1 >= args.size()) {
            err << "keystead-admin: " << option << " needs a value\n" << usage;
            return 2;
        }
        const QString value = args.at(++i);
        bool ok = true;
        if (option == QLatin1String("--size")) {
            sizeName = value;
        } else if (option == QLatin1String("--seed")) {
            // The full quint32 range is allowed, so the value fits the cast below; on a bad value
            // n is empty and ok turns false before seed is used.
            const auto n = wholeNumberOption(option, value, 0, 0xffffffff, err);
            ok = n.has_value();
            seed = quint32(n.value_or(0));
        } else if (option == QLatin1String("--today")) {
            const auto d = dateOption(option, value, err);
            ok = d.has_value();
            today = d.value_or(QDate());
        } else {
            err << "keystead-admin: unknown option " << option << '\n';
            ok = false;
        }
        if (!ok) {
            err << usage;
            return 2;
        }
    }
    // Size is checked after the loop, so a missing --size (an empty name) is caught the same way
    // as a misspelt one.
    const PortfolioSize size = PortfolioSize::named(sizeName);
    if (!size.isValid()) {
        err << "keystead-admin: --size must be small, large, huge or tiny\n" << usage;
        return 2;
    }
    // The clock is fixed before anything is generated, so the portfolio and the closing summary
    // follow the given day.
    if (today.isValid())
        Clock::setFixed(today);

    QString error;
    if (!NewDatabase::create(path, &error)) {
        err << "keystead-admin: cannot create " << path << ":\n" << error << '\n';
        return 1;
    }
    // Nothing is lost when the computer stops while the portfolio is written (it is written
    // again): the pages go out without waiting for the disk, and the file gets forced writes
    // back at the end like any new database.
    if (!Database::isRemote(path) && !Database::setForcedWrites(path, false, &error)) {
        QFile::remove(path);
        err << "keystead-admin: cannot prepare " << path << ":\n" << error << '\n';
        return 1;
    }
    // Timing covers opening, generating and finishing, but not creation; milliseconds are shown as
    // seconds, e.g. 12345 ms prints 12.345.
    QElapsedTimer timer;
    timer.start();
    PortfolioCounts counts;
    {
        // The braces make the connection go out of scope before forced writes are switched back on
        // below.
        Database db;
        if (!openForAdmin(db, path, err)) {
            QFile::remove(path);
            return 1;
        }
        try {
            counts = generatePortfolio(
                db, size, seed,
                [&](const QString& step) {
                    out << "  " << step << '\n';
                    out.flush();
                },
                &StopSignals::requested);
        } catch (const DbError& e) {
            // Inside this block the connection is dropped before the file is removed, on both the
            // error path and the stop path.
            db.Disconnect();
            QFile::remove(path);
            err << "keystead-admin: generating failed:\n" << e.message() << '\n';
            return 1;
        }
        if (counts.stopped) {
            // Half a portfolio measures nothing.
            db.Disconnect();
            QFile::remove(path);
            err << "keystead-admin: stopped by " << StopSignals::name(StopSignals::signalNumber())
                << "; the unfinished " << path << " was removed.\n";
            return stoppedStatus();
        }
    }
    // This runs only after a complete portfolio; a failure here still deletes the file rather than
    // leave it with forced writes off.
    if (!Database::isRemote(path) && !Database::setForcedWrites(path, true, &error)) {
        QFile::remove(path);
        err << "keystead-admin: cannot finish " << path << ":\n" << error << '\n';
        return 1;
    }
    out << "Generated " << path << " (" << sizeName << ", seed " << seed << ", today "
        << Clock::today().toString(Qt::ISODate) << ") in " << timer.elapsed() / 1000.0
        << " s: " << counts.agreements << " agreements, " << counts.charges << " charges, "
        << counts.payments << " payments, " << counts.openCharges << " charges open\n";
    return 0;
}
