#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <stdexcept>

class Database;

// Why a statement cannot be made (a tenant that does not exist, a range the wrong way round).
class StatementRefused : public std::runtime_error
{
public:
    explicit StatementRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One line of a tenant's statement: a charge as billed, or a payment with what it paid on the
// tenant's charges, and the balance after it.
struct StatementLine
{
    enum Kind
    {
        Charge,
        LateFee,
        Payment,
    };
    Kind kind = Charge;
    QDate date;
    int id = 0; // CHID of a charge, TRANSID of a payment
    QString description;
    Money charged;
    Money paid;
    Money balance;
};

// A tenant's statement of account over a date range: the balance carried in from before the
// range, every charge (as billed, on its date) and every payment (on the day it was made) in
// date order with the running balance, and the closing balance.
//
// The charges are the tenant's own (CHARGES.TID) and a payment counts with what its lines paid
// on them, so the balance at any day is what was billed less what was paid, and the closing
// balance of a range that reaches the last activity is the tenant's open AMT. A voided payment
// no longer exists and does not appear; the charges it paid are owed again.
struct TenantStatement
{
    int tid = 0;
    QString tenantNumber;
    QString tenantName;
    QString building;
    QString suite;
    QString email; // DAT1, where the tenant screen keeps the e-mail address
    QDate from;
    QDate to;
    Money opening;
    QList<StatementLine> lines;
    Money charged; // total of the range's charges
    Money paid;    // total of the range's payments
    Money closing;

    // Reads the statement; a charge and a payment on the same day list the charge first.
    // Throws StatementRefused for a tenant that does not exist or FROM after TO, DbError.
    static TenantStatement load(Database& db, int tid, const QDate& from, const QDate& to);
};
