/*
 * A dialog for editing the template of one kind of e-mail. The constructor loads the MailTemplate
 * and fills the subject, introduction and sign-off boxes from it. Every edit sets m_changed and
 * redraws the read-only example, which MailRules::examplePreview builds from the introduction and
 * sign-off only. save applies the typed texts to a copy, writes it, and adopts the copy only on
 * success. "Save and Exit" closes the dialog only after a successful save.
 */
#include "letters/ui/TConfMail.h"

#include "data/Database.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* textBox(const char* name, const QString& text)
{
    auto* box = new QPlainTextEdit(text);
    box->setObjectName(QLatin1String(name));
    // Tab moves on to the next box; the texts are plain e-mail.
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

// Any kind other than LateRent or ExpiringLeases gets the custom caption.
QString TConfMail::caption(int kind)
{
    switch (kind) {
    case MailRules::LateRent:
        return QStringLiteral("Configure Rent and Charges Reminder Email");
    case MailRules::ExpiringLeases:
        return QStringLiteral("Configure Expiring Lease reminder email");
    default:
        return QStringLiteral("Configure custom email");
    }
}

TConfMail::TConfMail(AppState& state, int kind, QWidget* parent)
    : QDialog(parent), m_state(state), m_mail(MailRules::MailTemplate::load(state.db, kind))
{
    setObjectName(QStringLiteral("TConfMail"));
    setWindowTitle(caption(kind));

    m_subject = new QLineEdit(m_mail.subject);
    m_subject->setObjectName(QStringLiteral("subjectEdit"));
    // The subject is capped at 255 characters; setting the cursor to 0 shows its start.
    m_subject->setMaxLength(255);
    m_subject->setCursorPosition(0);
    m_introduction = textBox("introductionEdit", m_mail.introduction);
    m_signoff = textBox("signoffEdit", m_mail.signoff);
    m_example = textBox("exampleView", QString());
    m_example->setReadOnly(true);
    // The sample listing lines up in columns only in a fixed-width font.
    m_example->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // ClickFocus keeps the read-only example out of the Tab order.
    m_example->setFocusPolicy(Qt::ClickFocus);

    auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    auto* texts = new QVBoxLayout;
    texts->addWidget(label(QStringLiteral("Email &Subject"), m_subject));
    texts->addWidget(m_subject);
    texts->addWidget(label(QStringLiteral("&Introduction"), m_introduction));
    // Both text boxes get stretch 3, so they share extra height equally; the labels and subject
    // stay at their natural height.
    texts->addWidget(m_introduction, 3);
    texts->addWidget(label(QStringLiteral("Sign &off"), m_signoff));
    texts->addWidget(m_signoff, 3);

    auto* exampleBox = new QGroupBox(QStringLiteral("Example Preview"));
    auto* exampleLayout = new QVBoxLayout(exampleBox);
    exampleLayout->addWidget(m_example);

    auto* preview = new QPushButton(QStringLiteral("&Preview"));
    preview->setObjectName(QStringLiteral("previewButton"));
    // Auto-default is off so that Enter does not fire Preview or Save; Save and Exit is the
    // default button.
    preview->setAutoDefault(false);
    auto* saveButton = new QPushButton(QStringLiteral("&Save..."));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    auto* saveExit = new QPushButton(QStringLiteral("&Save and E&xit..."));
    saveExit->setObjectName(QStringLiteral("saveExitButton"));
    saveExit->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(saveExit);

    auto* columns = new QHBoxLayout;
    columns->addLayout(texts, 1);
    // Equal stretch gives the texts and the example half the width each.
    columns->addWidget(exampleBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    // One handler for all three boxes. Any edit, the subject included, marks the dialog changed.
    const auto changed = [this] {
        m_changed = true;
        showExample();
    };
    connect(m_subject, &QLineEdit::textChanged, this, changed);
    connect(m_introduction, &QPlainTextEdit::textChanged, this, changed);
    connect(m_signoff, &QPlainTextEdit::textChanged, this, changed);
    connect(preview, &QPushButton::clicked, this, &TConfMail::showExample);
    connect(saveButton, &QPushButton::clicked, this, &TConfMail::save);
    connect(saveExit, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    showExample();
    // The dialog opens with no pending changes, so an immediate save writes nothing.
    m_changed = false;
    m_subject->setFocus();
}

QString TConfMail::exampleText() const
{
    return m_example->toPlainText();
}

void TConfMail::showExample()
{
    m_example->setPlainText(MailRules::examplePreview(m_mail.kind, m_introduction->toPlainText(),
                                                      m_signoff->toPlainText()));
}

bool TConfMail::save()
{
    // With nothing typed, save reports success without writing, so Save and Exit simply closes.
    if (!m_changed)
        return true;
    // Working on a copy means a failed write leaves m_mail and m_changed as they were.
    MailRules::MailTemplate mail = m_mail;
    mail.subject = m_subject->text();
    mail.introduction = m_introduction->toPlainText();
    mail.signoff = m_signoff->toPlainText();
    // On failure m_changed stays true, and Save and Exit keeps the dialog open.
    if (!guarded([&] { mail.save(m_state.db); }))
        return false;
    m_mail = mail;
    m_changed = false;
    return true;
}
