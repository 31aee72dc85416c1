#pragma once

#include <QToolButton>
#include <QWidget>

class QAbstractButton;
class QAction;
class QFontMetrics;
class QScrollArea;
class QVBoxLayout;

// A button of the command bar: the command's picture over its caption. The bar is narrow,
// so the caption is broken at its blanks into as many lines as it needs, up to MaxLines;
// only a caption that still does not fit is cut short, and then shows whole in the tooltip.
class CommandButton : public QToolButton
{
public:
    static constexpr int MaxLines = 3;
    CommandButton(const QString& caption, QWidget* parent = nullptr);

    // The caption's lines as the button shows them, and the width each has to fit in.
    QStringList lines() const;
    int textWidth() const { return textWidth(width()); }

    // CAPTION in lines no wider than WIDTH: broken at blanks (the blanks at a break go), at
    // most MAXLINES, a word or a last line that does not fit cut short with "...".
    static QStringList wrap(const QString& caption, const QFontMetrics& metrics, int width,
                            int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth(int buttonWidth) const;
    // The size the style gives the picture over these lines.
    QSize sizeFor(const QStringList& lines) const;

    qsizetype m_lineCount = 0;
};

// The outlook-style command bar: a stack of groups, one open at a time, each a column of
// large buttons. The captions of the groups before the open one stand above it, the others
// below it at the bottom of the bar. A button runs the QAction it was given and follows its
// enabled state.
class CommandBar : public QWidget
{
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);

    // Starts a new group; the following buttons go into it.
    void addGroup(const QString& caption);
    // A button of the open group (or of group GROUP) under the command bar's 32-pixel picture
    // of the command.
    QToolButton* addButton(const QString& caption, QAction* action, const QIcon& icon,
                           int group = -1);

    int groupCount() const;
    QString groupCaption(int index) const;
    // The caption bar of a group, which opens it when clicked.
    QAbstractButton* captionBar(int index) const;
    // Where a caption bar draws its text, in the bar's coordinates.
    QRect captionTextRect(int index) const;
    int currentGroup() const;
    void setCurrentGroup(int index);
    QList<QToolButton*> buttons(int group) const;

private:
    QVBoxLayout* m_layout;
    QList<QAbstractButton*> m_captions;
    QList<QScrollArea*> m_pages;
    int m_current = -1;
};
