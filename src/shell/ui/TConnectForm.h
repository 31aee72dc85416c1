#pragma once

#include "shell/ServerConnection.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Connect to...": the database on a Firebird server (server, port, database path or alias,
// the server login), or the file on this computer.
class TConnectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TConnectForm(const ServerConnection& current, QWidget* parent = nullptr);

    // What was chosen; isSet() is false for the file on this computer.
    ServerConnection connection() const;

    void accept() override;

    QCheckBox* thisComputerBox() const { return m_local; }
    QLineEdit* serverEdit() const { return m_host; }
    QSpinBox* portEdit() const { return m_port; }
    QLineEdit* databaseEdit() const { return m_database; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* rememberBox() const { return m_remember; }

private:
    void updateEnabled();

    QCheckBox* m_local;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
};
