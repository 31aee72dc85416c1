#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Database;
class Report;

// The reports that run without a window (keystead-admin report): the receipts and every
// report of the Reports menu, each naming the selections it takes as options.
namespace ReportCatalogue {

struct Selection
{
    QDate from;
    QDate to;
    QList<int> owners;
    QList<int> buildings;
    std::optional<int> tenant;
    std::optional<int> trans;
    std::optional<int> vendor;
    std::optional<int> unit;
    QString status;
    QDate today;  // the day the run counts as today; Clock's when not set
    QDate asOf;   // the day of the aged receivables; today when not set
    int year = 0; // a calendar year in place of from and to; 0 when not given
};

struct Entry
{
    QString name;
    QString summary;
    QStringList options;  // the options it takes ("--trans")
    QStringList required; // those it cannot run without
    // The report for the selection, or nullptr with the reason (a record that does not
    // exist). Throws DbError.
    std::function<std::unique_ptr<Report>(Database& db, const Selection& selection,
                                          QString* problem)>
        make;
    // What the program says when the report finds no row; empty when it previews anyway.
    QString noData{};
};

const QList<Entry>& entries();
const Entry* find(const QString& name);

// A report of a subsystem above this one (the ledger's statements), added when the program or
// keystead-admin starts, before any report is looked up; a name already listed is left as it
// is.
void add(const Entry& entry);

} // namespace ReportCatalogue
