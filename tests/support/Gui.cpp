/*
 * Helpers behind the GUI tests. MessageRecorder stands in for message boxes: it records each one
 * and answers questions from a queue. DialogScript installs a handler that runs one queued step
 * for each dialog that opens and fails the test when no step is queued. click and type find
 * widgets by object name. ShellFixture gives each test its own settings folder, a copy of the
 * template database and the recorder, and it builds the main window with automatic start-up off,
 * so that start() runs firstShowing itself.
 */
#include "support/Gui.h"

#include "app/Program.h"
#include "data/Database.h"
#include "shell/ui/TMain.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

int MessageRecorder::show(const Message& message)
{
    shown << message;
    // A message counts as a question when it offers any button besides Ok: Ok|Cancel is a
    // question, while Ok alone is answered Ok at once.
    const bool question = (message.buttons & ~int(Message::Ok)) != 0;
    if (!question)
        return Message::Ok;
    if (answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + message.text), __FILE__,
                     __LINE__);
        // With no answer queued, the test is marked failed and the refusing button is returned
        // (Cancel if offered, else No), so the code under test takes its negative path.
        return (message.buttons & Message::Cancel) ? Message::Cancel : Message::No;
    }
    return answers.dequeue();
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const Message& m : shown)
        t << m.text;
    return t;
}

DialogScript::DialogScript()
{
    // Steps are used in the order they were queued, one for each dialog that opens, whatever that
    // dialog is.
    Dialogs::setHandler([this](QDialog* dialog) {
        seen << dialog->objectName();
        if (m_steps.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected dialog: ") + dialog->objectName() +
                                    QStringLiteral(" \"") + dialog->windowTitle() +
                                    QStringLiteral("\"")),
                         __FILE__, __LINE__);
            dialog->reject();
            return;
        }
        Step step = m_steps.dequeue();
        step(dialog);
    });
}

DialogScript::~DialogScript()
{
    // The handler captures this, so it is removed before the script is destroyed.
    Dialogs::setHandler(nullptr);
}

void click(QWidget* root, const char* objectName)
{
    auto* button = root->findChild<QAbstractButton*>(QLatin1String(objectName));
    if (!button) {
        QTest::qFail(qPrintable(QStringLiteral("no button ") + QLatin1String(objectName)), __FILE__,
                     __LINE__);
        return;
    }
    button->click();
}

void type(QWidget* root, const char* objectName, const QString& text)
{
    auto* edit = root->findChild<QLineEdit*>(QLatin1String(objectName));
    if (!edit) {
        QTest::qFail(qPrintable(QStringLiteral("no field ") + QLatin1String(objectName)), __FILE__,
                     __LINE__);
        return;
    }
    edit->setText(text);
}

ShellFixture::ShellFixture(bool userControl)
{
    // Both formats are redirected into the fixture's own folder, so the settings written below
    // reach neither the user's settings nor any other test's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.path() + QStringLiteral("/settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       m_dir.path() + QStringLiteral("/settings"));
    QDir().mkpath(dataFolder());
    TestDb::copyTemplate(databasePath());
    Settings s;
    s.PasswordChecking = userControl;
    Settings::writeDefault(s);
    Messages::install(&messages);
    state.DataFolder = dataFolder();
}

ShellFixture::~ShellFixture()
{
    // The main window is destroyed while the recorder is still installed, so any message shown as
    // it closes is still recorded.
    main.reset();
    Messages::install(nullptr);
}

void ShellFixture::prepare(const std::function<void(Database&)>& work)
{
    // Uses its own named connection and disconnects it before the test starts the program on the
    // same file.
    Database db(QStringLiteral("fixture"));
    QString error;
    if (!db.Connect(databasePath(), &error))
        qFatal("cannot open the fixture database: %s", qPrintable(error));
    work(db);
    db.Disconnect();
}

TMain& ShellFixture::makeMain()
{
    main = std::make_unique<TMain>(state);
    composeProgram(*main);
    main->setAutoStart(false);
    return *main;
}

TMain& ShellFixture::start()
{
    makeMain();
    // firstShowing returns false when the start-up steps end the program.
    if (!main->firstShowing())
        QTest::qFail("the start-up ended the program", __FILE__, __LINE__);
    return *main;
}

DialogScript::Step loginAs(const QString& id, const QString& password)
{
    return [id, password](QDialog* d) {
        type(d, "userIdEdit", id);
        type(d, "passwordEdit", password);
        click(d, "okButton");
    };
}
