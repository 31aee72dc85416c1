#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

class Database;
struct MailMessage;
struct MailSettings;

// Who gets a bulk e-mail and what it says, without any window.
namespace MailRules {

enum Kind
{
    LateRent = 1,
    ExpiringLeases = 2,
    Custom = 3,
};

// The subject sent when the template's is empty.
inline const QString UnspecifiedSubject = QStringLiteral("<Unspecified Subject>");
// The days question takes whole numbers in this range.
constexpr int MinDays = 1;
constexpr int MaxDays = 365;

// One MAIL row.
struct MailTemplate
{
    int kind = 0;
    QString subject;
    QString introduction;
    QString signoff;

    // The kind's row; a missing row is first stored with the default texts of a new database.
    // Throws DbError.
    static MailTemplate load(Database& db, int kind);
    // Throws DbError (also for a character the database cannot hold).
    void save(Database& db) const;

    QString subjectToSend() const;
};

// A tenant offered on the mailing list.
struct Recipient
{
    int tid = 0;
    QString ref;     // TENANTS.ID
    QString name;    // first name, one blank, last name
    QString address; // DAT1 as stored
};

// The tenants a kind selects for DAYS, in TID order.
struct Selection
{
    // Every tenant the rule selects, with or without an address.
    int matched = 0;
    // Those whose address is not blank.
    QList<Recipient> recipients;
};

// Late rent: tenants owing a charge of positive amount dated more than DAYS days before today
// (DAYS = 1: two or more days ago).
// Expiring leases: tenants living in a unit whose agreement ends within DAYS days, that is
// from today to today + DAYS, both included; leases that have already ended are not
// selected. The message states the end date by the same comparison.
// Custom: every tenant (DAYS is not used); the user picks by hand.
// Throws DbError.
Selection select(Database& db, int kind, int days);

// The days question's label and, when no tenant matches, what the user is told.
QString daysQuestion(int kind);
QString nothingMatches(int kind);

// What the configure dialog's example shows: line break, introduction, line break, a sample
// listing for the kind, line break, sign-off.
QString examplePreview(int kind, const QString& introduction, const QString& signoff);

// The body for TENANT: line break, introduction, line break, the tenant's listing, line break,
// sign-off. Dates in LOCALE's short format. Nothing when there is nothing left to tell the
// tenant (no charge owed any more, no lease ending in the days): such a message is not sent.
// Kind 3 has no listing. Throws DbError.
std::optional<QString> composeBody(Database& db, const MailTemplate& mail, int tid, int days,
                                   const QLocale& locale = QLocale());

// The whole message for one recipient, from the settings' sender.
MailMessage message(const MailSettings& settings, const MailTemplate& mail,
                    const Recipient& recipient, const QString& body);

} // namespace MailRules
