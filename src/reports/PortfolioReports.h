#pragma once

#include <QDate>
#include <QString>
#include <memory>

class Database;
class Report;

// The landlord's reports: the rent roll, the aged receivables and the income statement by
// property. Each takes a condition on APARTMENTS.BID (numbers only; blank for every unit).
namespace PortfolioReports {

// Every unit by building with its tenant, lease, rent, deposit held, balance owed on TODAY and
// status ("Occupied", "Vacant", "Lease ended"); totals per building and for the portfolio.
std::unique_ptr<Report> rentRoll(Database& db, const QString& bidCondition, const QDate& today);

// Each tenant who owed anything on DAY, split by age; totals of every column.
std::unique_ptr<Report> agedReceivables(Database& db, const QString& bidCondition,
                                        const QDate& day);

// Per building, the cashbook's income and expense by category from FROM to TO (both
// inclusive) with the net; entries of no unit form their own group when every unit counts.
std::unique_ptr<Report> propertyIncome(Database& db, const QString& bidCondition, const QDate& from,
                                       const QDate& to);

} // namespace PortfolioReports
