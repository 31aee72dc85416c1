/*
 * Relays change events from a server database to the shared tables. start() subscribes the driver
 * to each watched table and sends every notification to heard(), which queues the table and calls
 * catchUp(). catchUp() refreshes every open dataset over each queued table and emits tableChanged
 * once all of them were read. A table stays queued while one of its datasets is being edited, or
 * while the tables or connection are unavailable, so a later catchUp() picks it up.
 */
#include "shell/DeskEvents.h"

#include "data/Dataset.h"
#include "data/Desks.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"

#include <QSqlDriver>

DeskEvents::DeskEvents(AppState& state, QObject* parent) : QObject(parent), m_state(state) {}

DeskEvents::~DeskEvents() = default;

bool DeskEvents::start()
{
    if (!Database::isRemote(m_state.db.path()) || !m_state.db.isOpen())
        return false;
    QSqlDriver* driver = m_state.db.handle().driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    const QStringList tables = Desks::watchedTables();
    for (const QString& table : tables)
        m_listening = driver->subscribeToNotification(table) || m_listening;
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant&) {
                heard(name);
            });
    return m_listening;
}

void DeskEvents::heard(const QString& table)
{
    m_pending.insert(table);
    catchUp();
}

void DeskEvents::catchUp()
{
    // Inside a unit of work the rows read would be those of its own snapshot.
    if (!m_state.tablesOpen() || !m_state.db.isOpen() || m_state.db.inTransaction())
        return;
    // Empties the queue; only tables deferred below go back into it.
    const QSet<QString> tables = std::exchange(m_pending, {});
    for (const QString& table : tables) {
        bool done = true;
        for (Dataset* d : m_state.tables().all()) {
            if (d->tableName().compare(table, Qt::CaseInsensitive) != 0 || !d->isOpen())
                continue;
            // A row being typed stays as it is; the table is read once it is posted.
            if (d->isEditing()) {
                done = false;
                continue;
            }
            try {
                d->refresh();
            } catch (const DbError& e) {
                DataErrors::report(e);
            }
        }
        if (done)
            emit tableChanged(table);
        else
            m_pending.insert(table);
    }
}
