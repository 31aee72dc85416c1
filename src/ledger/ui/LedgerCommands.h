#pragma once

class TMain;

// The rent ledger's main-window commands (collecting rent, the payment history with voiding,
// adjusting rents, the rent frequencies), its start-up step (posting the due charges and the
// warnings) and what it adds to the record screens (fillRecordHooks).
void connectLedgerCommands(TMain& main);

// The units window's agreements and recurring charges, the tenants window's payment history.
void fillRecordHooks();

// "Collect Rent ": the tenant picker, the tenant's unit, then the payment screen inside one
// transaction that its OK commits and its Cancel undoes.
void collectRent(TMain& main);
// The same for tenant TID, without the picker.
void collectRentFor(TMain& main, int tid);
