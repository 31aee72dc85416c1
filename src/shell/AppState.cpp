/*
 * Holds the program-wide state: the database connection, the shared tables and the listener for
 * other desks. The tables and the listener are created on request, and on destruction they are
 * released before the connection closes. The default data folder is beside the program when it can
 * be written there. Setup values come from the SETUP table, and rights are checked against the
 * Users table.
 */
#include "shell/AppState.h"

#include "data/Dataset.h"
#include "shell/DeskEvents.h"
#include "shell/SharedTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppState::AppState(QObject* parent) : QObject(parent)
{
    // Every cashbookChanged emission marks the cached totals stale, whoever emits it.
    connect(this, &AppState::cashbookChanged, this, [this] { TotalsKnown = false; });
}

AppState::~AppState()
{
    // The listener and the tables go first, while db is still connected.
    m_deskEvents.reset();
    m_tables.reset();
    db.Disconnect();
}

QString AppState::defaultDataFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/MYDATA/");
    const QFileInfo folder(beside);
    const QFileInfo program(QCoreApplication::applicationDirPath());
    // A missing folder still counts when the program's folder is writable, since the folder can
    // then be created there.
    if ((folder.exists() && folder.isWritable()) || (!folder.exists() && program.isWritable()))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/MYDATA/");
}

void AppState::listenToOtherDesks()
{
    m_deskEvents = std::make_unique<DeskEvents>(*this);
    // A listener that fails to start is dropped, so deskEvents() returns null.
    if (!m_deskEvents->start())
        m_deskEvents.reset();
}

bool AppState::OpenSharedTables(QString* error)
{
    // On failure the half-opened tables are released, so tablesOpen() stays false.
    m_tables = std::make_unique<SharedTables>(db, *this);
    try {
        m_tables->open();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        m_tables.reset();
        return false;
    }
    return true;
}

void AppState::loadSetup()
{
    Dataset* setup = m_tables->Setup;
    setup->first();
    // An empty table gives zero days and eleven empty texts.
    ChargeAheadDays = setup->isEmpty() ? 0 : setup->asInt(QStringLiteral("int"));
    for (int i = 0; i < 11; ++i) {
        OwnerInfo[i] = setup->isEmpty() ? QString() : setup->asText(QStringLiteral("STR"));
        setup->next(); // stays on the last row past the end
    }
}

bool AppState::CheckRight(const QString& flag)
{
    if (!settings.PasswordChecking)
        return true;
    // With control on, a user id of 0 or unopened tables refuse the right.
    if (CurrentUserWID == 0 || !m_tables)
        return false;
    Dataset* users = m_tables->Users;
    if (!users->locate(QStringLiteral("WID"), CurrentUserWID))
        return false;
    // Only the value 1 in the flag's column grants the right.
    return users->asInt(flag) == 1;
}
