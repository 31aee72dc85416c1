/*
 * Draws a horizontal ruler with three triangular indent markers that the user moves by mouse or
 * keyboard. m_left holds each marker's left edge in widget pixels. setMarkers loads these values
 * from outside, while dragging and arrow keys change them through clamped. markerReleased reports
 * each new position together with GrabOffset, so the receiver can find the point the marker
 * indicates. A drag in progress blocks setMarkers, so outside updates do not fight the user's
 * hand. Focus changes trigger a repaint because only a focused ruler highlights its selected
 * marker.
 */
#include "letters/ui/LetterRuler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// The strip keeps this much free at both ends of its base line.
constexpr int EndMargin = 6;
// One key press moves a marker this far; with Shift ten times as far.
constexpr int KeyStep = 4;

} // namespace

LetterRuler::LetterRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ruler"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Ruler"));
    setToolTip(QStringLiteral("Drag the markers to set the first-line, left and right indents"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LetterRuler::sizeHint() const
{
    return {400, 22};
}

QSize LetterRuler::minimumSizeHint() const
{
    return {60, 22};
}

void LetterRuler::setMarkers(int firstLine, int left, int right)
{
    if (m_dragging >= 0)
        return; // the user's hand wins until it lets go
    m_left[FirstLine] = firstLine;
    m_left[Left] = left;
    m_left[Right] = right;
    update();
}

// The first-line marker takes the top half and the other two the bottom half. At height 22, for
// example, the first line spans y 0 to 10 and the others y 11 to 21, each MarkerWidth wide from
// its stored left edge.
QRect LetterRuler::markerRect(Marker marker) const
{
    const int half = height() / 2;
    const int top = marker == FirstLine ? 0 : height() - half;
    return QRect(m_left[marker], top, MarkerWidth, half);
}

// Keeps a marker's grab point between EndMargin and width() minus EndMargin. The max keeps the
// upper bound at or above the lower, so a ruler narrower than two margins still gives std::clamp a
// valid range.
int LetterRuler::clamped(int left) const
{
    // A marker's centre stays on the base line.
    return std::clamp(left, EndMargin - GrabOffset,
                      std::max(EndMargin - GrabOffset, width() - EndMargin - GrabOffset));
}

void LetterRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const int mid = height() / 2;
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    // The +0.5 centres a one-pixel line on a pixel row so antialiasing draws it sharp.
    p.drawLine(QPointF(EndMargin, mid + 0.5), QPointF(width() - EndMargin, mid + 0.5));
    // A tick every quarter of an inch (24 pixels at the ruler's 96 to the inch).
    for (int x = EndMargin, n = 0; x < width() - EndMargin; x += 24, ++n) {
        // Every fourth tick, one per inch, is drawn 5 pixels long against 2 for the others.
        const int len = n % 4 == 0 ? 5 : 2;
        p.drawLine(QPointF(x + 0.5, mid - len), QPointF(x + 0.5, mid));
    }
    for (Marker m : {FirstLine, Left, Right}) {
        const QRectF r = markerRect(m);
        QPainterPath path;
        if (m == FirstLine) { // points down at the first line
            path.moveTo(r.left(), r.top() + 1);
            path.lineTo(r.right() + 1, r.top() + 1);
            path.lineTo(r.center().x() + 0.5, r.bottom());
        } else { // points up at the other lines
            path.moveTo(r.center().x() + 0.5, r.top());
            path.lineTo(r.right() + 1, r.bottom());
            path.lineTo(r.left(), r.bottom());
        }
        path.closeSubpath();
        // Only a focused ruler shows which marker the arrow keys will move.
        const bool current = hasFocus() && m == m_selected;
        p.setPen(QPen(pal.color(QPalette::WindowText), 1));
        p.setBrush(current ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        p.drawPath(path);
    }
}

void LetterRuler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Emitted after the base handling, so listeners already see the new size.
    emit resized();
}

void LetterRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (Marker m : {FirstLine, Left, Right}) {
        // The hit area is widened by 2 pixels on each side. Markers are tested in order, so where
        // they overlap the first-line marker wins, then the left one.
        if (markerRect(m).adjusted(-2, 0, 2, 0).contains(at)) {
            m_dragging = m;
            m_selected = m;
            // The marker jumps at once so that its grab point sits under the cursor.
            m_left[m] = clamped(at.x() - GrabOffset);
            update();
            return;
        }
    }
}

void LetterRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging < 0)
        return;
    m_left[m_dragging] = clamped(int(event->position().x()) - GrabOffset);
    update();
}

void LetterRuler::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons released during a drag are ignored; only the left button ends it.
    if (m_dragging < 0 || event->button() != Qt::LeftButton)
        return;
    const int marker = m_dragging;
    m_left[marker] = clamped(int(event->position().x()) - GrabOffset);
    m_dragging = -1;
    update();
    // Emitted after m_dragging is reset, so a slot that answers with setMarkers is not blocked.
    emit markerReleased(marker, m_left[marker], GrabOffset);
}

void LetterRuler::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Up steps back one marker and Down forward one, wrapping among the three; adding 2 modulo
        // 3 steps back without going negative.
        m_selected = Marker((m_selected + 2) % 3);
        update();
        return;
    case Qt::Key_Down:
        m_selected = Marker((m_selected + 1) % 3);
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // One press moves the marker 4 pixels, or 40 with Shift. Each press is reported at once,
        // as if a drag had just ended.
        const int step = (event->modifiers() & Qt::ShiftModifier) ? KeyStep * 10 : KeyStep;
        const int move = event->key() == Qt::Key_Left ? -step : step;
        m_left[m_selected] = clamped(m_left[m_selected] + move);
        update();
        emit markerReleased(m_selected, m_left[m_selected], GrabOffset);
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void LetterRuler::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void LetterRuler::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
