#pragma once

#include <QDialog>

class AppState;
class Dataset;
class DateField;
class ListWindow;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Fee": one fee charged to an owner.
class TFFeeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFFeeForm(QWidget* parent = nullptr);
    void showFee(const Dataset& fees);
    void storeFee(Dataset& fees) const;
    // Refuses an empty or unreadable amount, naming the field; the dialog stays open.
    void accept() override;

private:
    DateField* m_date;
    QLineEdit* m_description;
    QLineEdit* m_category;
    QLineEdit* m_amount;
};

// "Disbursement": one payment made out to an owner.
class TFDisbForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFDisbForm(QWidget* parent = nullptr);
    void showDisbursement(const Dataset& disbursements);
    void storeDisbursement(Dataset& disbursements) const;
    // Refuses an unreadable or negative amount, naming the field, and a disbursement without
    // any amount; the dialog stays open.
    void accept() override;

private:
    DateField* m_date;
    QLineEdit* m_bankAccount;
    QLineEdit* m_reference;
    QLineEdit* m_toOwner;
    QLineEdit* m_reserve;
    QLineEdit* m_fees;
    QPlainTextEdit* m_notes;
};

// "Fees and Disbursements" of the owners window's current owner: the fees charged to the owner
// and the disbursements made, each a list with New, Edit and Delete; the fees tab also has
// "Calculate management fee...".
class TFOwnerFees : public QDialog
{
    Q_OBJECT
public:
    // Opens the lists of the owner that OWNERS (the shared owners table) has current.
    TFOwnerFees(AppState& state, Dataset& owners, QWidget* parent = nullptr);

    ListWindow* fees() const { return m_fees; }
    ListWindow* disbursements() const { return m_disbursements; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* managementFeeButton() const { return m_managementFee; }

    void newFee();
    void editFee();
    void deleteFee();
    void newDisbursement();
    void editDisbursement();
    void deleteDisbursement();
    void calculateManagementFee();

private:
    bool runFee(bool inserting);
    bool runDisbursement(bool inserting);
    void remove(ListWindow* list);

    AppState& m_state;
    int m_oid;
    Dataset* m_feeRows;
    Dataset* m_disbRows;
    ListWindow* m_fees;
    ListWindow* m_disbursements;
    QTabWidget* m_tabs;
    QPushButton* m_managementFee;
};
