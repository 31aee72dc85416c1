#include "app/Program.h"

#include "cashbook/ui/CashbookCommands.h"
#include "ledger/ui/LedgerCommands.h"
#include "letters/ui/LetterCommands.h"
#include "letters/ui/MailCommands.h"
#include "letters/ui/MailOptionsPage.h"
#include "office/ui/OfficeCommands.h"
#include "overview/ui/OverviewCommands.h"
#include "records/ui/RecordCommands.h"
#include "reports/ui/ReportCommands.h"
#include "shell/ui/TMain.h"

void composeProgram(TMain& main)
{
    connectRecordCommands(main);
    connectTenantCommands(main);
    connectUnitCommands(main);
    connectCashbookCommands(main);
    connectLedgerCommands(main);
    connectOfficeCommands(main);
    connectReportCommands(main);
    connectMailCommands(main);
    connectLetterCommands(main);
    addMailOptionsPage();
    connectOverviewCommands(main);
}
