#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class AppState;

// What other desks change reaches this one: every watched table's trigger posts an event
// named after the table when a change commits, and the shared tables over that table are
// read again. Only with a database on a server: on a local file there is no other desk.
// Uses the shared tables' public calls only (refresh), and leaves a table that is being
// edited, or read inside an open unit of work, until the next event.
class DeskEvents : public QObject
{
    Q_OBJECT
public:
    explicit DeskEvents(AppState& state, QObject* parent = nullptr);
    ~DeskEvents() override;

    // Subscribes to the watched tables' events when the connection is to a server; false
    // when it is not (or the driver cannot listen).
    bool start();
    bool isListening() const { return m_listening; }

    // Reads again the tables whose changes were heard but left for later.
    void catchUp();

signals:
    // After the shared tables over TABLE were read again.
    void tableChanged(const QString& table);

private:
    void heard(const QString& table);

    AppState& m_state;
    bool m_listening = false;
    QSet<QString> m_pending;
};
