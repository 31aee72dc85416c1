/*
 * Decides who gets which bulk e-mail, and writes the body each recipient receives. select() picks
 * tenants by kind: overdue charges, leases ending within a number of days, or all. composeBody()
 * re-reads the same tables per tenant and joins introduction, listing and sign-off, and message()
 * wraps the result with the sender's settings. MailTemplate reads and writes the MAIL row of a
 * kind, recreating a missing row from the seed script. Reads that stop are checked with
 * checkRead(), so a failed fetch raises DbError instead of looking like no rows.
 */
#include "letters/MailRules.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Money.h"
#include "data/NewDatabase.h"
#include "letters/MailMessage.h"
#include "letters/MailSettings.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace MailRules {

namespace {

QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    db.execPrepared(q);
    return q;
}

// A read that ends on an error is not taken for the end of the rows.
void checkRead(const QSqlQuery& q)
{
    // nextRow() returning false can mean either; the query's last error tells a failure from the
    // end of the rows.
    if (q.lastError().isValid())
        throw DbError(q.lastError().text(), q.lastQuery());
}

// The column order is fixed: TID, ID, first name, last name, DAT1; select() reads them by
// position.
const QString TenantColumns =
    QStringLiteral("select t.TID, t.ID, t.FIRSTNAME, t.LASTNAME, t.DAT1 from TENANTS t ");

// The units a tenant lives in whose agreement ends between the two bound dates.
const QString EndingLeases = QStringLiteral("from APARTMENTS a join AGREEMENTS g on g.RID = "
                                            "a.AGREEID where g.LEASEEND between ? and ? ");

// The default row of KIND as a new database has it.
QString defaultRowStatement(int kind)
{
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT INTO MAIL\\s*\\([^)]*\\)\\s*VALUES\\s*\\(\\s*(\\d+)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : NewDatabase::scriptStatements(QStringLiteral("seed.sql"))) {
        const auto m = insert.match(statement);
        if (m.hasMatch() && m.captured(1).toInt() == kind)
            return statement;
    }
    // Empty when seed.sql has no MAIL row for the kind; load() then throws.
    return QString();
}

} // namespace

MailTemplate MailTemplate::load(Database& db, int kind)
{
    const QString sql =
        QStringLiteral("select SUBJECT, INTRODUCTION, SIGNOFF from MAIL where ID = ?");
    QSqlQuery q = run(db, sql, {kind});
    // checkRead() comes first, so that a read error is not taken for a missing row and answered
    // with an insert.
    if (!nextRow(q)) {
        checkRead(q);
        const QString statement = defaultRowStatement(kind);
        if (statement.isEmpty())
            throw DbError(QStringLiteral("There is no e-mail of kind %1.").arg(kind));
        {
            Transaction t(db);
            db.exec(statement);
            t.commit();
        }
        // Re-run after the commit, so the returned template holds the row as the database stored
        // it.
        q = run(db, sql, {kind});
        if (!nextRow(q)) {
            checkRead(q);
            throw DbError(
                QStringLiteral("The e-mail texts of kind %1 could not be stored.").arg(kind));
        }
    }
    MailTemplate m;
    m.kind = kind;
    m.subject = q.value(0).toString();
    // INTRODUCTION goes through memoText() here and memoBytes() in save(); SUBJECT and SIGNOFF are
    // plain strings.
    m.introduction = Database::memoText(q.value(1));
    m.signoff = q.value(2).toString();
    return m;
}

void MailTemplate::save(Database& db) const
{
    Transaction t(db);
    run(db,
        QStringLiteral("update MAIL set SUBJECT = ?, INTRODUCTION = ?, SIGNOFF = ? where ID = ?"),
        {subject, Database::memoBytes(introduction), signoff, kind});
    t.commit();
}

QString MailTemplate::subjectToSend() const
{
    // A subject of blanks only also gets the fixed one; any other subject is sent untrimmed.
    return subject.trimmed().isEmpty() ? UnspecifiedSubject : subject;
}

Selection select(Database& db, int kind, int days)
{
    const QDate today = Clock::today();
    QSqlQuery q;
    // Example: DAYS 10 on the 20th binds the 10th, so a tenant is chosen when any positive charge
    // is dated before the 10th.
    if (kind == LateRent) {
        q = run(db,
                TenantColumns + QStringLiteral("where exists (select 1 from CHARGES c where "
                                               "c.TID = t.TID and c.AMT > 0 and c.FORDATE < ?) "
                                               "order by t.TID"),
                {today.addDays(-days)});
    } else if (kind == ExpiringLeases) {
        // Leases ending from today through today plus DAYS, both days included.
        q = run(db,
                TenantColumns + QStringLiteral("where exists (select 1 ") + EndingLeases +
                    QStringLiteral("and a.TID = t.TID) order by t.TID"),
                {today, today.addDays(days)});
    } else if (kind == Custom) {
        // Custom takes every tenant; only the address test below leaves any out.
        q = run(db, TenantColumns + QStringLiteral("order by t.TID"), {});
    } else {
        throw DbError(QStringLiteral("No tenants are selected for e-mail of kind %1.").arg(kind));
    }
    Selection s;
    while (nextRow(q)) {
        // Every tenant found is counted, so matched minus the recipients gives those left out for
        // having no address.
        ++s.matched;
        const QString address = q.value(4).toString();
        // Column 4 is DAT1, taken as the address; a null or blank one skips the tenant.
        if (address.trimmed().isEmpty())
            continue;
        s.recipients << Recipient{q.value(0).toInt(), q.value(1).toString(),
                                  q.value(2).toString() + QLatin1Char(' ') + q.value(3).toString(),
                                  address};
    }
    // Checked after the loop, so that a fetch error midway throws instead of returning a short
    // list.
    checkRead(q);
    return s;
}

QString daysQuestion(int kind)
{
    return kind == LateRent
               ? QStringLiteral("Send mail for Tenants whose rent and charges are overdue by")
               : QStringLiteral("Send mail for tenants whose leases would be expiring in ");
}

QString nothingMatches(int kind)
{
    return kind == LateRent
               ? QStringLiteral("No rental items are overdue by the number of days given.")
               : QStringLiteral("No tenant matches your criteria!");
}

QString examplePreview(int kind, const QString& introduction, const QString& signoff)
{
    QString sample;
    // Fixed sample rows, not read from the database, laid out like composeBody()'s listing.
    if (kind == LateRent)
        sample =
            QStringLiteral("Type      Due     Amt\n") + QString(26, QLatin1Char('-')) +
            QStringLiteral("\nRent   6-04-2007       600.00\nRent    7-04-2007       600.00\n");
    else if (kind == ExpiringLeases)
        sample = QStringLiteral("Lease Expires on: 7-18-2007");
    // The same frame as composeBody(): a leading line break, introduction, listing, sign-off;
    // other kinds get an empty sample line.
    return QLatin1Char('\n') + introduction + QLatin1Char('\n') + sample + QLatin1Char('\n') +
           signoff;
}

std::optional<QString> composeBody(Database& db, const MailTemplate& mail, int tid, int days,
                                   const QLocale& locale)
{
    const QDate today = Clock::today();
    QString listing;
    // Example: with DAYS 10, charges 40 and 5 days old are both listed, though only the older one
    // made select() choose the tenant.
    if (mail.kind == LateRent) {
        // Every positive charge dated before today, also those owed for fewer than DAYS days.
        QSqlQuery q = run(db,
                          QStringLiteral("select TYPE, FORDATE, AMT from CHARGES where TID = ? "
                                         "and AMT > 0 and FORDATE < ? order by FORDATE, CHID"),
                          {tid, today});
        QString lines;
        while (nextRow(q))
            lines += q.value(0).toString().toUpper() + QStringLiteral("     (") +
                     DateText::show(q.value(1).toDate(), locale) + QStringLiteral("     ") +
                     Money::fromVariant(q.value(2)).format() + QStringLiteral(")\n");
        checkRead(q);
        // Nothing owed any more gives no body; MailBatch marks the tenant Skipped.
        if (lines.isEmpty())
            return std::nullopt;
        listing = QStringLiteral("Type     DateDue     Amount\n") + QString(31, QLatin1Char('-')) +
                  QLatin1Char('\n') + lines;
    } else if (mail.kind == ExpiringLeases) {
        // "first 1" with this order takes the earliest ending lease, with APID breaking ties; the
        // binds are the two dates and then the tenant.
        QSqlQuery q = run(db,
                          QStringLiteral("select first 1 g.LEASEEND ") + EndingLeases +
                              QStringLiteral("and a.TID = ? order by g.LEASEEND, a.APID"),
                          {today, today.addDays(days), tid});
        if (!nextRow(q)) {
            checkRead(q);
            return std::nullopt;
        }
        listing = QStringLiteral("Your lease would expire on: ") +
                  DateText::show(q.value(0).toDate(), locale);
    }
    // For Custom neither branch runs, so the listing stays empty and a body is always returned.
    return QLatin1Char('\n') + mail.introduction + QLatin1Char('\n') + listing + QLatin1Char('\n') +
           mail.signoff;
}

MailMessage message(const MailSettings& settings, const MailTemplate& mail,
                    const Recipient& recipient, const QString& body)
{
    MailMessage m;
    // Sender and recipient are trimmed, and no attachments are added.
    m.fromName = settings.fromName.trimmed();
    m.fromAddress = settings.fromAddress.trimmed();
    m.to = recipient.address.trimmed();
    m.subject = mail.subjectToSend();
    m.body = body;
    return m;
}

} // namespace MailRules
