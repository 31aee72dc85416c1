/*
 * Checks that text is stored as Windows-1252 and read back unchanged. The Windows1252 codec is
 * tested on its own first. Then texts make round trips through SQL text, bound values, text blobs
 * and Dataset copies, with a fresh TestDb in each slot that writes. Characters the set cannot hold
 * must be refused before any statement is sent, with a message that names the character. Binary
 * blobs keep raw bytes, and memos in them go through Database::memoBytes and Database::memoText.
 * QTest runs each data-driven slot once per row built by its _data companion.
 */
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/Windows1252.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace {

// Reads a single-value query as an int; QVariant::toInt turns a null or non-numeric result into 0,
// so a query that yields no row also counts as zero.
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

} // namespace

// Each slot is one test case; the slots run in declaration order, and each _data slot runs just
// before its namesake.
class TestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // hex; empty when the text cannot be held
        // The code point that firstUnencodable must report for this text, or 0 when every
        // character fits.
        QTest::addColumn<uint>("refused");
        QTest::newRow("ASCII") << "Rent 5" << QByteArray("52656e742035") << 0u;
        QTest::newRow("Latin-1 letters") << "Müller ß" << QByteArray("4dfc6c6c657220df") << 0u;
        // These signs sit at bytes that are C1 controls in Latin-1, so this row passes only if the
        // codec uses the Windows-1252 table rather than a plain Latin-1 cast; the hex lists the
        // bytes in the text's order.
        QTest::newRow("signs in 0x80 to 0x9F") << QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
                                               << QByteArray("808283848586878889"
                                                             "8a8b8c8e919293949596979899"
                                                             "9a9b9c9e9f")
                                               << 0u;
        // The first character is outside the set, so its code point is expected, and the empty
        // bytes column skips the encode and decode checks.
        QTest::newRow("letter outside the set") << QStringLiteral("Łódź") << QByteArray() << 0x141u;
        // A C1 control has no Windows-1252 byte, so it is refused even though its code point is
        // below 0x100.
        QTest::newRow("control in 0x80 to 0x9F")
            << QStringLiteral("a\u0081") << QByteArray() << 0x81u;
        // Outside 16 bits a QString holds a surrogate pair; the expected value is the full code
        // point, so firstUnencodable must join the pair rather than report a lone surrogate.
        QTest::newRow("beyond 16 bits") << QStringLiteral("ok 😀") << QByteArray() << 0x1F600u;
    }
    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(uint, refused);
        // The cast gives firstUnencodable's result the same type as the uint column, so QCOMPARE
        // matches the two.
        QCOMPARE(uint(Windows1252::firstUnencodable(text)), refused);
        // Only encodable rows carry bytes; they are checked both ways, as hex so that a failure
        // prints readable bytes.
        if (!bytes.isEmpty()) {
            QCOMPARE(Windows1252::encode(text).toHex(), bytes);
            QCOMPARE(Windows1252::decode(QByteArray::fromHex(bytes)), text);
        }
    }

    // The driver reads and writes UTF-8; the engine converts to and from the columns' set.
    void connectionSpeaksUtf8()
    {
        TestDb t;
        // The MON$ATTACHMENTS row for current_connection gives this attachment's character set id;
        // trim drops the blank padding of the catalog's CHAR name.
        QCOMPARE(t.db()
                     .scalar(QStringLiteral(
                         "select trim(cs.RDB$CHARACTER_SET_NAME) from MON$ATTACHMENTS a "
                         "join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = "
                         "a.MON$CHARACTER_SET_ID where a.MON$ATTACHMENT_ID = "
                         "current_connection"))
                     .toString(),
                 QStringLiteral("UTF8"));
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("umlaut") << "TENANTS"
                                << "TID"
                                << "LASTNAME" << QStringLiteral("Müller");
        QTest::newRow("sharp s") << "BUILDINGS"
                                 << "BUILDID"
                                 << "ADDRESS" << QStringLiteral("Hauptstraße 5");
        QTest::newRow("signs beyond Latin-1")
            << "CASHBOOK"
            << "ACCID"
            << "DESCRIPTION" << QStringLiteral("„Miete“ – 5 € ‰ Œuvre");
        // Fills the 30-character column exactly with letters that take two bytes each in UTF-8 and
        // one in Windows-1252, so the insert fits only if the width is counted in characters.
        QTest::newRow("30 accented letters in a 30-character column")
            << "LEASES"
            << "LEASEID"
            << "NAME" << QString(30, QChar(0xE9));
        // CASHBOOK.NOTES is a text blob, so this row takes the blob path in textsRoundTrip.
        QTest::newRow("text blob") << "CASHBOOK"
                                   << "ACCID"
                                   << "NOTES" << QStringLiteral("Grüße\nÄrger €");
    }
    // Written as SQL text and as a bound value, read back as written, one byte a character.
    void textsRoundTrip()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, text);
        // The blob row is bound and read as UTF-8 bytes in a QByteArray instead of a QString.
        const bool blob = column == QLatin1String("NOTES");
        TestDb t;
        Database& db = t.db();
        // Key 900001 goes in as a quoted literal inside the SQL text, and 900002 below as a bound
        // parameter, so both paths are checked with the same text.
        db.exec(QStringLiteral("insert into %1 (%2, %3) values (900001, %4)")
                    .arg(table, key, column, sqlQuote(text)));
        QSqlQuery insert = db.prepare(
            QStringLiteral("insert into %1 (%2, %3) values (900002, ?)").arg(table, key, column));
        insert.addBindValue(blob ? QVariant(text.toUtf8()) : QVariant(text));
        db.execPrepared(insert);

        // octet_length counts stored bytes; in a single-byte column it equals the character count,
        // so "Müller" gives 6 and not the 7 of its UTF-8 form.
        QSqlQuery q = db.select(
            QStringLiteral("select %1, octet_length(%1) from %2 where %3 > 900000 order by %3")
                .arg(column, table, key));
        // The order by key returns the literal row first, then the bound row; both must hold the
        // text.
        for (int row = 0; row < 2; ++row) {
            QVERIFY(q.next());
            const QString read =
                blob ? QString::fromUtf8(q.value(0).toByteArray()) : q.value(0).toString();
            QCOMPARE(read, text);
            QCOMPARE(q.value(1).toInt(), int(text.size()));
        }
    }

    // A building's address copied into a tenant through the shared table object keeps its
    // letters and its stored bytes.
    void copiedTextKeepsItsLetters()
    {
        TestDb t;
        Database& db = t.db();
        // The building is seeded in plain SQL so that only the copy goes through Dataset.
        db.exec(
            QStringLiteral("insert into buildings (buildid, address) values (1, 'Hauptstraße 5')"));
        Dataset buildings(db, QStringLiteral("BUILDINGS"), QStringLiteral("BUILDID"));
        Dataset tenants(db, QStringLiteral("TENANTS"), QStringLiteral("TID"));
        buildings.open();
        tenants.open();
        // append starts a new tenant row, setValue fills it from the building's current row, the
        // one inserted above, and post writes it.
        tenants.append();
        tenants.setValue(QStringLiteral("TID"), 1);
        tenants.setValue(QStringLiteral("ADDRESS"), buildings.value(QStringLiteral("ADDRESS")));
        tenants.post();
        QCOMPARE(db.scalar(QStringLiteral("select address from tenants where tid = 1")).toString(),
                 QStringLiteral("Hauptstraße 5"));
        // The cast to character set octets exposes the stored bytes without conversion; the
        // literal is the expected single-byte form, so a copy that had been encoded twice would
        // not match.
        QCOMPARE(count(db, QStringLiteral(
                               "select count(*) from tenants where cast(address as varchar(255) "
                               "character set octets) = x'486175707473747261df652035'")),
                 1);
    }

    void unstorableCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        // The part of the message that identifies the character; the invisible control has no
        // printable form, so only its code point is expected.
        QTest::addColumn<QString>("named");
        QTest::newRow("Polish letter")
            << QStringLiteral("Łódź") << QStringLiteral("\"Ł\" (U+0141)");
        QTest::newRow("Chinese") << QStringLiteral("租金") << QStringLiteral("\"租\" (U+79DF)");
        QTest::newRow("emoji") << QStringLiteral("ok 😀") << QStringLiteral("\"😀\" (U+1F600)");
        QTest::newRow("invisible control")
            << QStringLiteral("a\u0085b") << QStringLiteral("U+0085");
    }
    // Refused before the engine sees it, with a message that names the character, in SQL
    // text, in a bound value and in a text blob; nothing is stored.
    void unstorableCharactersAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        TestDb t;
        Database& db = t.db();
        QStringList sent;
        // Collects every SQL text that Database hands to beforeExec; the check further down
        // expects none at all.
        db.beforeExec = [&](const QString& sql) { sent << sql; };

        // Runs one attempt and returns the DbError message, or an empty string when nothing was
        // thrown; an empty message then fails the contains checks.
        const auto refused = [&](const std::function<void()>& run) {
            try {
                run();
            } catch (const DbError& e) {
                return e.message();
            }
            return QString();
        };
        // Four paths: a literal in an insert, a literal in a select, a bound string, and the UTF-8
        // bytes of the text bound to a text blob.
        const QStringList messages = {
            refused([&] {
                db.exec(QStringLiteral("insert into tenants (tid, lastname) values (1, %1)")
                            .arg(sqlQuote(text)));
            }),
            refused([&] {
                db.select(QStringLiteral("select count(*) from tenants where lastname = %1")
                              .arg(sqlQuote(text)));
            }),
            refused([&] {
                QSqlQuery q =
                    db.prepare(QStringLiteral("insert into tenants (tid, lastname) values (2, ?)"));
                q.addBindValue(text);
                db.execPrepared(q);
            }),
            refused([&] {
                QSqlQuery q =
                    db.prepare(QStringLiteral("insert into cashbook (accid, notes) values (1, ?)"));
                // Even when it is given as bytes, a text blob's content counts as text and must be
                // refused like a string.
                q.addBindValue(text.toUtf8());
                db.execPrepared(q);
            }),
        };
        for (const QString& message : messages) {
            QVERIFY2(message.contains(named), qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("Windows-1252")), qPrintable(message));
        }
        // The refusals happened before the engine saw any statement, and neither table gained a
        // row.
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
        QCOMPARE(count(db, QStringLiteral("select count(*) from tenants")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from cashbook")), 0);

        // A binary blob holds bytes, whatever they mean.
        QSqlQuery q = db.prepare(QStringLiteral("insert into owners (oid, notes) values (1, ?)"));
        // OWNERS.NOTES is a binary blob, so the same UTF-8 bytes are accepted and come back byte
        // for byte.
        q.addBindValue(text.toUtf8());
        db.execPrepared(q);
        QCOMPARE(db.scalar(QStringLiteral("select notes from owners")).toByteArray(),
                 text.toUtf8());
    }

    // Widths count characters: one accented letter more than the column holds is refused.
    void tooLongTextIsRefusedByItsColumn()
    {
        TestDb t;
        QSqlQuery q =
            t.db().prepare(QStringLiteral("insert into leases (leaseid, name) values (900001, ?)"));
        // One character more than the 30 that LEASES.NAME holds; with two-byte letters in UTF-8,
        // only a width counted in characters makes the 31st the one refused.
        q.addBindValue(QString(31, QChar(0xE9)));
        // The refused insert must raise DbError and leave no row behind.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().execPrepared(q));
        QCOMPARE(
            count(t.db(), QStringLiteral("select count(*) from leases where leaseid = 900001")), 0);
    }

    // Memos in binary blobs are not converted by the engine: they are written and read as
    // Windows-1252 like every other text, the one way, also where the bytes would make sense
    // as UTF-8.
    void memosInBinaryBlobs()
    {
        TestDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("insert into owners (oid, code) values (1, 'A')"));
        QSqlQuery q = db.prepare(QStringLiteral("update owners set notes = ? where oid = 1"));
        // memoBytes encodes the text as Windows-1252, so each umlaut and the sharp s take one
        // byte.
        q.addBindValue(Database::memoBytes(QStringLiteral("Müller, Hauptstraße")));
        db.execPrepared(q);
        const QVariant stored = db.scalar(QStringLiteral("select notes from owners"));
        // The literal is split after \xDF because a following e would otherwise be read as part of
        // the hex escape.
        QCOMPARE(stored.toByteArray(), QByteArray("M\xFCller, Hauptstra\xDF"
                                                  "e"));
        QCOMPARE(Database::memoText(stored), QStringLiteral("Müller, Hauptstraße"));
        // "Ã©" is C3 A9, which as UTF-8 would be "é".
        q.bindValue(0, Database::memoBytes(QStringLiteral("Ã©tage")));
        db.execPrepared(q);
        const QVariant typed = db.scalar(QStringLiteral("select notes from owners"));
        // The bytes are kept as encoded, and memoText reads them as Windows-1252 rather than
        // UTF-8, so the two characters stay two.
        QCOMPARE(typed.toByteArray(), QByteArray("\xC3\xA9tage"));
        QCOMPARE(Database::memoText(typed), QStringLiteral("Ã©tage"));
        // Read through the shared table objects as the screens and grids do.
        Dataset owners(db, QStringLiteral("OWNERS"), QStringLiteral("OID"));
        owners.open();
        // Dataset::asText decodes the blob the same way as memoText.
        QCOMPARE(owners.asText(QStringLiteral("NOTES")), QStringLiteral("Ã©tage"));
        // A null QByteArray variant decodes to an empty string.
        QVERIFY(Database::memoText(QVariant(QMetaType::fromType<QByteArray>())).isEmpty());
        // memoBytes throws DbError for a character outside the set rather than returning bytes for
        // it.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::memoBytes(QStringLiteral("Łódź")));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
