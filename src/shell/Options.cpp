/*
 * Moves the options dialog's values between the program state and the database. OptionValues::of
 * copies them out of AppState and check() validates the owner texts. accept() writes them back
 * into AppState, then stores the other pages and the SETUP rows through writeSetup in one
 * transaction, refreshes the shared Setup table and saves the settings. The owner information is
 * padded to eleven entries on both ways in, so indexes 0 to 10 exist.
 */
#include "shell/Options.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"

#include <QSqlQuery>

OptionValues OptionValues::of(const AppState& state)
{
    OptionValues v;
    v.ownerInfo = state.OwnerInfo;
    // Pads a shorter stored list with empty texts so the dialog has one field per label.
    while (v.ownerInfo.size() < Options::OwnerInfoCount)
        v.ownerInfo << QString();
    v.chargeAheadDays = state.ChargeAheadDays;
    v.userControl = state.settings.PasswordChecking;
    v.printReceipts = state.settings.printrec;
    v.previewReceipts = state.settings.printprev;
    v.overviewAtStart = state.settings.overviewAtStart;
    return v;
}

namespace Options {

const QStringList& ownerInfoLabels()
{
    static const QStringList labels{QStringLiteral("Company Name"),
                                    QStringLiteral("Address line 1"),
                                    QStringLiteral("Address Line 2"),
                                    QStringLiteral("City"),
                                    QStringLiteral("State"),
                                    QStringLiteral("Zip Code"),
                                    QStringLiteral("Phone"),
                                    QStringLiteral("Mobile"),
                                    QStringLiteral("Fax"),
                                    QStringLiteral("First Name"),
                                    QStringLiteral("Last Name")};
    return labels;
}

QString check(const OptionValues& values)
{
    for (int i = 0; i < OwnerInfoCount; ++i) {
        const QString text = values.ownerInfo.value(i);
        const QString label = ownerInfoLabels().at(i);
        // Length counts UTF-16 code units; a 256-unit text fails with its label and 255 in the
        // message.
        if (text.size() > TextWidth)
            return QStringLiteral("%1 can hold at most %2 characters.").arg(label).arg(TextWidth);
        const QString unstorable = Database::unstorable(text);
        if (!unstorable.isEmpty())
            return label + QStringLiteral(": ") + unstorable;
    }
    return QString();
}

void writeSetup(Database& db, int chargeAheadDays, const QStringList& ownerInfo)
{
    // Orders are read ascending before the transaction, so the i-th owner text goes to the i-th
    // existing row.
    QList<int> orders;
    {
        QSqlQuery q = db.select(QStringLiteral("select SETUPORDER from SETUP order by SETUPORDER"));
        while (nextRow(q))
            orders << q.value(0).toInt();
    }
    Transaction work(db);
    QSqlQuery update = db.prepare(QStringLiteral("update SETUP set STR = ? where SETUPORDER = ?"));
    QSqlQuery insert =
        db.prepare(QStringLiteral("insert into SETUP (\"int\", STR, SETUPORDER) values (?, ?, ?)"));
    // Example: rows with orders 1 to 9 get texts 0 to 8 updated, and texts 9 and 10 are inserted
    // as orders 10 and 11 with an int of 0. With no rows at all, text 0 becomes order 1 and
    // carries the days.
    int next = orders.isEmpty() ? 1 : orders.last() + 1;
    for (int i = 0; i < OwnerInfoCount; ++i) {
        const QString text = ownerInfo.value(i);
        if (i < orders.size()) {
            update.bindValue(0, text);
            update.bindValue(1, orders.at(i));
            db.execPrepared(update);
        } else {
            insert.bindValue(0, i == 0 ? chargeAheadDays : 0);
            insert.bindValue(1, text);
            insert.bindValue(2, next++);
            db.execPrepared(insert);
        }
    }
    // With existing rows the days go into the first row's int, where an insert of text 0 would
    // also have put them.
    if (!orders.isEmpty()) {
        QSqlQuery days =
            db.prepare(QStringLiteral("update SETUP set \"int\" = ? where SETUPORDER = ?"));
        days.bindValue(0, chargeAheadDays);
        days.bindValue(1, orders.first());
        db.execPrepared(days);
    }
    work.commit();
}

void accept(AppState& state, const OptionValues& values,
            const std::function<void(Database&)>& pages)
{
    state.OwnerInfo = values.ownerInfo;
    while (state.OwnerInfo.size() < OwnerInfoCount)
        state.OwnerInfo << QString();
    state.ChargeAheadDays = values.chargeAheadDays;
    state.settings.PasswordChecking = values.userControl;
    state.settings.printrec = values.printReceipts;
    state.settings.printprev = values.previewReceipts;
    state.settings.overviewAtStart = values.overviewAtStart;

    {
        Transaction work(state.db);
        if (pages)
            pages(state.db);
        writeSetup(state.db, state.ChargeAheadDays, state.OwnerInfo);
        work.commit();
    }
    // Runs only after the commit; a DbError thrown above skips this refresh and the settings
    // write.
    if (state.tablesOpen())
        state.tables().Setup->refresh();
    Settings::writeDefault(state.settings);
}

} // namespace Options
