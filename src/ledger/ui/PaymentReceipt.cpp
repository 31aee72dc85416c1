/*
 * Prints the stored receipt of a just-committed payment; a payment without a positive transId
 * prints nothing.
 */
#include "ledger/ui/PaymentReceipt.h"

#include "ledger/Payment.h"
#include "reports/TRepInvoice.h"
#include "shell/AppState.h"

void printPaymentReceipt(AppState& state, const PaymentResult& payment)
{
    if (payment.transId > 0)
        TRepInvoice::printStored(state, payment.transId);
}
