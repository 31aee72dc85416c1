#pragma once

#include <QStringList>
#include <memory>

class Report;
struct OwnerAccount;
struct TenantStatement;

// The tenant statement and the owner statement as reports: previewed, printed, written as PDF
// or CSV like every other report.
namespace StatementReports {

// Letterhead, the tenant and the period, the balance brought forward as the first line, then
// every line with its running balance, the totals and the closing balance.
std::unique_ptr<Report> tenantStatement(const TenantStatement& statement,
                                        const QStringList& ownerInfo);

// Letterhead, the owner and the period, the units by building with their income and expenses
// (building totals), then the account: income, expenses, management fee, fees charged,
// disbursements and the balance due to the owner.
std::unique_ptr<Report> ownerStatement(const OwnerAccount& account, const QStringList& ownerInfo);

// Adds "tenant-statement" and "owner-statement" to the report catalogue (keystead-admin report,
// the bench). Safe to call more than once.
void addToCatalogue();

} // namespace StatementReports
