#pragma once

#include <QWidget>

// The letter editor's ruler: a base line with three markers, the first-line indent (top
// left), the left indent (bottom left) and the right indent (right), in pixels from the
// strip's left edge. The user drags a marker with the mouse, or gives the ruler the focus,
// picks a marker with Up and Down and moves it with Left and Right (Shift: further); the
// editor turns where a marker was let go into an indent.
class LetterRuler : public QWidget
{
    Q_OBJECT
public:
    enum Marker
    {
        FirstLine,
        Left,
        Right,
    };
    static constexpr int MarkerWidth = 8;
    // The grab offset: a marker is held at its centre.
    static constexpr int GrabOffset = MarkerWidth / 2;

    explicit LetterRuler(QWidget* parent = nullptr);

    // The markers' left edges.
    void setMarkers(int firstLine, int left, int right);
    int markerLeft(Marker marker) const { return m_left[marker]; }
    QRect markerRect(Marker marker) const;
    Marker selectedMarker() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A marker was let go with its left edge at LEFT, held OFFSET pixels from that edge.
    void markerReleased(int marker, int left, int offset);
    // The strip's width changed: the right marker is placed from it.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // LEFT kept where the marker's centre is on the base line.
    int clamped(int left) const;

    int m_left[3] = {0, 0, 0};
    int m_dragging = -1;
    Marker m_selected = FirstLine;
};
