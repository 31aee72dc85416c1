#pragma once

#include <QDialog>
#include <QList>

class AppState;
class QListWidget;
class QRadioButton;
class QStackedWidget;

// "Recipients": the tenants a letter is printed for, either checked in a list of every tenant
// or added one by one through the tenant picker (the same tenant twice gets two letters). One
// chooser is kept for the whole run, so its lists and marks carry over between letters.
class TFRecForm : public QDialog
{
    Q_OBJECT
public:
    static TFRecForm* instance(AppState& state, QWidget* anchor);

    // The chosen tenants' TIDs in list order: the checked ones in checking mode, every added
    // one in adding mode.
    QList<int> chosenTenants() const;
    bool checkingMode() const;

    QListWidget* checkList() const { return m_checkList; }
    QListWidget* addList() const { return m_addList; }

    void checkAll(bool on);
    // Empties the check list and fills it again (every mark cleared).
    void refresh();
    // The tenant picker; the chosen tenant is appended.
    void add();
    void removeSelected();

    // "&OK": refused while nothing is chosen.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFRecForm(AppState& state, QWidget* parent);
    void showMode();

    AppState& m_state;
    QRadioButton* m_checking;
    QRadioButton* m_adding;
    QStackedWidget* m_panels;
    QListWidget* m_checkList;
    QListWidget* m_addList;
};
