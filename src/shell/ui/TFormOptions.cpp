/*
 * Builds the options dialog and keeps a registry of extra pages that other parts of the program
 * add. The constructor reads the stored values once. It builds the owner-information tab and the
 * options tab, then asks each registered factory for a page and adds a tab for every page it gets.
 * accept() gathers every widget into a fresh OptionValues and runs Options::check, then each
 * page's check(), stopping at the first problem. It then hands everything to Options::accept,
 * passing a callback that saves the pages. Each page's saved() runs only after that succeeds.
 */
#include "shell/ui/TFormOptions.h"

#include "data/Database.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/Options.h"
#include "shell/ui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One registry entry: the key used to replace the entry, and the factory that makes the page.
struct PageEntry
{
    QString key;
    OptionsPages::Factory factory;
};

// A function-local static, so the list exists from the first registration on.
QList<PageEntry>& registered()
{
    static QList<PageEntry> pages;
    return pages;
}

// Indexed like values.ownerInfo and Options::ownerInfoLabels(). Entry i names the edit for field
// i.
const char* const OwnerInfoNames[Options::OwnerInfoCount] = {
    "companyNameEdit", "address1Edit", "address2Edit", "cityEdit",      "stateEdit",   "zipEdit",
    "phoneEdit",       "mobileEdit",   "faxEdit",      "firstNameEdit", "lastNameEdit"};

} // namespace

// A matching key replaces the factory in place, so the page keeps its original tab position. A new
// key is appended at the end.
void OptionsPages::add(const QString& key, const Factory& factory)
{
    for (PageEntry& p : registered()) {
        if (p.key == key) {
            p.factory = factory;
            return;
        }
    }
    registered().append({key, factory});
}

TFormOptions::TFormOptions(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    const OptionValues values = OptionValues::of(state);
    // No widget edits this value. It is kept so accept() writes it back unchanged.
    m_chargeAheadDays = values.chargeAheadDays;

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("optionsTabs"));

    auto* owner = new QWidget;
    owner->setObjectName(QStringLiteral("ownerInformationPage"));
    auto* ownerForm = new QFormLayout(owner);
    for (int i = 0; i < Options::OwnerInfoCount; ++i) {
        auto* edit = new QLineEdit(values.ownerInfo.at(i));
        edit->setObjectName(QLatin1String(OwnerInfoNames[i]));
        edit->setMaxLength(Options::TextWidth);
        // Cursor at the start, so a long stored text shows its beginning.
        edit->setCursorPosition(0);
        ownerForm->addRow(Options::ownerInfoLabels().at(i), edit);
        m_ownerInfo << edit;
    }
    m_tabs->addTab(owner, QStringLiteral("Owner Information"));

    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("optionsPage"));
    m_userControl = new QCheckBox(QStringLiteral("User control "));
    m_userControl->setObjectName(QStringLiteral("userControlCheck"));
    m_userControl->setChecked(values.userControl);
    m_printReceipts = new QCheckBox(QStringLiteral("Print receipts "));
    m_printReceipts->setObjectName(QStringLiteral("printReceiptsCheck"));
    m_printReceipts->setChecked(values.printReceipts);
    m_previewReceipts = new QCheckBox(QStringLiteral("Preview before printing receipts"));
    m_previewReceipts->setObjectName(QStringLiteral("previewReceiptsCheck"));
    m_previewReceipts->setChecked(values.previewReceipts);
    m_overviewAtStart = new QCheckBox(QStringLiteral("Open the o&verview at start-up"));
    m_overviewAtStart->setObjectName(QStringLiteral("overviewAtStartCheck"));
    m_overviewAtStart->setChecked(values.overviewAtStart);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_userControl);
    optionsLayout->addWidget(m_printReceipts);
    optionsLayout->addWidget(m_previewReceipts);
    optionsLayout->addWidget(m_overviewAtStart);
    optionsLayout->addStretch();
    m_tabs->addTab(options, QStringLiteral("Options"));

    for (const PageEntry& p : registered()) {
        // A factory may return null. That page is then skipped and gets no tab.
        OptionsPage* page = p.factory(state);
        if (!page)
            continue;
        // m_pages holds only the pages actually made, in tab order, for check, save and saved.
        m_pages << page;
        m_tabs->addTab(page, page->title());
    }
    // It opens on its third tab.
    m_tabs->setCurrentIndex(std::min(2, m_tabs->count() - 1));
    // The caret in the first field of the page it opens on.
    if (auto* first = m_tabs->currentWidget()->findChild<QLineEdit*>())
        first->setFocus();

    auto* buttons = okCancelButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void TFormOptions::accept()
{
    // Filled from the widgets alone plus the kept charge-ahead days, not from the stored values.
    OptionValues values;
    for (int i = 0; i < Options::OwnerInfoCount; ++i)
        values.ownerInfo[i] = m_ownerInfo.at(i)->text();
    values.chargeAheadDays = m_chargeAheadDays;
    values.userControl = m_userControl->isChecked();
    values.printReceipts = m_printReceipts->isChecked();
    values.previewReceipts = m_previewReceipts->isChecked();
    values.overviewAtStart = m_overviewAtStart->isChecked();

    // The dialog's own check runs first. Page checks run only if it passes, and the loop ends at
    // the first page that reports a problem.
    QString problem = Options::check(values);
    for (int i = 0; problem.isEmpty() && i < m_pages.size(); ++i) {
        problem = m_pages.at(i)->check();
        // The failing page's tab is brought forward before the warning appears.
        if (!problem.isEmpty())
            m_tabs->setCurrentWidget(m_pages.at(i));
    }
    if (!problem.isEmpty()) {
        Messages::warning(problem);
        return;
    }
    // If the guarded call fails, the dialog stays open and no page gets saved().
    if (!guarded([&] {
            // Each page writes through the Database that Options::accept passes to this callback.
            Options::accept(m_state, values, [this](Database& db) {
                for (OptionsPage* page : m_pages)
                    page->save(db);
            });
        }))
        return;
    // Reached only after Options::accept has finished without failing.
    for (OptionsPage* page : m_pages)
        page->saved();
    QDialog::accept();
}
