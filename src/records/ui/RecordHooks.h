#pragma once

#include <functional>

class AppState;
class QWidget;
struct NewAgreement;

// What the record screens leave to the subsystems above them (ledger, reports), which fill these
// in when the program is composed. A hook left empty leaves its buttons disabled.
namespace RecordHooks {

// The units window's new agreements and the current unit's recurring charges.
struct UnitCharges
{
    // Stores a new agreement with its rent. Throws AgreementRefused or DbError; shows any other
    // error itself.
    std::function<void(AppState&, const NewAgreement&)> createAgreement;
    // Adds a recurring charge to unit APID let to tenant TID.
    std::function<void(AppState&, QWidget* parent, int apId, int tId)> add;
    // Edit and delete the current row of the shared recurring charges.
    std::function<void(AppState&, QWidget* parent)> edit;
    std::function<void(AppState&, QWidget* parent)> remove;

    bool complete() const { return createAgreement && add && edit && remove; }
};
UnitCharges& unitCharges();

// "Payment &History..." of the tenants window: the payments of tenant TID.
using PaymentHistory = std::function<void(AppState&, int tId, QWidget* parent)>;
PaymentHistory& paymentHistory();

// The deposits' "P&rint" of the tenants window: the deposit receipt of tenant TID.
using DepositReceipt = std::function<void(AppState&, int tId)>;
DepositReceipt& depositReceipt();

// "St&atement..." of the tenants window: the statement of account of tenant TID.
using TenantStatement = std::function<void(AppState&, int tId, QWidget* parent)>;
TenantStatement& tenantStatement();

// "Calculate &management fee..." of the fees and disbursements window: proposes the management
// fee of owner OID for a period and charges it. True when a fee was stored.
using ManagementFee = std::function<bool(AppState&, int oid, QWidget* parent)>;
ManagementFee& managementFee();

} // namespace RecordHooks
