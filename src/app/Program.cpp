#include "app/Program.h"

#include "cashbook/ui/CashbookCommands.h"
#include "data/DbError.h"
#include "data/IndexStatistics.h"
#include "ledger/ui/LedgerCommands.h"
#include "letters/ui/LetterCommands.h"
#include "letters/ui/MailCommands.h"
#include "letters/ui/MailOptionsPage.h"
#include "office/ui/OfficeCommands.h"
#include "overview/ui/OverviewCommands.h"
#include "records/ui/RecordCommands.h"
#include "reports/ui/ReportCommands.h"
#include "shell/AppState.h"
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
    // After the posting: its rows may have grown a table past its indexes' last measurement.
    main.addStartupStep(TMain::UpkeepStage, [&main] {
        try {
            IndexStatistics::measureGrown(main.state().db);
        } catch (const DbError&) {
            // Only the plans suffer; the program goes on as before.
        }
        return true;
    });
}
