#pragma once

#include "reports/ReportFramework.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Database;
class Report;

// The reports of the Reports menu: what each asks, in which order, the query it runs on its
// layout, what it changes in the layout for the run, and what it says when nothing matches.
// The questions are put by the program's dialogs or taken from keystead-admin's options.
namespace MenuReports {

enum class Question
{
    DateRange, // From and To, both inclusive
    Owners,    // the owner condition (with the report's owner column prefix)
    Buildings, // the building condition among the owners' buildings
    Tenant,
    Vendor,
    Unit,
    Status,  // a maintenance status, or the first item ("ALL ") for any
    DueDate, // open charges due before this day
    AsOf,    // the day a report's figures are as of
};

// The answers, as the questions give them.
struct Answers
{
    QDate from;
    QDate to;
    QString owners = ReportConditions::None;
    QString buildings = ReportConditions::None;
    int tenant = 0;
    int vendor = 0;
    int unit = 0;
    QString status;
    QDate dueBefore;
    // "Today" for the lease and late-payment reports; Clock's today when not set.
    QDate today;
    // The day of the aged receivables; today when not set.
    QDate asOf;
    // The page footer's date of the payments reports (the day the program started); the
    // report's own print date when not set.
    QDate startDate;
};

// The maintenance status items; the first means any status.
const QStringList& statusItems();

struct Definition
{
    QString name;    // keystead-admin's name
    QString command; // the main window's command
    QString caption; // the preview's title
    QList<Question> questions;
    QString ownerPrefix;
    // Said when the query finds no row; empty: the (empty) report is previewed.
    QString noData{};
    bool plainMessage = false;
    std::function<std::unique_ptr<Report>(Database&)> layout{};
    // The query text and the run-time layout changes. Throws DbError.
    std::function<void(ReportRun&, Database&, const Answers&)> prepare{};
    // Whether the run depends on today's date.
    bool usesToday = false;
    // Instead of layout and prepare: the whole report for the answers. Throws DbError.
    std::function<std::unique_ptr<Report>(Database&, const Answers&)> build{};
    // Where a report that the main window does not offer by itself is added to the menus
    // ("Re&ports/&Payments"), with its text; empty for the others.
    QString menu{};
    QString menuText{};
    // The date range may also be given as one calendar year (keystead-admin's --year).
    bool yearRange = false;

    bool asks(Question q) const { return questions.contains(q); }
    ReportRun::Empty emptyKind() const;
};

// Every report of the menu, in menu order (the late payment list and the maintenance of one
// unit included).
const QList<Definition>& all();
const Definition* find(const QString& name);
const Definition* forCommand(const QString& command);

// The layout with the run's query and changes in place, kept after the run: for writing once
// to a file. Throws DbError.
std::unique_ptr<Report> prepared(const Definition& report, Database& db, const Answers& answers);

// A run from the menu after its questions: the preview, or the no-data message. A database
// error is shown with its own text. True when the preview was shown.
bool run(const Definition& report, Database& db, const Answers& answers);

} // namespace MenuReports
