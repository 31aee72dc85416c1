/*
 * Builds the command bar as a vertical stack of caption bars, each opening a scrolling page of
 * CommandButtons. addGroup appends a CaptionBar and a hidden QScrollArea to the bar's layout and
 * records both at the same index in m_captions and m_pages. addButton puts a CommandButton into a
 * page, above that page's trailing stretch, and ties it to a QAction. setCurrentGroup shows one
 * page and hides the rest. CommandButton wraps its caption with wrap() into the width the style
 * leaves, and reports a height that follows its number of lines.
 */
#include "shell/ui/CommandBar.h"

#include "shell/ui/Header.h"
#include "shell/ui/Icons.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// A group's caption: the header's gradient with the caption centred in white Arial 8 point.
class CaptionBar : public QAbstractButton
{
public:
    explicit CaptionBar(const QString& caption, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(caption);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        setFont(f);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // At least 22 pixels, or the font's line height plus 10 when that is more; a 14-pixel line
        // gives 24.
        setFixedHeight(std::max(22, fontMetrics().height() + 10));
        setCursor(Qt::PointingHandCursor);
    }

    // The width 200 matches the command bar's fixed width; the height is the fixed one set in the
    // constructor.
    QSize sizeHint() const override { return QSize(200, height()); }

    // The text's own box, centred in the bar both ways.
    QRect textRect() const
    {
        const QFontMetrics metrics(font());
        return QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                   QSize(metrics.horizontalAdvance(text()), metrics.height()),
                                   rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        // Under the mouse the top colour is 10 percent lighter, which is why the enter and leave
        // handlers below call update().
        g.setColorAt(0, underMouse() ? Header::Top.lighter(110) : Header::Top);
        g.setColorAt(1, Header::Bottom);
        p.fillRect(rect(), g);
        p.setPen(QColor(8, 80, 102));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(textRect(), Qt::AlignCenter, text());
        // paintEvent draws everything itself, so focus is shown by this dotted white frame inset
        // from the edges.
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }
    void enterEvent(QEnterEvent* e) override
    {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

} // namespace

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Example: "Record Expense" with room for "Record" only. The whole caption is too wide, and lines
// is not yet at maxLines minus 1. The blank at 6 leaves "Record", which fits, so end is 6 and next
// is 7. The rest, "Expense", then fits whole, giving ["Record", "Expense"].
QStringList CommandButton::wrap(const QString& caption, const QFontMetrics& metrics, int width,
                                int maxLines)
{
    // Runs of spaces are the only break points; tabs and other whitespace stay inside a word.
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QStringList lines;
    QString rest = caption;
    while (!rest.isEmpty()) {
        if (metrics.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        // On the last allowed line the whole rest is elided into it, so no more than maxLines
        // lines come back.
        if (int(lines.size()) == maxLines - 1) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // The longest run of whole words that fits; else the first word, cut short.
        qsizetype end = -1;
        qsizetype next = -1;
        for (auto it = blanks.globalMatch(rest); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A blank run at the very start is not a break, so a line is never cut to nothing
            // before its first word.
            if (m.capturedStart() == 0)
                continue;
            // Blank runs come in order of position, so the first whose preceding text is too wide
            // ends the search. end and next then hold the last break that fit.
            if (metrics.horizontalAdvance(rest.left(m.capturedStart())) > width)
                break;
            end = m.capturedStart();
            next = m.capturedEnd();
        }
        // Not even the first word fits, so that word is elided on its own line and wrapping goes
        // on after it. The search starts at 1 so that a leading blank run is not taken as the
        // word's end.
        if (end < 0) {
            const QRegularExpressionMatch m = blanks.match(rest, 1);
            // With no blank left the word is the whole rest, and next reaches its end, so the loop
            // finishes.
            end = m.hasMatch() ? m.capturedStart() : rest.size();
            next = m.hasMatch() ? m.capturedEnd() : rest.size();
            lines << metrics.elidedText(rest.left(end), Qt::ElideRight, width);
        } else {
            lines << rest.left(end);
        }
        // Skips the blank run at the break, so the next line starts at a word.
        rest = rest.mid(next);
    }
    return lines;
}

int CommandButton::textWidth(int buttonWidth) const
{
    // What the style puts around the label, and a blank either side as QToolButton keeps.
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style's size for an empty tool button, which is the padding and border the style sheet
    // puts around the contents.
    const int frame =
        style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(0, 0), this).width();
    // Kept at 1 or more so wrap always gets a positive width. A 192-pixel button with a 16-pixel
    // frame and 4-pixel blanks leaves 192 - 16 - 8 = 168.
    return std::max(1, buttonWidth - frame - 2 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

QStringList CommandButton::lines() const
{
    return wrap(text(), fontMetrics(), textWidth(), MaxLines);
}

QSize CommandButton::sizeFor(const QStringList& lines) const
{
    // As QToolButton measures a picture over its text, with the text in lines.
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QFontMetrics fm = fontMetrics();
    // The icon's width or the widest line plus a blank on each side, whichever is more; an empty
    // list measures the icon alone.
    int w = opt.iconSize.width();
    for (const QString& line : lines)
        w = std::max(w, fm.horizontalAdvance(line) + 2 * fm.horizontalAdvance(QLatin1Char(' ')));
    // 4 pixels separate picture and text, and an empty list still reserves the height of one line.
    const int h =
        opt.iconSize.height() + 4 + fm.height() * int(std::max<qsizetype>(1, lines.size()));
    return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(w, h), this);
}

int CommandButton::heightForWidth(int width) const
{
    // Wraps the caption at the width it would get, so a narrow bar gives the button the height its
    // lines need.
    return sizeFor(wrap(text(), fontMetrics(), textWidth(width), MaxLines)).height();
}

QSize CommandButton::sizeHint() const
{
    // As narrow as the picture: the bar gives the width, the caption takes lines as it needs.
    const QSize picture = sizeFor({});
    // Before the first layout width() is 0, and then the bar's 200 pixels is used to count the
    // lines.
    return {picture.width(), heightForWidth(width() > 0 ? width() : 200)};
}

QSize CommandButton::minimumSizeHint() const
{
    // Equal to sizeHint, so the layout does not squeeze a button below the height of its lines.
    return sizeHint();
}

void CommandButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    const QStringList shown = lines();
    // The tooltip carries the caption only when the shown lines, joined and with blanks collapsed,
    // differ from it, that is when text was elided.
    const bool whole = shown.join(QLatin1Char(' ')).simplified() == text().simplified();
    setToolTip(whole ? QString() : text());
    // The height follows the number of lines.
    if (shown.size() != m_lineCount) {
        m_lineCount = shown.size();
        updateGeometry();
    }
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style draws the lines joined by newlines under the picture, as ToolButtonTextUnderIcon
    // places them.
    opt.text = lines().join(QLatin1Char('\n'));
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

CommandBar::CommandBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commandBar"));
    // Fixed at 200, the same width sizeHint falls back on for its buttons.
    setFixedWidth(200);
    // The rules reach the scroll areas named commandPage and the page inside each viewport, and
    // every tool button in the bar.
    setStyleSheet(
        QStringLiteral("QScrollArea#commandPage, QScrollArea#commandPage > QWidget > QWidget {"
                       " background: rgb(235,244,248); }"
                       "QToolButton { border: none; padding: 4px; color: rgb(20,50,70); }"
                       "QToolButton:hover { background: rgb(205,232,243); border-radius: 4px; }"
                       "QToolButton:focus { background: rgb(205,232,243); border-radius: 4px; }"
                       "QToolButton:disabled { color: rgb(150,160,165); }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CommandBar::addGroup(const QString& caption)
{
    auto* bar = new CaptionBar(caption);
    bar->setObjectName(QStringLiteral("caption_") + caption.simplified());
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("group_") + caption);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(2);
    column->setContentsMargins(4, 6, 4, 6);
    // The column ends in a stretch that addButton inserts before, keeping the buttons packed at
    // the top.
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("commandPage"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A new page starts hidden, and m_current stays -1 until setCurrentGroup opens a group.
    scroll->hide();
    // Taken before appending, so it is this group's position in both m_captions and m_pages.
    const int index = int(m_captions.size());
    connect(bar, &QAbstractButton::clicked, this, [this, index] { setCurrentGroup(index); });
    m_layout->addWidget(bar);
    // Only pages get stretch factor 1, so the visible page fills the height and the captions keep
    // their fixed height.
    m_layout->addWidget(scroll, 1);
    m_captions << bar;
    m_pages << scroll;
}

QToolButton* CommandBar::addButton(const QString& caption, QAction* action, const QIcon& icon,
                                   int group)
{
    // A negative group means the last group added, whichever group is open.
    QWidget* page = (group < 0 ? m_pages.last() : m_pages.at(group))->widget();
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    auto* button = new CommandButton(caption, page);
    button->setObjectName(QStringLiteral("button_") + caption.simplified());
    button->setIcon(icon);
    button->setIconSize(QSize(Icons::CommandBarSize, Icons::CommandBarSize));
    button->setAutoRaise(true);
    button->setEnabled(action->isEnabled());
    // The button only forwards its click. The action's changed signal keeps the button's enabled
    // state in step with the action.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    // count() - 1 is the position of the trailing stretch, so buttons appear in the order they
    // were added.
    column->insertWidget(column->count() - 1, button);
    return button;
}

int CommandBar::groupCount() const
{
    return int(m_captions.size());
}

QString CommandBar::groupCaption(int index) const
{
    // value() gives null for an index out of range, which yields an empty caption.
    return m_captions.value(index) ? m_captions.at(index)->text() : QString();
}

QAbstractButton* CommandBar::captionBar(int index) const
{
    return m_captions.value(index);
}

QRect CommandBar::captionTextRect(int index) const
{
    // Every entry of m_captions is a CaptionBar made by addGroup; an index out of range gives an
    // empty rect.
    auto* bar = static_cast<CaptionBar*>(m_captions.value(index));
    return bar ? bar->textRect() : QRect();
}

int CommandBar::currentGroup() const
{
    return m_current;
}

void CommandBar::setCurrentGroup(int index)
{
    // An index out of range is ignored and leaves the open group as it was.
    if (index < 0 || index >= m_pages.size())
        return;
    m_current = index;
    // With every other page hidden, the captions after the open page are pushed to the bottom,
    // since only the pages stretch.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == index);
}

QList<QToolButton*> CommandBar::buttons(int group) const
{
    // Direct children of the page only, which are the buttons addButton placed there; group must
    // be a valid index for at().
    return m_pages.at(group)->widget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
}
