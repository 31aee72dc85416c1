/*
 * Each accessor returns one function-local static, made on first call, so composing code and
 * record screens read and fill the same hook.
 */
#include "records/ui/RecordHooks.h"

namespace RecordHooks {

UnitCharges& unitCharges()
{
    static UnitCharges hooks;
    return hooks;
}

PaymentHistory& paymentHistory()
{
    static PaymentHistory hook;
    return hook;
}

DepositReceipt& depositReceipt()
{
    static DepositReceipt hook;
    return hook;
}

TenantStatement& tenantStatement()
{
    static TenantStatement hook;
    return hook;
}

ManagementFee& managementFee()
{
    static ManagementFee hook;
    return hook;
}

} // namespace RecordHooks
