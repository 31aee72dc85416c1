/*
 * A dialog for one maintenance row: load copies the row's columns into the fields, store writes
 * them back, and accept checks the fields before closing. Type, status and priority are fixed
 * lists with nothing chosen at first. The vendor box is filled from the vendors table and starts
 * with an empty entry for no vendor. A stored word or vendor id that the list lacks shows blank,
 * and store leaves that column as it is unless the user picks something. The vendor search opens a
 * picker and selects the returned id, reading the list again when the id is new.
 */
#include "records/ui/TFNLog.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "records/Maintenance.h"
#include "records/ui/Pickers.h"
#include "shell/Messages.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/RecordFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// A fixed list: nothing typed, nothing chosen until the user chooses.
QComboBox* choice(const char* name, const QStringList& items)
{
    // Index -1 shows an empty box, so nothing counts as chosen until the user chooses.
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// Shows the stored word; a word outside the list shows nothing and is kept unless another
// one is chosen.
void showChoice(QComboBox* box, const QString& value)
{
    // findText gives -1 for a word not in the list, so the box shows blank. The match is exact and
    // case-sensitive: a stored "open" does not match an item "Open".
    box->setCurrentIndex(box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// A blank box leaves the column untouched, which keeps an out-of-list word stored.
void storeChoice(const QComboBox* box, Dataset& d, const QString& column)
{
    if (box->currentIndex() >= 0)
        d.setValue(column, box->currentText());
}

} // namespace

TFNLog::TFNLog(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFNLog"));
    setWindowTitle(QStringLiteral("Maintenance Log"));
    m_date = RecordFields::date("dateEdit", QStringLiteral("Date"), true);
    m_description = RecordFields::text("descriptionEdit", 50);
    m_type = choice("typeBox", Maintenance::types());
    m_status = choice("statusBox", Maintenance::statuses());
    m_priority = choice("priorityBox", Maintenance::priorities());
    m_cost = RecordFields::unsignedAmount("costEdit");
    m_vendor = new QComboBox;
    m_vendor->setObjectName(QStringLiteral("vendorBox"));
    auto* findVendor = new QPushButton(QStringLiteral("&Search"));
    findVendor->setObjectName(QStringLiteral("vendorSearchButton"));
    // Kept from being the default button, so Enter in a field does not open the picker.
    findVendor->setAutoDefault(false);
    connect(findVendor, &QPushButton::clicked, this, &TFNLog::findVendor);
    m_invoiceDate = RecordFields::date("invoiceDateEdit", QStringLiteral("Invoice Date"), true);
    m_completed = RecordFields::date("completedEdit", QStringLiteral("Date Completed"), true);
    m_invoiceNumber = RecordFields::text("invoiceNumberEdit", 20);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setTabChangesFocus(true);
    // Filled here, before load, because showVendor looks the stored id up among these entries.
    fillVendors();

    auto* vendorRow = new QHBoxLayout;
    vendorRow->addWidget(m_vendor, 1);
    vendorRow->addWidget(findVendor);

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Date"), m_date);
    left->addRow(QStringLiteral("Description"), m_description);
    left->addRow(QStringLiteral("Type"), m_type);
    left->addRow(QStringLiteral("Status"), m_status);
    left->addRow(QStringLiteral("Priority"), m_priority);
    left->addRow(QStringLiteral("Cost"), m_cost);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Vendor"), vendorRow);
    right->addRow(QStringLiteral("Invoice Date"), m_invoiceDate);
    right->addRow(QStringLiteral("Date Completed"), m_completed);
    right->addRow(QStringLiteral("Invoice Num:"), m_invoiceNumber);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);

    auto* notesLabel = new QLabel(QStringLiteral("Notes"));
    notesLabel->setBuddy(m_notes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(notesLabel);
    layout->addWidget(m_notes, 1);
    layout->addWidget(okCancelButtons(this));
    resize(640, 400);
    m_description->setFocus();
}

void TFNLog::fillVendors()
{
    // The first entry is no vendor.
    m_vendor->clear();
    // The empty first entry carries an Int-typed QVariant with no value, so choosing it writes no
    // vendor id, and showVendor selects it for a null VENDOR.
    m_vendor->addItem(QString(), QVariant(QMetaType(QMetaType::Int)));
    // Sorting by vid after name keeps vendors that share a name in a fixed order.
    QSqlQuery q = m_db.select(QStringLiteral("select vid, name from vendors order by name, vid"));
    while (nextRow(q))
        m_vendor->addItem(q.value(1).toString(), q.value(0).toInt());
    // Blank until load chooses an entry.
    m_vendor->setCurrentIndex(-1);
}

// A null VENDOR selects entry 0, the empty one. An id that is not in the box makes findData return
// -1, which shows blank, and store then skips VENDOR.
void TFNLog::showVendor(const QVariant& vid)
{
    // A vendor deleted since shows nothing and stays stored until another is chosen.
    m_vendor->setCurrentIndex(vid.isNull() ? 0 : m_vendor->findData(vid.toInt()));
}

// Needs fillVendors to have run, which the constructor does.
void TFNLog::load(const Dataset& m)
{
    m_date->setValue(m.value(QStringLiteral("LDATE")));
    m_description->setText(m.asText(QStringLiteral("DESCRIPTION")));
    showChoice(m_type, m.asText(QStringLiteral("TYPE")));
    showChoice(m_status, m.asText(QStringLiteral("STATUS")));
    showChoice(m_priority, m.asText(QStringLiteral("PRIORITY")));
    RecordFields::showAmount(m_cost, m.value(QStringLiteral("COST")));
    showVendor(m.value(QStringLiteral("VENDOR")));
    m_invoiceDate->setValue(m.value(QStringLiteral("INVDATE")));
    m_completed->setValue(m.value(QStringLiteral("COMPDATE")));
    m_invoiceNumber->setText(m.asText(QStringLiteral("INVNUM")));
    m_notes->setPlainText(m.asText(QStringLiteral("NOTES")));
}

// The ok flag is not read: accept has already rejected a bad cost before OK closes the dialog.
void TFNLog::store(Dataset& m) const
{
    bool ok = true;
    m.setValue(QStringLiteral("LDATE"), m_date->value());
    m.setValue(QStringLiteral("DESCRIPTION"), m_description->text());
    storeChoice(m_type, m, QStringLiteral("TYPE"));
    storeChoice(m_status, m, QStringLiteral("STATUS"));
    storeChoice(m_priority, m, QStringLiteral("PRIORITY"));
    m.setValue(QStringLiteral("COST"), RecordFields::readAmount(m_cost, &ok));
    // Index -1 is a stored vendor that the box does not list; VENDOR keeps its value.
    if (m_vendor->currentIndex() >= 0)
        m.setValue(QStringLiteral("VENDOR"), m_vendor->currentData());
    m.setValue(QStringLiteral("INVDATE"), m_invoiceDate->value());
    m.setValue(QStringLiteral("COMPDATE"), m_completed->value());
    m.setValue(QStringLiteral("INVNUM"), m_invoiceNumber->text());
    m.setValue(QStringLiteral("NOTES"), m_notes->toPlainText());
}

// The id text goes through toInt, and the box is filled again only when that id is missing. If it
// is still missing after the refill, findData gives -1 and the box shows blank.
void TFNLog::findVendor()
{
    TSelVen picker(m_db, this);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    // The picker hands the id back as text.
    const int vid = picker.selectedIdText().toInt();
    if (m_vendor->findData(vid) < 0)
        fillVendors(); // a vendor added since the dialog opened
    m_vendor->setCurrentIndex(m_vendor->findData(vid));
}

// Checks run in order: description, then the general field check, then cost. The first failure
// puts focus on its field, warns, and keeps the dialog open.
void TFNLog::accept()
{
    const QString message = Maintenance::descriptionMessage(m_description->text());
    if (!message.isEmpty()) {
        m_description->setFocus();
        Messages::warning(message);
        return;
    }
    if (!RecordFields::checkFields(this))
        return;
    bool ok = true;
    QString error;
    RecordFields::readAmount(m_cost, &ok, &error);
    if (!ok) {
        m_cost->setFocus();
        Messages::warning(QStringLiteral("Cost: ") + error);
        return;
    }
    QDialog::accept();
}
