// Drives the real, unchanged program for the tests that start it: loaded with LD_PRELOAD, it
// tells on stdout what the program waits for and acts on commands read from stdin, so that a
// test waits for events instead of guessing how far the program has come.
//
// Lines written (each once the window's own event loop runs, so the program waits there):
//   started 1|0              the start-up steps are over (1: the program goes on)
//   shown NAME: TEXT         a dialog or message box opened; NAME is its object name, or its
//                            class when it has none; TEXT a message box's text or the title
// Commands read, one a line:
//   trigger KEY              triggers the main window's command KEY, as its menu item does
//   type NAME TEXT           sets the text of the line edit NAME in the open dialog, or in
//                            the main window when no dialog is open
//   click NAME               clicks the button NAME (object name or caption without "&")
//                            there
//   say TEXT                 writes TEXT back once the commands before it have run
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

class Driver : public QObject
{
    Q_OBJECT
public:
    Driver() : QObject(qApp)
    {
        qApp->installEventFilter(this);
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &Driver::readCommands);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (window->objectName() == QLatin1String("TMain") && !m_main) {
            m_main = window;
            // By name: the driver knows the program only by what it shows.
            connect(window, SIGNAL(startupEnded(bool)), this, SLOT(started(bool)));
        } else if (qobject_cast<QDialog*>(window)) {
            QString name = window->objectName();
            if (name.isEmpty())
                name = QString::fromLatin1(window->metaObject()->className());
            auto* box = qobject_cast<QMessageBox*>(window);
            const QString text = (box ? box->text() : window->windowTitle()).simplified();
            // Said from inside the dialog's own loop, which starts after its showing.
            QMetaObject::invokeMethod(
                this, [name, text] { say(QStringLiteral("shown %1: %2").arg(name, text)); },
                Qt::QueuedConnection);
        }
        return false;
    }

private slots:
    void started(bool goesOn) { say(QStringLiteral("started %1").arg(goesOn ? 1 : 0)); }

private:
    void readCommands()
    {
        char buffer[512];
        ssize_t n;
        while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, int(n));
        if (n == 0)
            m_input->setEnabled(false);
        int end;
        while ((end = int(m_pending.indexOf('\n'))) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            // Run from the event loop: a command may open a dialog with a loop of its own, in
            // which the next commands are read.
            QMetaObject::invokeMethod(
                this, [this, line] { run(line); }, Qt::QueuedConnection);
        }
    }

    // The open dialog or message box, or else the main window with its child windows.
    QWidget* target() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return m_main;
    }

    void run(const QString& line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("trigger")) {
            QAction* action =
                m_main ? m_main->findChild<QAction*>(rest + QStringLiteral("Action")) : nullptr;
            if (!action)
                return say(QStringLiteral("error: no command ") + rest);
            action->trigger();
        } else if (verb == QLatin1String("type")) {
            const QString name = rest.section(QLatin1Char(' '), 0, 0);
            QWidget* dialog = target();
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(name) : nullptr;
            if (!edit)
                return say(QStringLiteral("error: no field ") + name);
            edit->setText(rest.section(QLatin1Char(' '), 1));
        } else if (verb == QLatin1String("click")) {
            QWidget* dialog = target();
            const QList<QAbstractButton*> buttons =
                dialog ? dialog->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
            for (QAbstractButton* b : buttons) {
                if (b->isVisible() && (b->objectName() == rest ||
                                       QString(b->text()).remove(QLatin1Char('&')) == rest))
                    return b->click();
            }
            say(QStringLiteral("error: no button ") + rest);
        } else if (verb == QLatin1String("say")) {
            say(rest);
        } else {
            say(QStringLiteral("error: unknown command ") + line);
        }
    }

    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    QPointer<QWidget> m_main;
};

void startDriver()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        new Driver;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

#include "Driver.moc"
