#pragma once

#include "letters/Letters.h"

#include <QDialog>
#include <QSpinBox>

class AppState;
class LetterRuler;
class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QTextDocument;
class QTextEdit;

// The font size box: whole points from 1 to 1638 with the arrows; anything typed is taken, and
// the editor answers a size outside the range.
class FontSizeBox : public QSpinBox
{
    Q_OBJECT
public:
    static constexpr int Smallest = 1;
    static constexpr int Largest = 1638;
    explicit FontSizeBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

// The letter editor: the letter's title, the merge fields, and a small word processor for its
// text. "&Save" stores the letter and goes on editing, "Save And &Exit" stores it and closes,
// "Save And &Print...." stores it and prints one copy for each recipient chosen, "&Cancel" (and
// Escape, and the close box) closes without storing.
//
// In agreement mode the text is the lease agreement merged for one unit and its tenant: it may
// be changed before "&Print...." prints it, but nothing is stored from there.
class Tletters : public QDialog
{
    Q_OBJECT
public:
    // Edits LETTER (a stored row, or a new one with lid -1).
    Tletters(AppState& state, const Letters::Letter& letter, QWidget* parent = nullptr);
    // Agreement mode: AGREEMENT merged for the tenant TID (-1 for none) of the unit APID.
    // Throws DbError.
    Tletters(AppState& state, const Letters::Letter& agreement, int tid, int apid,
             QWidget* parent = nullptr);

    bool agreementMode() const { return m_agreement; }
    // The row as last stored (its key once a new letter has been stored).
    const Letters::Letter& letter() const { return m_letter; }

    QLineEdit* titleEdit() const { return m_title; }
    QComboBox* fieldBox() const { return m_fields; }
    QTextEdit* textArea() const { return m_text; }
    LetterRuler* ruler() const { return m_ruler; }
    FontSizeBox* sizeBox() const { return m_size; }
    QFontComboBox* fontBox() const { return m_font; }

    // "&Save": refused with "The title field is blank" for a blank title; false when nothing
    // was stored.
    bool save();
    void saveAndExit();
    // "Save And &Print....": stores the letter whatever its title, asks for the recipients and
    // shows one merged copy each in the preview. In agreement mode the text is shown as it is,
    // with any field typed in since merged too.
    void saveAndPrint();
    // Opens a rich-text or text file in place of the text.
    void openFile();
    // Replaces the selection with the chosen field's placeholder.
    void insertField();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void loadBody();
    // Stores the title and the text; false after the error was shown.
    bool store();
    void showToolbarState();
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setAlignment(int value);
    void setBullets(bool on);
    void setFontName(int index);
    void setFontSize(const QString& text);
    void markerReleased(int marker, int left, int offset);
    // The paragraph indents in points: first line, left (from the first line), right.
    void indents(double& first, double& left, double& right) const;
    void setIndents(double first, double left, double right);
    QAction* addAction(const QString& name, const QString& tip, const QString& icon,
                       bool checkable = false);

    AppState& m_state;
    Letters::Letter m_letter;
    bool m_agreement = false;
    int m_agreementTenant = -1;
    int m_agreementUnit = -1;
    // Set while the toolbar follows the caret, so that its handlers ignore the changes.
    bool m_showing = false;

    QLineEdit* m_title = nullptr;
    QComboBox* m_fields = nullptr;
    QPushButton* m_insert = nullptr;
    QTextEdit* m_text = nullptr;
    LetterRuler* m_ruler = nullptr;
    FontSizeBox* m_size = nullptr;
    QFontComboBox* m_font = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QActionGroup* m_alignment = nullptr;
    QAction* m_bullets = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_saveExitButton = nullptr;
    QPushButton* m_printButton = nullptr;
};
