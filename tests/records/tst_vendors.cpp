/*
 * Drives the new-vendor dialog from the vendors window and then reads back what the vendors table
 * holds. For each data row, the test enters a name and then either picks one of the type box's
 * suggestions by index or types a type. It then presses OK and compares the messages shown,
 * whether the dialog stayed open, and the stored vid and type.
 */
#include "data/Dataset.h"
#include "records/ui/TVenMain.h"
#include "shell/SharedTables.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTest>

class TestVendors : public QObject
{
    Q_OBJECT
private slots:
    void newVendor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("suggestion"); // -1: the type is typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedType");
        // The stored type is the suggestion's text exactly as listed, trailing blank included, and
        // the typed row expects typed text to be stored unchanged, neither trimmed nor
        // upper-cased.
        QTest::newRow("first suggestion keeps its blank") << "Cool Co" << 0 << ""
                                                          << ""
                                                          << "AIR CONDITIONING ";
        QTest::newRow("last suggestion") << "Bins" << 30 << ""
                                         << ""
                                         << "WASTE REMOVAL";
        QTest::newRow("typed type, as typed") << "Roofs" << -1 << "roofing "
                                              << ""
                                              << "roofing ";
        // A name of blanks only is refused: the message is shown, the dialog stays open and no
        // vendor row is expected.
        QTest::newRow("blank name") << "  " << 0 << ""
                                    << "Vendor name is blank!"
                                    << "";
    }
    void newVendor()
    {
        QFETCH(QString, name);
        QFETCH(int, suggestion);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, storedType);
        ShellFixture f(false);
        f.start();
        f.main->command(QStringLiteral("vendors"))->trigger();
        QWidget* w = f.main->openChildWindow(QStringLiteral("vendors"))->widget();
        bool stayedOpen = false;
        int suggestions = 0;
        // Queued before the New click so it runs on the dialog that click opens; the captured
        // values are read only after the click returns.
        f.dialogs.then([&](QDialog* d) {
            auto* types = child<QComboBox>(d, "typeBox");
            suggestions = types->count();
            type(d, "nameEdit", name);
            if (suggestion >= 0)
                types->setCurrentIndex(suggestion);
            else
                types->setEditText(typed);
            click(d, "okButton");
            // OK leaves the dialog visible only when it refused the input, and then Cancel is
            // needed so the click on newButton can return.
            stayedOpen = d->isVisible();
            if (stayedOpen)
                click(d, "cancelButton");
        });
        click(w, "newButton");
        // 31 suggestions, so index 30 in the second row is the last one.
        QCOMPARE(suggestions, 31);
        QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        QSqlQuery q = f.state.db.select(QStringLiteral("select vid, type from vendors"));
        // A row is expected exactly when no message was, and its vid must be positive.
        QCOMPARE(q.next(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(q.value(0).toInt() > 0);
            QCOMPARE(q.value(1).toString(), storedType);
        }
    }
};

QTEST_MAIN(TestVendors)
#include "tst_vendors.moc"
