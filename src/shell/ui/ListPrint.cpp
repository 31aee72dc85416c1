/*
 * Keeps a registry of Print handlers keyed by window object name, each tied to an owner through a
 * QPointer. bind sets a button's enabled state from whether a live handler exists. Each click then
 * looks the handler up again by name, so a replaced handler takes effect and one whose owner is
 * gone does nothing.
 */
#include "shell/ui/ListPrint.h"

#include <QHash>
#include <QPointer>
#include <QPushButton>

namespace {

struct Entry
{
    // Turns null when the owner is destroyed, which find() treats as no handler.
    QPointer<QObject> owner;
    ListPrint::Handler handler;
};

QHash<QString, Entry>& handlers()
{
    static QHash<QString, Entry> map;
    return map;
}

// The handler while its owner lives; a main window that is gone leaves none behind.
ListPrint::Handler find(const QString& window)
{
    const auto it = handlers().constFind(window);
    if (it == handlers().constEnd() || !it->owner)
        return {};
    return it->handler;
}

} // namespace

namespace ListPrint {

void setHandler(const QString& window, QObject* owner, Handler handler)
{
    // insert replaces any earlier entry for the same name, so the last registration wins.
    handlers().insert(window, {owner, std::move(handler)});
}

void bind(QPushButton* print, QWidget* window)
{
    const QString name = window->objectName();
    // Enabled state is decided here only; a handler registered after binding does not enable the
    // button.
    print->setEnabled(bool(find(name)));
    // The window is the connection's context, so the slot is dropped with the window.
    QObject::connect(print, &QPushButton::clicked, window, [window, name] {
        if (const Handler h = find(name))
            h(window);
    });
}

} // namespace ListPrint
