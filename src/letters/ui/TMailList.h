#pragma once

#include "letters/MailRules.h"

#include <QDialog>

class AppState;
class QTreeWidget;

// The mailing list: the tenants offered for one kind of e-mail, each with a tick, and "&Send",
// which sends one message to every ticked tenant while a progress window shows how far it is.
// The list stays open afterwards.
class TMailList : public QDialog
{
    Q_OBJECT
public:
    // Late rent and expiring leases start with every line ticked; the custom e-mail with
    // none, for the user to choose.
    TMailList(AppState& state, int kind, int days, const QList<MailRules::Recipient>& recipients,
              QWidget* parent);

    QTreeWidget* list() const { return m_list; }
    QList<MailRules::Recipient> ticked() const;
    void setAllTicked(bool on);

    // "&Send": the ticked tenants' messages over one connection, on a thread of their own so
    // that the progress window keeps answering; the summary at the end.
    void send();

private:
    AppState& m_state;
    int m_kind;
    int m_days;
    QList<MailRules::Recipient> m_recipients;
    QTreeWidget* m_list;
};
