/*
 * Asks the questions that reports share before they run: a date range from the one shared TFRange
 * dialog, then which owners and which buildings to include, each picked in a TFSelStat list. The
 * owner answer feeds the building question, which narrows the buildings to those owners. A
 * Cancelled owner answer passes straight through BuildingCondition, so a caller can ask both in a
 * row and test only the last result. An empty list of choices gives ReportConditions::None without
 * showing any dialog.
 */
#include "reports/ui/ReportQuestions.h"

#include "reports/ReportFramework.h"
#include "reports/ui/TFRange.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TFSelStat.h"

#include <QListWidget>

namespace ReportQuestions {

// Leaves *from and *to untouched unless the dialog is accepted; being shared, the dialog shows the
// dates it held at its last use.
bool askDateRange(QDate* from, QDate* to)
{
    // The one dialog lives as long as the program, so it belongs to no window.
    TFRange& range = TFRange::shared();
    if (Dialogs::exec(&range) != QDialog::Accepted)
        return false;
    *from = range.from();
    *to = range.to();
    return true;
}

QString OwnerCondition(Database& db, const QString& prefix, QWidget* parent)
{
    const QList<ReportConditions::Choice> owners = ReportConditions::owners(db);
    if (owners.isEmpty())
        return ReportConditions::None;
    // Row 0 is the added "All" entry, so list row r stands for owners[r - 1]; "All" starts
    // selected.
    QStringList items{QStringLiteral("All")};
    for (const ReportConditions::Choice& o : owners)
        items << o.text;
    TFSelStat picker(QStringLiteral("Select owner(s)."), items, parent);
    picker.list()->item(0)->setSelected(true);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return ReportConditions::Cancelled;
    QList<int> chosen;
    bool all = false;
    // Picking "All" together with single owners keeps both: the flag and the ids all go to
    // ownerCondition.
    for (int row : picker.selectedRows()) {
        if (row == 0)
            all = true;
        else
            chosen << owners.at(row - 1).id;
    }
    return ReportConditions::ownerCondition(chosen, all, prefix);
}

QString BuildingCondition(Database& db, const QString& ownerCondition, QWidget* parent)
{
    if (ownerCondition == ReportConditions::Cancelled)
        return ReportConditions::Cancelled;
    const QList<ReportConditions::Choice> buildings =
        ReportConditions::buildings(db, ownerCondition);
    if (buildings.isEmpty())
        return ReportConditions::None;
    QStringList items;
    for (const ReportConditions::Choice& b : buildings)
        items << b.text;
    TFSelStat picker(QStringLiteral("Select building(s)/propertie(s)."), items, parent);
    picker.selectAll();
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return ReportConditions::Cancelled;
    QList<int> chosen;
    // With no "All" row here, list rows map one to one onto buildings, all of which start
    // selected.
    for (int row : picker.selectedRows())
        chosen << buildings.at(row).id;
    return ReportConditions::buildingCondition(chosen);
}

} // namespace ReportQuestions
