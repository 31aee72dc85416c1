#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Log In": user ID and password, with the first-time note, and "Connect to..." for the
// database on a server (the dialog then ends with ConnectRequested).
class TFormPass : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        ConnectRequested = 2
    };
    explicit TFormPass(QWidget* parent = nullptr);
    QLineEdit* userIdEdit() const { return m_userId; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* connectButton() const { return m_connect; }

private:
    QPushButton* m_connect;
    QLineEdit* m_userId;
    QLineEdit* m_password;
};
