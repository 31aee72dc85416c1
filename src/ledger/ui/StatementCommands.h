#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class AppState;
class DateField;
class QComboBox;
class QPushButton;
class Report;
class TMain;
struct TenantStatement;

// The tenant statement and the owner statement from the Reports menu and the record screens,
// and "Calculate management fee..." of the owners' fees window.
void connectStatementCommands(TMain& main);

// The tenant statement of TID: asks the period, then previews it or sends it by e-mail. A
// database error is shown with its own text.
void showTenantStatement(AppState& state, int tid, QWidget* parent);

// Asks the period of owner OID's management fee, proposes the fee and charges it once the user
// agrees. True when a fee was stored.
bool chargeManagementFee(AppState& state, int oid, QWidget* parent);

// Sending a statement by e-mail as a PDF, which the e-mail subsystem fills in; while empty the
// statement dialog's "&E-mail..." stays disabled. Shows its own messages.
namespace StatementMail {
using Send = std::function<void(AppState&, const TenantStatement&, Report&, QWidget* parent)>;
Send& send();
} // namespace StatementMail

// "Tenant Statement", "Owner Statement" and "Calculate management fee": a period, and for the
// owner statement the owner. The tenant statement can be previewed or e-mailed.
class TFStatementRange : public QDialog
{
    Q_OBJECT
public:
    enum class Kind
    {
        Tenant,
        Owner,
        ManagementFee,
    };
    TFStatementRange(AppState& state, Kind kind, QWidget* parent = nullptr);

    QDate from() const;
    QDate to() const;
    void setRange(const QDate& from, const QDate& to);
    // The chosen owner (owner statement).
    int owner() const;
    bool emailChosen() const { return m_email; }

    DateField* fromEdit() const { return m_from; }
    DateField* toEdit() const { return m_to; }
    QComboBox* ownerBox() const { return m_owner; }
    QPushButton* emailButton() const { return m_emailButton; }

    // Refuses a period whose first day is after its last.
    void accept() override;

private:
    DateField* m_from;
    DateField* m_to;
    QComboBox* m_owner = nullptr;
    QPushButton* m_emailButton = nullptr;
    bool m_email = false;
};
