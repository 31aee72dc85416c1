#pragma once

#include <QDialog>

class AppState;
class QListWidget;
class QPushButton;

// "Custom Letters": the user's own letters (never the built-in 1 to 4). Closes with OK on
// "&Select" (a letter chosen) or "Create &New..." (a new letter); "&Delete" deletes the
// chosen letter at once. One chooser is kept for the whole run.
class TFLetterSelect : public QDialog
{
    Q_OBJECT
public:
    static TFLetterSelect* instance(AppState& state, QWidget* anchor);

    // The letter chosen, or -1 for a new one.
    int chosenId() const { return m_chosen; }
    QListWidget* list() const { return m_list; }

    void select();
    void createNew();
    void deleteLetter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFLetterSelect(AppState& state, QWidget* parent);
    void refill();
    // The chosen item's LID, or -1 after "No item selected!".
    int current() const;

    AppState& m_state;
    QListWidget* m_list;
    QPushButton* m_select;
    int m_chosen = -1;
};
