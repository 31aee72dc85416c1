/*
 * A base dialog for small tenant detail records, plus three forms built on it: vehicles, pets and
 * occupants. A subclass constructor calls addText, addMemo and addDate for each field and then
 * finish, which stacks the form above OK and Cancel. Each add call registers its widget under a
 * column name in m_fields and appends that name to m_order, so setValues and values walk the
 * fields in the order they were added and exchange them as a QVariantMap keyed by column.
 */
#include "records/ui/TenantDetailForms.h"
#include "shell/ui/DialogButtons.h"

#include "shell/ui/DateField.h"
#include "shell/ui/RecordFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDetailForm::TDetailForm(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // The form layout is created here but only placed in the dialog by finish, so rows are added
    // to it before it is shown.
    m_form = new QFormLayout;
}

void TDetailForm::addText(const QString& field, const QString& label, const char* objectName,
                          int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(maxLength);
    m_form->addRow(label, edit);
    // The column name is the key that setValues and values use to find this widget.
    m_fields.insert(field, edit);
    m_order << field;
}

void TDetailForm::addMemo(const QString& field, const QString& label, const char* objectName)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QLatin1String(objectName));
    // With tab-changes-focus on, Tab moves to the next field instead of typing a tab into the
    // memo.
    edit->setTabChangesFocus(true);
    edit->setMinimumHeight(80);
    m_form->addRow(label, edit);
    m_fields.insert(field, edit);
    m_order << field;
}

void TDetailForm::addDate(const QString& field, const QString& label, const char* objectName)
{
    auto* edit = RecordFields::date(objectName, label, true);
    m_form->addRow(label, edit);
    m_fields.insert(field, edit);
    m_order << field;
}

// Subclasses call this once, after their last add call, to attach the form and buttons to the
// dialog.
void TDetailForm::finish()
{
    auto* buttons = okCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void TDetailForm::accept()
{
    // A date typed wrong would otherwise be stored as no date at all.
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}

void TDetailForm::setValues(const QVariantMap& values)
{
    // The widget's type decides how it is filled. A column missing from values gives an invalid
    // QVariant, which clears a text field to empty.
    for (const QString& field : m_order) {
        QWidget* w = m_fields.value(field);
        const QVariant v = values.value(field);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(v.toString());
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            memo->setPlainText(v.toString());
        else if (auto* date = qobject_cast<DateField*>(w))
            date->setValue(v);
    }
    // Focus goes to the first field that was added, for example MAKE on the vehicle form.
    if (!m_order.isEmpty())
        m_fields.value(m_order.first())->setFocus();
}

QVariantMap TDetailForm::values() const
{
    QVariantMap values;
    // Only the registered columns are returned, one entry for each, so keys in the loaded map that
    // no field uses are dropped.
    for (const QString& field : m_order) {
        QWidget* w = m_fields.value(field);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            values.insert(field, line->text());
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            values.insert(field, memo->toPlainText());
        else if (auto* date = qobject_cast<DateField*>(w))
            values.insert(field, date->value());
    }
    return values;
}

TVehicleForm::TVehicleForm(QWidget* parent)
    : TDetailForm(QStringLiteral("TVehicleForm"), QStringLiteral("Vehicles"), parent)
{
    addText(QStringLiteral("MAKE"), QStringLiteral("Vehicle Make"), "makeEdit", 20);
    addText(QStringLiteral("MODEL"), QStringLiteral("Vehicle Model"), "modelEdit", 20);
    addText(QStringLiteral("NUMBER"), QStringLiteral("Number"), "numberEdit", 20);
    finish();
}

TPetForm::TPetForm(QWidget* parent)
    : TDetailForm(QStringLiteral("TPetForm"), QStringLiteral("Pets"), parent)
{
    // The pet comment is a multi-line memo with no length limit, unlike the 20-character animal
    // type.
    addText(QStringLiteral("ANIMAL"), QStringLiteral("Animal Type"), "animalEdit", 20);
    addMemo(QStringLiteral("COMMENT"), QStringLiteral("Comment"), "commentEdit");
    finish();
}

TOccupantForm::TOccupantForm(QWidget* parent)
    : TDetailForm(QStringLiteral("TOccupantForm"), QStringLiteral("Occupants"), parent)
{
    addText(QStringLiteral("NAME"), QStringLiteral("Name"), "nameEdit", 30);
    addText(QStringLiteral("RELATIONSHIP"), QStringLiteral("Relationship"), "relationshipEdit", 20);
    addText(QStringLiteral("SSN"), QStringLiteral("SSN"), "ssnEdit", 20);
    // The date of birth is the only date field among these forms, so only the occupant form has a
    // field that checkFields in accept can reject.
    addDate(QStringLiteral("DOB"), QStringLiteral("Dob"), "dobEdit");
    addMemo(QStringLiteral("COMMENTS"), QStringLiteral("Comments"), "commentsEdit");
    finish();
}
