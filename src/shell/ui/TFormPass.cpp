/*
 * Builds the login dialog: a user ID field, a masked password field, a first-time note, and Ok and
 * Cancel buttons. A "Connect to..." button ends the dialog with ConnectRequested (2). The caller
 * can tell that result apart from QDialog's Rejected (0) and Accepted (1).
 */
#include "shell/ui/TFormPass.h"

#include "data/Cipher.h"
#include "shell/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPass::TFormPass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormPass"));
    setWindowTitle(QStringLiteral("Log In"));
    m_userId = new QLineEdit;
    m_userId->setObjectName(QStringLiteral("userIdEdit"));
    m_userId->setMaxLength(100);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    // The password length limit comes from the Cipher header.
    m_password->setMaxLength(MaxLoginPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User ID:"), m_userId);
    form->addRow(QStringLiteral("Password:"), m_password);

    auto* note = new QLabel(QStringLiteral(
        "If this is your first time enter 'ADMIN' for User ID and leave password field blank!"));
    note->setObjectName(QStringLiteral("firstTimeNote"));
    note->setWordWrap(true);

    auto* buttons = okCancelButtons(this, QStringLiteral("Ok"), QStringLiteral("Cancel"));
    m_connect = namedButton(QStringLiteral("Connect to..."), "connectButton");
    buttons->addButton(m_connect, QDialogButtonBox::ActionRole);
    // done() closes the dialog with the code 2, so exec() returns ConnectRequested.
    connect(m_connect, &QPushButton::clicked, this, [this] { done(ConnectRequested); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}
