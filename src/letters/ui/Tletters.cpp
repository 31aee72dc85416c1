/*
 * Implements the letter editor: a title, a merge-field picker, a rich-text area with a formatting
 * toolbar and an indent ruler, and buttons to save and print. It runs in one of two modes. Editing
 * a stored letter saves it to the database and prints it for tenants chosen in TFRecForm. The
 * agreement mode fills the merge fields for one tenant and unit on construction and never saves.
 * Toolbar state is kept in step with the caret both ways: showToolbarState copies the caret's
 * format into the controls while m_showing is set, and each toolbar slot returns early while that
 * flag is set, so this copying never writes back into the text. indents and setIndents link the
 * ruler to the block formats by converting between document pixels and points.
 */
#include "letters/ui/Tletters.h"

#include "data/Database.h"
#include "letters/LetterMerge.h"
#include "letters/LetterPrint.h"
#include "letters/Rtf.h"
#include "letters/ui/LetterRuler.h"
#include "letters/ui/TFRecForm.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The ruler's scale: 4/3 pixels to the point, every conversion cut toward zero. The letter's
// lengths are kept in the same pixels (96 to the inch), so the ruler and the text agree.
int pixels(double points)
{
    // For example, 9 points give 12 pixels, and 10 points give 13.33, truncated to 13.
    return int(std::trunc(points * 4 / 3));
}
int points(double px)
{
    // For example, 13 pixels give 9.75, truncated to 9 points, so 10 points come back as 9 after a
    // round trip.
    return int(std::trunc(px * 3 / 4));
}

// The text is laid out this far inside the area, at the left and the right.
constexpr int TextMargin = 6;
// A file bigger than this is no letter; reading it would only fill the memory.
constexpr qint64 LargestFile = 64 * 1024 * 1024;

// Alignment values the buttons carry.
enum AlignmentValue
{
    // These values are not the buttons' order: Center comes second on the toolbar but carries 2.
    // showToolbarState uses -1 for justified text, which matches no button.
    AlignLeftValue = 0,
    AlignRightValue = 1,
    AlignCenterValue = 2,
};

bool isBullet(const QTextList* list)
{
    // A caret outside any list has a null list and counts as no bullet.
    if (!list)
        return false;
    const QTextListFormat::Style s = list->format().style();
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle ||
           s == QTextListFormat::ListSquare;
}

// The blocks from the selection's first to its last (the caret's block without one).
QList<QTextBlock> selectedBlocks(const QTextCursor& cursor)
{
    QTextDocument* doc = cursor.document();
    // Without a selection, start and end are both the caret position, so the result is the caret's
    // block alone.
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    QList<QTextBlock> blocks;
    // The walk follows next() and also stops at the invalid block past the document's end.
    while (block.isValid()) {
        blocks << block;
        if (block == last)
            break;
        block = block.next();
    }
    return blocks;
}

// The block's left indent of all lines in document pixels, its list's indent included.
double leftOf(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    const double listIndent =
        list ? list->format().indent() * block.document()->indentWidth() : 0.0;
    return block.blockFormat().leftMargin() + listIndent;
}

} // namespace

FontSizeBox::FontSizeBox(QWidget* parent) : QSpinBox(parent)
{
    // Typed text is taken as it is, so that the editor can answer a size out of range.
    setRange(-99999, 99999);
    setValue(12);
    setAccelerated(true);
}

void FontSizeBox::stepBy(int steps)
{
    // The arrows clamp the value, so Up at Largest leaves it at Largest.
    setValue(std::clamp(value() + steps, Smallest, Largest));
    selectAll();
}

QAbstractSpinBox::StepEnabled FontSizeBox::stepEnabled() const
{
    // Each arrow is disabled at its bound.
    StepEnabled e = StepNone;
    if (value() < Largest)
        e |= StepUpEnabled;
    if (value() > Smallest)
        e |= StepDownEnabled;
    return e;
}

Tletters::Tletters(AppState& state, const Letters::Letter& letter, QWidget* parent)
    : QDialog(parent), m_state(state), m_letter(letter)
{
    // build() has to come first, because loadBody and showToolbarState use the widgets it creates.
    build();
    m_title->setText(m_letter.title);
    loadBody();
}

Tletters::Tletters(AppState& state, const Letters::Letter& agreement, int tid, int apid,
                   QWidget* parent)
    : QDialog(parent), m_state(state), m_letter(agreement), m_agreement(true),
      m_agreementTenant(tid), m_agreementUnit(apid)
{
    build();
    m_title->setText(m_letter.title);
    m_title->setReadOnly(true);
    loadBody();
    QTextDocument* doc = m_text->document();
    LetterMerge merge(m_state.db);
    // Looks up values only for the fields the document uses. Clearing the undo stacks afterwards
    // keeps the merge from being undone, and the cleared modified flag keeps it from counting as
    // an edit.
    MergeFields::apply(*doc, merge.values(tid, MergeFields::usedIn(*doc), apid));
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

QAction* Tletters::addAction(const QString& name, const QString& tip, const QString& icon,
                             bool checkable)
{
    auto* a = new QAction(Icons::get(icon), tip, this);
    a->setObjectName(name);
    a->setToolTip(tip);
    a->setCheckable(checkable);
    return a;
}

void Tletters::build()
{
    setObjectName(QStringLiteral("Tletters"));
    setWindowTitle(m_agreement ? QStringLiteral("Print Rental Agreement")
                               : QStringLiteral("Letter"));
    setSizeGripEnabled(true);

    // Title and merge fields.
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("titleEdit"));
    // Limits the title to Letters::MaxTitle characters.
    m_title->setMaxLength(Letters::MaxTitle);
    auto* titleLabel = new QLabel(QStringLiteral("Letter"));
    titleLabel->setBuddy(m_title);
    m_fields = new QComboBox;
    m_fields->setObjectName(QStringLiteral("fieldBox"));
    m_fields->addItems(MergeFields::names());
    m_fields->setMaxVisibleItems(20);
    auto* fieldLabel = new QLabel(QStringLiteral("Field"));
    fieldLabel->setBuddy(m_fields);
    m_insert = new QPushButton(QStringLiteral("Insert"));
    m_insert->setObjectName(QStringLiteral("insertButton"));
    m_insert->setAutoDefault(false);
    connect(m_insert, &QPushButton::clicked, this, &Tletters::insertField);
    auto* head = new QHBoxLayout;
    head->addWidget(titleLabel);
    head->addWidget(m_title, 3);
    head->addSpacing(12);
    head->addWidget(fieldLabel);
    head->addWidget(m_fields, 2);
    head->addWidget(m_insert);

    // The text.
    m_text = new QTextEdit;
    m_text->setObjectName(QStringLiteral("textArea"));
    m_text->setAcceptRichText(true);
    // Tab types a tab into the letter instead of moving the focus.
    m_text->setTabChangesFocus(false);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    {
        QFont font = m_text->font();
        font.setPointSize(12);
        m_text->setFont(font);
    }
    // The ruler arithmetic in showToolbarState and markerReleased uses a literal 6, the same value
    // as TextMargin.
    m_text->document()->setDocumentMargin(TextMargin);
    // The selection stays visible while the focus is elsewhere (on the toolbar, say).
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    m_text->setPalette(pal);

    // Toolbar.
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setIconSize(QSize(16, 16));
    auto* open = addAction(QStringLiteral("openAction"), QStringLiteral("Open"),
                           QStringLiteral("document-open"));
    open->setShortcut(QKeySequence::Open);
    m_saveAction = addAction(QStringLiteral("saveAction"), QStringLiteral("Save"),
                             QStringLiteral("document-save"));
    m_saveAction->setShortcut(QKeySequence::Save);
    auto* print = addAction(QStringLiteral("printAction"), QStringLiteral("Print"),
                            QStringLiteral("document-print"));
    print->setShortcut(QKeySequence::Print);
    // The text area answers its own keys for these; the buttons are for the mouse.
    auto* undo = addAction(QStringLiteral("undoAction"), QStringLiteral("Undo"),
                           QStringLiteral("edit-undo"));
    auto* cut =
        addAction(QStringLiteral("cutAction"), QStringLiteral("Cut"), QStringLiteral("edit-cut"));
    auto* copy = addAction(QStringLiteral("copyAction"), QStringLiteral("Copy"),
                           QStringLiteral("edit-copy"));
    auto* paste = addAction(QStringLiteral("pasteAction"), QStringLiteral("Paste"),
                            QStringLiteral("edit-paste"));
    connect(open, &QAction::triggered, this, &Tletters::openFile);
    connect(m_saveAction, &QAction::triggered, this, &Tletters::save);
    connect(print, &QAction::triggered, this, &Tletters::saveAndPrint);
    connect(undo, &QAction::triggered, m_text, &QTextEdit::undo);
    connect(cut, &QAction::triggered, m_text, &QTextEdit::cut);
    connect(copy, &QAction::triggered, m_text, &QTextEdit::copy);
    connect(paste, &QAction::triggered, m_text, &QTextEdit::paste);
    // These start disabled; the text area's signals enable them once there is something to undo or
    // copy.
    undo->setEnabled(false);
    cut->setEnabled(false);
    copy->setEnabled(false);
    connect(m_text, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(m_text, &QTextEdit::copyAvailable, cut, &QAction::setEnabled);
    connect(m_text, &QTextEdit::copyAvailable, copy, &QAction::setEnabled);
    // Paste follows the clipboard's content and is checked once here for the starting state.
    auto canPaste = [this, paste] { paste->setEnabled(m_text->canPaste()); };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, paste, canPaste);
    canPaste();

    m_font = new QFontComboBox;
    m_font->setObjectName(QStringLiteral("fontBox"));
    m_font->setToolTip(QStringLiteral("Font"));
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_font->setMinimumContentsLength(14);
    // activated fires only on a choice made by the user, so setCurrentFont in showToolbarState
    // does not reach setFontName.
    connect(m_font, &QComboBox::activated, this, &Tletters::setFontName);
    m_size = new FontSizeBox;
    m_size->setObjectName(QStringLiteral("sizeBox"));
    m_size->setToolTip(QStringLiteral("Font Size"));
    m_size->setMinimumWidth(m_size->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 30);
    // textChanged fires on every keystroke and on setValue in showToolbarState; m_showing makes
    // setFontSize skip the second case.
    connect(m_size, &QSpinBox::textChanged, this, &Tletters::setFontSize);

    m_bold = addAction(QStringLiteral("boldAction"), QStringLiteral("Bold"),
                       QStringLiteral("format-text-bold"), true);
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic = addAction(QStringLiteral("italicAction"), QStringLiteral("Italic"),
                         QStringLiteral("format-text-italic"), true);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline = addAction(QStringLiteral("underlineAction"), QStringLiteral("Underline"),
                            QStringLiteral("format-text-underline"), true);
    m_underline->setShortcut(QKeySequence::Underline);
    connect(m_bold, &QAction::toggled, this, &Tletters::setBold);
    connect(m_italic, &QAction::toggled, this, &Tletters::setItalic);
    connect(m_underline, &QAction::toggled, this, &Tletters::setUnderline);

    m_alignment = new QActionGroup(this);
    // Justified text has none of the three down.
    m_alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct
    {
        const char* name;
        const char* tip;
        const char* icon;
        int value;
        Qt::Key key;
    } aligns[] = {
        {"alignLeftAction", "Align Left", "format-justify-left", AlignLeftValue, Qt::Key_L},
        {"centerAction", "Center", "format-justify-center", AlignCenterValue, Qt::Key_E},
        {"alignRightAction", "Align Right", "format-justify-right", AlignRightValue, Qt::Key_R},
    };
    for (const auto& a : aligns) {
        QAction* action =
            addAction(QLatin1String(a.name), QLatin1String(a.tip), QLatin1String(a.icon), true);
        action->setData(a.value);
        // Gives the shortcuts Ctrl+L, Ctrl+E and Ctrl+R.
        action->setShortcut(QKeySequence(Qt::CTRL | a.key));
        m_alignment->addAction(action);
        const int value = a.value;
        connect(action, &QAction::triggered, this, [this, value] { setAlignment(value); });
    }
    m_bullets = addAction(QStringLiteral("bulletsAction"), QStringLiteral("Bullets"),
                          QStringLiteral("format-list-unordered"), true);
    connect(m_bullets, &QAction::toggled, this, &Tletters::setBullets);

    bar->addAction(open);
    bar->addAction(m_saveAction);
    bar->addAction(print);
    bar->addSeparator();
    bar->addAction(undo);
    bar->addAction(cut);
    bar->addAction(copy);
    bar->addAction(paste);
    bar->addSeparator();
    bar->addWidget(m_font);
    bar->addWidget(m_size);
    bar->addSeparator();
    bar->addAction(m_bold);
    bar->addAction(m_italic);
    bar->addAction(m_underline);
    bar->addSeparator();
    bar->addActions(m_alignment->actions());
    bar->addSeparator();
    bar->addAction(m_bullets);

    m_ruler = new LetterRuler;
    connect(m_ruler, &LetterRuler::markerReleased, this, &Tletters::markerReleased);
    // The right marker's place depends on the ruler's width, so a resize places the markers again.
    connect(m_ruler, &LetterRuler::resized, this, &Tletters::showToolbarState);

    // Buttons.
    auto makeButton = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_saveButton = makeButton(QStringLiteral("&Save"), "saveButton");
    m_saveExitButton = makeButton(QStringLiteral("Save And &Exit"), "saveExitButton");
    auto* cancel = makeButton(QStringLiteral("&Cancel"), "cancelButton");
    m_printButton = makeButton(m_agreement ? QStringLiteral("&Print....")
                                           : QStringLiteral("Save And &Print...."),
                               "printButton");
    connect(m_saveButton, &QPushButton::clicked, this, &Tletters::save);
    connect(m_saveExitButton, &QPushButton::clicked, this, &Tletters::saveAndExit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_printButton, &QPushButton::clicked, this, &Tletters::saveAndPrint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_saveExitButton);
    buttons->addWidget(cancel);
    buttons->addWidget(m_printButton);
    // In agreement mode only printing remains, and Enter prints.
    if (m_agreement) {
        // The agreement is printed for one tenant; the template is kept by "Lease Agreement".
        m_saveButton->hide();
        m_saveExitButton->hide();
        m_saveAction->setEnabled(false);
        m_printButton->setDefault(true);
    } else {
        // Enter in the title stores the letter and goes on.
        m_saveButton->setDefault(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(bar);
    layout->addWidget(m_ruler);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    connect(m_text, &QTextEdit::cursorPositionChanged, this, &Tletters::showToolbarState);
    connect(m_text, &QTextEdit::currentCharFormatChanged, this, &Tletters::showToolbarState);
    connect(m_text, &QTextEdit::selectionChanged, this, &Tletters::showToolbarState);

    setTabOrder(m_title, m_fields);
    setTabOrder(m_fields, m_insert);
    setTabOrder(m_insert, m_font);
    setTabOrder(m_font, m_size);
    setTabOrder(m_size, m_ruler);
    setTabOrder(m_ruler, m_text);
    setTabOrder(m_text, m_saveButton);
    setTabOrder(m_saveButton, m_saveExitButton);
    setTabOrder(m_saveExitButton, cancel);
    setTabOrder(cancel, m_printButton);

    resize(820, 600);
}

void Tletters::loadBody()
{
    // A new letter or an empty body has nothing to parse; only the modified flag and the toolbar
    // are set.
    if (m_letter.isNew() || m_letter.body.isEmpty()) {
        m_text->document()->setModified(false);
        showToolbarState();
        return;
    }
    QString problem;
    if (!Rtf::load(m_letter.body, m_text->document(), &problem))
        Messages::error(problem); // what could be read is shown
    m_text->moveCursor(QTextCursor::Start);
    // Cleared after loading so that the load itself does not count as an edit.
    m_text->document()->setModified(false);
    showToolbarState();
}

void Tletters::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showToolbarState();
    // A letter without a title starts in the title field; an agreement or a titled letter starts
    // in the text.
    if (!m_agreement && m_title->text().trimmed().isEmpty())
        m_title->setFocus();
    else
        m_text->setFocus();
}

void Tletters::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showToolbarState();
}

// ---- keeping the toolbar in step with the caret ----------------------------------------

void Tletters::indents(double& first, double& left, double& right) const
{
    const QTextBlock block = m_text->textCursor().block();
    const QTextBlockFormat f = block.blockFormat();
    // The first line starts at the left indent plus the text indent; the other lines are
    // measured from the first.
    const double l = leftOf(block);
    // For example, a left margin of 40 pixels and a text indent of -20 give first = 15 points and
    // left = 15 points, so the other lines start 15 points right of the first.
    first = (l + f.textIndent()) * 3 / 4;
    left = -f.textIndent() * 3 / 4;
    right = f.rightMargin() * 3 / 4;
}

void Tletters::setIndents(double first, double left, double right)
{
    // Nothing is set outside the page's margins.
    first = std::max(0.0, first);
    // left never falls below -first, so the other lines never start left of zero.
    left = std::max(-first, left);
    right = std::max(0.0, right);
    QTextCursor c = m_text->textCursor();
    c.beginEditBlock();
    for (const QTextBlock& block : selectedBlocks(c)) {
        QTextBlockFormat f = block.blockFormat();
        // Keeps the list's share of the indent out of the margin. For example, first = 15 and left
        // = 15 outside a list give a left margin of 40 pixels and a text indent of -20.
        const double listIndent = leftOf(block) - f.leftMargin();
        f.setLeftMargin((first + left) * 4 / 3 - listIndent);
        f.setTextIndent(-left * 4 / 3);
        f.setRightMargin(right * 4 / 3);
        QTextCursor b(block);
        b.setBlockFormat(f);
    }
    c.endEditBlock();
}

void Tletters::showToolbarState()
{
    // Setting the checked state and values below emits toggled and textChanged, and the flag makes
    // those slots return at once.
    if (m_showing)
        return;
    m_showing = true;
    double first = 0, left = 0, right = 0;
    indents(first, left, right);
    // The markers are placed in ruler pixels: first = 15 points puts the first-line marker at 20 +
    // 2 = 22; the right marker is measured in from the ruler's width.
    m_ruler->setMarkers(pixels(first) + 2, pixels(left + first) + 2,
                        m_ruler->width() - pixels(right + 6) - 6);

    const QTextCharFormat f = m_text->currentCharFormat();
    m_bold->setChecked(f.fontWeight() >= QFont::Bold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    m_bullets->setChecked(isBullet(m_text->textCursor().currentList()));

    const QFont font = f.font();
    const double size =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : font.pointSizeF();
    // A size of zero or less means none is known, and the box keeps its value.
    if (size > 0)
        m_size->setValue(int(std::lround(size)));
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? font.family() : families.first();
    m_font->setCurrentFont(QFont(family));
    // A font this system lacks still shows its own name.
    m_font->setEditText(family);

    // Only the horizontal part of the alignment is looked at.
    const Qt::Alignment a = m_text->alignment() & Qt::AlignHorizontal_Mask;
    int value = AlignLeftValue;
    // Justified text maps to -1, which no button carries, so all three end up unchecked.
    if (a & Qt::AlignJustify)
        value = -1;
    else if (a & Qt::AlignHCenter)
        value = AlignCenterValue;
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        value = AlignRightValue;
    for (QAction* action : m_alignment->actions())
        action->setChecked(action->data().toInt() == value);
    m_showing = false;
}

// ---- toolbar actions -------------------------------------------------------------------

void Tletters::setBold(bool on)
{
    if (m_showing)
        return;
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    m_text->mergeCurrentCharFormat(f);
}

void Tletters::setItalic(bool on)
{
    if (m_showing)
        return;
    QTextCharFormat f;
    f.setFontItalic(on);
    m_text->mergeCurrentCharFormat(f);
}

void Tletters::setUnderline(bool on)
{
    if (m_showing)
        return;
    QTextCharFormat f;
    f.setFontUnderline(on);
    m_text->mergeCurrentCharFormat(f);
}

void Tletters::setAlignment(int value)
{
    if (m_showing)
        return;
    switch (value) {
    case AlignRightValue:
        m_text->setAlignment(Qt::AlignRight);
        break;
    case AlignCenterValue:
        m_text->setAlignment(Qt::AlignHCenter);
        break;
    default:
        m_text->setAlignment(Qt::AlignLeft);
        break;
    }
    // The call sets the group's checked button again from the alignment that now applies.
    showToolbarState();
}

void Tletters::setBullets(bool on)
{
    if (m_showing)
        return;
    QTextCursor c = m_text->textCursor();
    c.beginEditBlock();
    // On: a list at the caret is restyled as discs; otherwise a new disc list with indent 1 is
    // made from the caret's blocks.
    if (on) {
        QTextList* list = c.currentList();
        if (list) {
            QTextListFormat f = list->format();
            f.setStyle(QTextListFormat::ListDisc);
            list->setFormat(f);
        } else {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            f.setIndent(1);
            c.createList(f);
        }
    } else {
        // Off: each selected block leaves its list, and its block indent is reset to 0.
        for (const QTextBlock& block : selectedBlocks(c)) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor b(block);
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(0);
                b.setBlockFormat(f);
            }
        }
    }
    c.endEditBlock();
    showToolbarState();
}

void Tletters::setFontName(int index)
{
    // A negative index means that no entry was chosen.
    if (m_showing || index < 0)
        return;
    const QString family = m_font->itemText(index);
    if (family.isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies({family});
    m_text->mergeCurrentCharFormat(f);
    m_text->setFocus();
}

void Tletters::setFontSize(const QString& text)
{
    if (m_showing)
        return;
    bool ok = false;
    // Parses with the box's locale; text that does not parse, such as an empty box, is ignored,
    // and so is 0, without a message.
    const int size = m_size->locale().toInt(text.trimmed(), &ok);
    if (!ok || size == 0)
        return;
    // Setting the corrected value emits textChanged again, and that second call applies the size.
    if (size < FontSizeBox::Smallest) {
        Messages::plain(QStringLiteral("font size cannot be less than 1"));
        m_size->setValue(FontSizeBox::Smallest); // comes back here with the corrected size
        return;
    }
    if (size > FontSizeBox::Largest) {
        Messages::plain(QStringLiteral("fontsize cannot be greater than 1638"));
        m_size->setValue(FontSizeBox::Largest);
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(size);
    m_text->mergeCurrentCharFormat(f);
}

void Tletters::markerReleased(int marker, int left, int offset)
{
    // The ruler reports marker positions in its own pixels; subtracting 6 and converting to points
    // gives the indent. For example, the left marker at 50 with offset 0 gives points(44) = 33,
    // minus first.
    double first = 0, leftIndent = 0, right = 0;
    indents(first, leftIndent, right);
    switch (marker) {
    case LetterRuler::FirstLine:
        first = points(left + offset - 6);
        // The other lines stay where the left marker shows them.
        leftIndent = points(m_ruler->markerLeft(LetterRuler::Left) + offset - 6) - first;
        break;
    case LetterRuler::Left:
        leftIndent = points(left + offset - 6) - first;
        break;
    default:
        // The right indent is measured from the ruler's right end, with 12 points taken off.
        right = points(m_ruler->width() + offset - left - 2) - 12;
        break;
    }
    setIndents(first, leftIndent, right);
    showToolbarState();
}

// ---- title, fields, files --------------------------------------------------------------

void Tletters::insertField()
{
    const int field = m_fields->currentIndex();
    if (field < 0)
        return;
    // insertText replaces any selection with the field's placeholder.
    m_text->textCursor().insertText(MergeFields::placeholder(field));
    m_text->setFocus();
}

void Tletters::openFile()
{
    // The dialog starts in the application's directory.
    const QString path = Dialogs::getOpenFileName(
        this, QStringLiteral("Open"),
        QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"),
        QCoreApplication::applicationDirPath());
    if (path.isEmpty())
        return;
    QFile file(path);
    QString problem;
    QByteArray data;
    // The size is checked before reading; reading at most LargestFile + 1 bytes also limits a file
    // that grows while it is being read.
    if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else if (file.size() > LargestFile)
        problem = QStringLiteral("The file is too large for a letter.");
    else {
        data = file.read(LargestFile + 1);
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
    }
    // Read aside first: a file that cannot be read whole leaves the letter as it was.
    QTextDocument aside;
    aside.setDefaultFont(m_text->document()->defaultFont());
    if (problem.isEmpty())
        Rtf::load(data, &aside, &problem);
    if (!problem.isEmpty()) {
        Messages::error(QStringLiteral("The file %1 cannot be opened.\n%2")
                            .arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    // Loaded into the real document only after the load into the separate document succeeded.
    Rtf::load(data, m_text->document());
    m_text->document()->setModified(false);
    m_text->moveCursor(QTextCursor::Start);
    m_text->setFocus();
    showToolbarState();
}

// ---- storing and printing --------------------------------------------------------------

bool Tletters::store()
{
    // Works on a copy: m_letter and the modified flag change only after Letters::save returns, so
    // a DbError leaves them as they were.
    Letters::Letter l = m_letter;
    l.title = m_title->text().trimmed();
    l.body = Rtf::write(*m_text->document());
    Letters::save(m_state.db, l); // throws DbError
    m_letter = l;
    m_text->document()->setModified(false);
    // A failure reaches the caller as an exception, never as false.
    return true;
}

bool Tletters::save()
{
    // An agreement is never saved.
    if (m_agreement)
        return false;
    if (m_title->text().trimmed().isEmpty()) {
        Messages::plain(QStringLiteral("The title field is blank"));
        m_title->setFocus();
        return false;
    }
    // When guarded reports a failure, the title stays as typed.
    if (!guarded([&] { store(); }))
        return false;
    // Shows the title as stored, trimmed.
    m_title->setText(m_letter.title);
    return true;
}

void Tletters::saveAndExit()
{
    if (save())
        accept();
}

void Tletters::saveAndPrint()
{
    // A DbError from merging, storing or building the report ends in the single "Error printing"
    // message.
    try {
        std::unique_ptr<Report> report;
        if (m_agreement) {
            // Fields typed in after the merge are filled in too.
            const auto merged = LetterMerge(m_state.db)
                                    .merge(*m_text->document(), m_agreementTenant, m_agreementUnit);
            report = LetterPrint::asWritten(*merged);
        } else {
            // The letter is stored before recipients are chosen, so it stays stored even if the
            // chooser is cancelled.
            store();
            m_title->setText(m_letter.title);
            TFRecForm* recipients = TFRecForm::instance(m_state, this);
            // Cancelling the chooser returns without a preview.
            if (Dialogs::exec(recipients) != QDialog::Accepted)
                return;
            report =
                LetterPrint::report(m_state.db, *m_text->document(), recipients->chosenTenants());
        }
        // Both modes end in a preview of the report.
        ReportOutput::preview(*report);
    } catch (const DbError&) {
        Messages::plain(QStringLiteral("Error printing"));
    }
}
