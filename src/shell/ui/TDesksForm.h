#pragma once

#include <QDialog>

class Database;
class QLabel;
class QTableWidget;

// "Who Is Connected": the other desks working on the database, so that a backup or an
// upgrade waits until they have closed Keystead.
class TDesksForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDesksForm(Database& db, QWidget* parent = nullptr);

    // Reads the list again; a database error is shown in the window.
    void reload();
    QTableWidget* list() const { return m_list; }
    QLabel* summary() const { return m_summary; }

private:
    Database& m_db;
    QTableWidget* m_list;
    QLabel* m_summary;
};
