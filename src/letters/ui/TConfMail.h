#pragma once

#include "letters/MailRules.h"

#include <QDialog>

class AppState;
class QLineEdit;
class QPlainTextEdit;

// The texts of one kind of e-mail (its MAIL row): subject, introduction and sign-off, with an
// example of the message beside them that follows what is typed.
class TConfMail : public QDialog
{
    Q_OBJECT
public:
    // Reads the kind's row (stored first with the default texts when it is missing); throws
    // DbError.
    TConfMail(AppState& state, int kind, QWidget* parent);

    static QString caption(int kind);
    QString exampleText() const;
    bool hasChanges() const { return m_changed; }

    // "&Save...": stores pending changes; false (and a message) when the database refused.
    bool save();

private:
    void showExample();

    AppState& m_state;
    MailRules::MailTemplate m_mail;
    QLineEdit* m_subject;
    QPlainTextEdit* m_introduction;
    QPlainTextEdit* m_signoff;
    QPlainTextEdit* m_example;
    bool m_changed = false;
};
