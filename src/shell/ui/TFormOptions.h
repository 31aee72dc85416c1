#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>
#include <functional>

class AppState;
class Database;
class QCheckBox;
class QLineEdit;
class QTabWidget;

// A page that another part of the program adds to the options dialog, after its own two.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The tab's text.
    virtual QString title() const = 0;
    // What keeps the dialog open, or an empty text; runs before anything is taken over.
    virtual QString check() const { return QString(); }
    // Writes the page's values inside the dialog's transaction; throws DbError.
    virtual void save(Database& db) = 0;
    // After the transaction is committed.
    virtual void saved() {}
};

namespace OptionsPages {
using Factory = std::function<OptionsPage*(AppState&)>;
// Every options dialog made from now on shows the page; a second call with the same KEY
// replaces the first.
void add(const QString& key, const Factory& factory);
} // namespace OptionsPages

// "Options": the owner information, user control and the receipt settings, and the pages
// other parts add. OK stores everything (see Options::accept); Cancel keeps it all as it was.
class TFormOptions : public QDialog
{
    Q_OBJECT
public:
    TFormOptions(AppState& state, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* ownerInfoEdit(int index) const { return m_ownerInfo.at(index); }

public slots:
    void accept() override;

private:
    AppState& m_state;
    QTabWidget* m_tabs;
    QList<QLineEdit*> m_ownerInfo;
    QCheckBox* m_userControl;
    QCheckBox* m_printReceipts;
    QCheckBox* m_previewReceipts;
    QCheckBox* m_overviewAtStart;
    int m_chargeAheadDays;
    QList<OptionsPage*> m_pages;
};
