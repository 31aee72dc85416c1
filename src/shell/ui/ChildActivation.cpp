/*
 * Calls a handler with true or false whenever the QMdiSubWindow holding a screen gains or loses
 * the active state. The constructor attaches at once to whatever parent the screen has, and the
 * event filter attaches again after each reparent, once the screen sits in its child window.
 */
#include "shell/ui/ChildActivation.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

ChildActivation::ChildActivation(QWidget* screen, Handler handler)
    : QObject(screen), m_screen(screen), m_handler(std::move(handler))
{
    screen->installEventFilter(this);
    attach();
}

bool ChildActivation::eventFilter(QObject* watched, QEvent* event)
{
    // The main window puts the screen into its child window after making it.
    if (watched == m_screen && event->type() == QEvent::ParentChange)
        attach();
    return QObject::eventFilter(watched, event);
}

void ChildActivation::attach()
{
    auto* window = qobject_cast<QMdiSubWindow*>(m_screen->parentWidget());
    // A parent that is not a subwindow is ignored. Reaching the window already connected also
    // returns, so a repeated ParentChange does not connect twice and call the handler twice per
    // change.
    if (!window || window == m_window)
        return;
    m_window = window;
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                // Other state changes, such as minimising, reach the handler only when they also
                // flip the active flag.
                if (was != is)
                    m_handler(is);
            });
}
