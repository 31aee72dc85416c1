#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// The management fee: PERCENT of INCOME, worked out exactly and rounded once to the cent, half
// a cent away from zero (7.5 % of 1,234.57 is 92.59275, so 92.59). Throws MoneyError past the
// range.
Money managementFee(Money income, Money percent);

// An owner's account over a period: what the cashbook took in and paid out for the owner's
// units, the management fee on that income, the fees charged to the owner and the
// disbursements made, and what is left due to the owner.
//
// The income is the cashbook income of the owner's units in the period, as the income report
// by building counts it (entries of a unit, INCOME above 0); the expenses likewise (EXPENSE
// above 0). The fees are the owner's FEES rows dated in the period other than the management
// fee rows, which are this same fee charged and count once, as the fee worked out here. A
// disbursement lowers the balance by what went to the owner and to the reserve; the fees it
// kept back are among the fees charged.
struct OwnerAccount
{
    struct Unit
    {
        int buildId = 0;
        QString building;
        int apId = 0;
        QString suite;
        Money income;
        Money expenses;
    };
    struct Fee
    {
        int fid = 0;
        QDate date;
        QString description;
        QString category;
        Money amount;
    };
    struct Disbursement
    {
        int disId = 0;
        QDate date;
        QString reference;
        Money toOwner;
        Money reserve;
        Money feesKept;
    };

    int oid = 0;
    QString code;
    QString name;
    Money feePercent;
    QDate from;
    QDate to;
    // Units with cashbook entries in the period, by building and suite.
    QList<Unit> units;
    QList<Fee> fees;
    QList<Disbursement> disbursements;

    Money income;
    Money expenses;
    Money managementFee;
    Money feesCharged;
    Money disbursed; // to the owner and to the reserve
    // income - expenses - management fee - fees charged - disbursed
    Money balance;

    // Throws StatementRefused (TenantStatement.h) for an owner that does not exist or FROM
    // after TO, DbError.
    static OwnerAccount load(Database& db, int oid, const QDate& from, const QDate& to);
};

// The management fee rows of FEES: their category, and the period each was charged for.
namespace ManagementFees {

inline const QString Category = QStringLiteral("Management Fee");

// The row "Calculate management fee..." proposes for an owner and a period.
struct Proposal
{
    int oid = 0;
    QDate from;
    QDate to;
    Money income;
    Money percent;
    Money fee;
    QString description;
};

// The proposal, or StatementRefused with the reason: an owner that does not exist, a period
// the wrong way round, or one that overlaps a period already charged ("The management fee
// from ... to ... has already been charged ..."). Throws DbError.
Proposal propose(Database& db, int oid, const QDate& from, const QDate& to);

// Stores the proposal as a FEES row dated the period's last day, checking again inside the
// transaction that no charged period overlaps. Returns the FID. Throws StatementRefused,
// DbError.
int charge(Database& db, const Proposal& proposal);

} // namespace ManagementFees
