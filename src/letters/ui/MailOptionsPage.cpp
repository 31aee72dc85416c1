/*
 * An options page for the sender and the SMTP connection settings. The constructor loads
 * MailSettings once into m_loaded and fills the widgets from it. If loading throws DbError, the
 * page is disabled and never checks or saves. values() rebuilds the settings from the widgets, and
 * check and save compare them with m_loaded, so an untouched page is neither validated nor
 * written. saved() makes the typed values the new baseline and refreshes the shared Misc table.
 */
#include "letters/ui/MailOptionsPage.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Compares only the seven fields the page edits, field by field.
bool same(const MailSettings& a, const MailSettings& b)
{
    return a.fromAddress == b.fromAddress && a.fromName == b.fromName && a.server == b.server &&
           a.port == b.port && a.username == b.username && a.password == b.password &&
           a.security == b.security;
}

// The cursor is put at position 0 so a long value shows its start; setMaxLength caps what can be
// typed.
QLineEdit* textEdit(const char* name, const QString& text, int width)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(width);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

MailOptionsPage::MailOptionsPage(AppState& state) : m_state(state)
{
    setObjectName(QStringLiteral("mailPage"));
    try {
        m_loaded = MailSettings::load(state.db);
    } catch (const DbError& e) {
        // The page shows but keeps whatever the table holds.
        m_readable = false;
        Messages::error(e.message());
    }

    m_name = textEdit("fromNameEdit", m_loaded.fromName, MailSettings::TextWidth);
    m_address = textEdit("fromAddressEdit", m_loaded.fromAddress, MailSettings::TextWidth);
    auto* local = new QGroupBox(QStringLiteral("&Local Info"));
    auto* localForm = new QFormLayout(local);
    localForm->addRow(QStringLiteral("Name"), m_name);
    localForm->addRow(QStringLiteral("E-Mail Address"), m_address);

    m_server = textEdit("serverEdit", m_loaded.server, MailSettings::TextWidth);
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("portSpin"));
    // The range covers every TCP port, with 0 shown as the special text.
    m_port->setRange(0, 65535);
    // 0 takes the port that goes with the security chosen.
    m_port->setSpecialValueText(QStringLiteral("usual"));
    m_port->setValue(m_loaded.port);
    m_security = new QComboBox;
    m_security->setObjectName(QStringLiteral("securityCombo"));
    m_security->addItem(QStringLiteral("STARTTLS when the server offers it"),
                        int(MailSecurity::None));
    m_security->addItem(QStringLiteral("STARTTLS required"), int(MailSecurity::StartTls));
    m_security->addItem(QStringLiteral("TLS from the start"), int(MailSecurity::Tls));
    // findData gives -1 when the stored value matches none of the three items, and that leaves no
    // item chosen.
    m_security->setCurrentIndex(m_security->findData(int(m_loaded.security)));
    m_user = textEdit("usernameEdit", m_loaded.username, MailSettings::TextWidth);
    m_password = textEdit("passwordEdit", m_loaded.password, MailSettings::MaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    auto* connection = new QGroupBox(QStringLiteral("&Connection"));
    auto* connectionForm = new QFormLayout(connection);
    connectionForm->addRow(QStringLiteral("Mail Server (SMTP)"), m_server);
    connectionForm->addRow(QStringLiteral("Port:"), m_port);
    connectionForm->addRow(QStringLiteral("Security:"), m_security);
    connectionForm->addRow(QStringLiteral("Username:"), m_user);
    connectionForm->addRow(QStringLiteral("Password"), m_password);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(local);
    layout->addWidget(connection);
    layout->addStretch();
    // After a failed load the whole page is greyed out, so nothing on it can be changed.
    setEnabled(m_readable);
}

QString MailOptionsPage::title() const
{
    return QStringLiteral("&Setup Email");
}

MailSettings MailOptionsPage::values() const
{
    MailSettings s;
    s.fromName = m_name->text();
    s.fromAddress = m_address->text();
    s.server = m_server->text();
    s.port = m_port->value();
    s.security = MailSecurity(m_security->currentData().toInt());
    s.username = m_user->text();
    s.password = m_password->text();
    return s;
}

QString MailOptionsPage::check() const
{
    // An unreadable or unchanged page reports an empty string, meaning no problem; otherwise the
    // settings' own check text is returned.
    if (!m_readable || same(values(), m_loaded))
        return QString();
    return values().check();
}

void MailOptionsPage::save(Database& db)
{
    const MailSettings typed = values();
    // Nothing is written unless the page was readable and something differs from what was loaded.
    if (m_readable && !same(typed, m_loaded))
        typed.save(db);
}

void MailOptionsPage::saved()
{
    // The typed values become the baseline, so a second save without edits writes nothing.
    m_loaded = values();
    // Misc is refreshed only while the shared tables are open.
    if (m_state.tablesOpen())
        m_state.tables().Misc->refresh();
}

void addMailOptionsPage()
{
    // Registers a factory under "mail"; each options dialog builds its own page from it.
    OptionsPages::add(QStringLiteral("mail"),
                      [](AppState& state) { return new MailOptionsPage(state); });
}
