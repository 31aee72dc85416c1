#pragma once

#include <QString>
#include <functional>

class QObject;
class QPushButton;
class QWidget;

// The "&Print" of the list windows. What they print is built above the record screens, so the
// report side registers what each window's Print does and the window only asks for it. A Print
// with nothing registered stays disabled.
namespace ListPrint {

using Handler = std::function<void(QWidget* window)>;

// What Print does in the windows with this object name, while OWNER exists.
void setHandler(const QString& window, QObject* owner, Handler handler);
// Makes the button print WINDOW through the handler registered for its object name.
void bind(QPushButton* print, QWidget* window);

} // namespace ListPrint
