#pragma once

class AppState;
struct PaymentResult;

// The receipt of a payment just committed, printed from its stored TRANS row: previewed when
// the preview setting is on, else printed. A failure is reported through the message seam;
// the payment stays stored.
void printPaymentReceipt(AppState& state, const PaymentResult& payment);
