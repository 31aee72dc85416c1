#pragma once

#include "letters/MailSettings.h"
#include "shell/ui/TFormOptions.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// The options dialog's "&Setup Email" page: the sender and the mail server of the MISC row.
// The row is written only when something on the page was changed.
class MailOptionsPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit MailOptionsPage(AppState& state);

    QString title() const override;
    QString check() const override;
    void save(Database& db) override;
    void saved() override;

    // The page as typed.
    MailSettings values() const;

private:
    AppState& m_state;
    MailSettings m_loaded;
    bool m_readable = true;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_server;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

// Adds the page to every options dialog.
void addMailOptionsPage();
