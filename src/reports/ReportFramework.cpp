/*
 * Shared pieces of the Reports menu: a rights check, date-range presets, SQL condition texts for
 * owners, buildings and dates, and ReportRun. Each condition text starts with a blank or " and ",
 * so several can be appended to a head query one after another. Cancelled and None are sentinels
 * that andCondition compares by value. ReportRun records an undo step for each layout change. When
 * it is destroyed it closes the rows and restores the query, bindings and items, unless
 * keepChanges was called.
 */
#include "reports/ReportFramework.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "reports/ReportText.h"
#include "shell/AppState.h"
#include "shell/Messages.h"

#include <QSqlQuery>

namespace ReportRights {

// The REPORTS right alone decides; a refusal shows the Refusal text with the information icon.
bool check(AppState& state)
{
    if (state.CheckRight(QStringLiteral("REPORTS")))
        return true;
    Messages::information(Refusal);
    return false;
}

} // namespace ReportRights

namespace DateRange {

void datesFor(Choice choice, const QDate& today, QDate* from, QDate* to)
{
    // For a day in month M, MonthToDate gives day 1 of M through that day, and YearToDate starts
    // at January 1. Custom writes nothing, so the caller's dates stay as they are.
    switch (choice) {
    case Choice::YearToDate:
        *from = QDate(today.year(), 1, 1);
        *to = today;
        break;
    case Choice::MonthToDate:
        *from = QDate(today.year(), today.month(), 1);
        *to = today;
        break;
    case Choice::Today:
        *from = today;
        *to = today;
        break;
    case Choice::Custom:
        break;
    }
}

QString periodLine(const QDate& from, const QDate& to)
{
    return QStringLiteral("From ") + ReportText::shortDate(from) + QStringLiteral(" To ") +
           ReportText::shortDate(to);
}

} // namespace DateRange

namespace ReportConditions {

namespace {

QList<Choice> choices(Database& db, const QString& sql)
{
    QList<Choice> list;
    QSqlQuery q = db.select(sql);
    while (nextRow(q))
        list.append({q.value(0).toString(), q.value(1).toInt()});
    return list;
}

// " (" + term + " OR " + term ... + ")", each term a blank, the column and the key.
QString orTerms(const QList<int>& ids, const QString& column)
{
    // Starting from None supplies the leading blank. For example, ids {2,5} with "bid=" give " (
    // bid=2 OR  bid=5)". Both callers return Cancelled before an empty list gets here.
    QString c = None;
    bool first = true;
    for (int id : ids) {
        c += first ? QStringLiteral("(") : QStringLiteral(" OR ");
        first = false;
        c += QLatin1Char(' ') + column + sqlNumber(qint64(id));
    }
    return c + QLatin1Char(')');
}

} // namespace

QList<Choice> owners(Database& db)
{
    return choices(db, QStringLiteral("Select code,oid from owners order by code"));
}

QString ownerCondition(const QList<int>& chosenOids, bool allChosen, const QString& prefix)
{
    // "All" is checked first, so it gives None even when nothing is ticked. Only an empty choice
    // without "all" gives Cancelled.
    if (allChosen)
        return None;
    if (chosenOids.isEmpty())
        return Cancelled;
    return orTerms(chosenOids, prefix + QStringLiteral("oid="));
}

QList<Choice> buildings(Database& db, const QString& ownerCondition)
{
    // A blank condition such as None is passed through as it is, so the query gets no where
    // clause.
    const QString where = ownerCondition.trimmed().isEmpty()
                              ? ownerCondition
                              : QStringLiteral(" where ") + ownerCondition;
    return choices(db, QStringLiteral("Select description,buildid from buildings ") + where +
                           QStringLiteral(" order by description "));
}

QString buildingCondition(const QList<int>& chosenBuildIds)
{
    if (chosenBuildIds.isEmpty())
        return Cancelled;
    return orTerms(chosenBuildIds, QStringLiteral("bid="));
}

QString andCondition(const QString& condition)
{
    // Cancelled comes back unchanged so callers can still compare it. A blank condition also comes
    // back unchanged and adds nothing.
    if (condition == Cancelled || condition.trimmed().isEmpty())
        return condition;
    return QStringLiteral(" and ") + condition;
}

QString dateCondition(const QString& column, const QDate& from, const QDate& to)
{
    return QStringLiteral(" and ") + column + QStringLiteral(">='") + SqlDate(from) +
           QStringLiteral("' and ") + column + QStringLiteral("<='") + SqlDate(to) +
           QLatin1Char('\'');
}

} // namespace ReportConditions

ReportRun::ReportRun(Report& report)
    : m_report(report), m_head(report.headQuery), m_bindings(report.bindings)
{
}

// The rows are closed before the keep test, so they are released even when changes stay. The query
// and bindings are restored from the copies taken at construction, because setQuery records no
// undo step. Undo steps run newest first, so an item changed twice ends with its value from before
// the first change.
ReportRun::~ReportRun()
{
    m_report.close();
    if (m_keep)
        return;
    m_report.query = m_head;
    m_report.bindings = m_bindings;
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        (*it)();
}

void ReportRun::keepChanges()
{
    m_keep = true;
    m_undo.clear();
}

void ReportRun::setQuery(const QString& text, const QVariantList& bindings)
{
    m_report.query = text;
    m_report.bindings = bindings;
}

void ReportRun::setRows(std::function<std::unique_ptr<RowSource>()> rows)
{
    m_undo.push_back([this, old = m_report.rowsFactory] { m_report.rowsFactory = old; });
    m_report.rowsFactory = std::move(rows);
}

void ReportRun::setText(const QString& name, const QString& text)
{
    ReportItem* item = m_report.item(name);
    // An unknown name only logs a warning: nothing changes and no undo step is recorded.
    if (!item) {
        qWarning("The report %s has no item %s.", qPrintable(m_report.caption), qPrintable(name));
        return;
    }
    m_undo.push_back([item, old = item->text] { item->text = old; });
    item->text = text;
}

void ReportRun::setVisible(const QString& name, bool visible)
{
    ReportItem* item = m_report.item(name);
    if (!item) {
        qWarning("The report %s has no item %s.", qPrintable(m_report.caption), qPrintable(name));
        return;
    }
    m_undo.push_back([item, old = item->visible] { item->visible = old; });
    item->visible = visible;
}

void ReportRun::setColumn(const QString& name, const QString& column)
{
    ReportItem* item = m_report.item(name);
    if (!item) {
        qWarning("The report %s has no item %s.", qPrintable(m_report.caption), qPrintable(name));
        return;
    }
    m_undo.push_back([item, old = item->column] { item->column = old; });
    item->column = column;
}

void ReportRun::setPeriod(const QDate& from, const QDate& to)
{
    setText(QStringLiteral("period"), DateRange::periodLine(from, to));
}

bool ReportRun::show(const QString& noDataMessage, Empty empty)
{
    try {
        // With no rows, and empty not Preview, the rows are closed at once and the message style
        // chosen by empty is shown.
        const bool rows = m_report.open();
        if (!rows && empty != Empty::Preview) {
            m_report.close();
            if (empty == Empty::Plain)
                Messages::plain(noDataMessage);
            else
                Messages::warning(noDataMessage);
            return false;
        }
        ReportOutput::preview(m_report);
        return true;
    } catch (const DbError& e) {
        m_report.close();
        Messages::error(e.message());
        return false;
    }
}
