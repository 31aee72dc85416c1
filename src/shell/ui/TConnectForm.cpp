/*
 * Edits a ServerConnection: either the database file on this computer, or a server, port,
 * database, user and password. Checking the local box disables the server fields, and connection()
 * then returns a default ServerConnection. accept() refuses to close while a server connection
 * lacks its host, database or user, or has a host with a ':' or '/' in it.
 */
#include "shell/ui/TConnectForm.h"

#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TConnectForm::TConnectForm(const ServerConnection& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TConnectForm"));
    setWindowTitle(QStringLiteral("Connect to"));

    m_local = new QCheckBox(QStringLiteral("The database file on this computer (one desk)"));
    m_local->setObjectName(QStringLiteral("thisComputerBox"));
    m_host = new QLineEdit(current.host);
    m_host->setObjectName(QStringLiteral("serverEdit"));
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("portEdit"));
    // 0 shows the special text instead of a number, standing for the default port.
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(QStringLiteral("default (3050)"));
    m_port->setValue(current.port);
    m_database = new QLineEdit(current.database);
    m_database->setObjectName(QStringLiteral("databaseEdit"));
    m_database->setPlaceholderText(
        QStringLiteral("/var/lib/firebird/3.0/data/DATA.FDB or an alias"));
    // An empty stored user is shown as SYSDBA.
    m_user = new QLineEdit(current.user.isEmpty() ? QStringLiteral("SYSDBA") : current.user);
    m_user->setObjectName(QStringLiteral("userEdit"));
    m_user->setMaxLength(63);
    m_password = new QLineEdit(current.password);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("Remember the password (kept enciphered)"));
    m_remember->setObjectName(QStringLiteral("rememberBox"));
    m_remember->setChecked(current.rememberPassword);
    // With no server connection set, the dialog opens on the local database.
    m_local->setChecked(!current.isSet());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), m_host);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Database:"), m_database);
    form->addRow(QStringLiteral("User:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QString(), m_remember);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_local);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    setMinimumWidth(420);

    connect(m_local, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // Called once here so the fields start in the state that matches the checkbox.
    updateEnabled();
}

void TConnectForm::updateEnabled()
{
    const bool server = !m_local->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_port, m_database, m_user,
                                                      m_password, m_remember})
        w->setEnabled(server);
}

ServerConnection TConnectForm::connection() const
{
    ServerConnection c;
    // The local choice returns the default-constructed connection; what was typed in the server
    // fields is dropped.
    if (m_local->isChecked())
        return c;
    c.host = m_host->text().trimmed();
    c.port = m_port->value();
    c.database = m_database->text().trimmed();
    c.user = m_user->text().trimmed();
    // The password is taken as typed, untrimmed, unlike the other fields.
    c.password = m_password->text();
    c.rememberPassword = m_remember->isChecked();
    return c;
}

void TConnectForm::accept()
{
    if (!m_local->isChecked()) {
        // Picks the first empty field in the order host, database, user, so focus goes to the
        // topmost one missing.
        QLineEdit* missing = m_host->text().trimmed().isEmpty()       ? m_host
                             : m_database->text().trimmed().isEmpty() ? m_database
                             : m_user->text().trimmed().isEmpty()     ? m_user
                                                                      : nullptr;
        if (missing) {
            Messages::warning(QStringLiteral("Enter the server, the database and the user."));
            missing->setFocus();
            return;
        }
        // A colon would end the server's name inside the connection string.
        if (m_host->text().contains(QLatin1Char(':')) ||
            m_host->text().contains(QLatin1Char('/'))) {
            Messages::warning(QStringLiteral("Enter the server's name or address without a port; "
                                             "the port has a field of its own."));
            m_host->setFocus();
            return;
        }
    }
    // Reached for the local choice without any checks.
    QDialog::accept();
}
