/*
 * Qt Test cases for TableShape, which turns driver column descriptions into kinds, scales, SQL
 * placeholders, a key and a paging order, and for TableSql, which builds statement text and bind
 * lists from a shape. The helpers in the anonymous namespace describe a CHARGES table with every
 * kind of column and a keyless SETUP table. Each slot builds a fresh shape and constructs TableSql
 * from it. SqlRow values follow column order, so index 0 is CHID, 2 is FORDATE, 3 is AMOUNT and 5
 * is DESCRIPTION.
 */
#include "data/DbError.h"
#include "data/TableSql.h"

#include <QTest>

namespace {

// These are the driver-reported types placed in ColumnInfo; a column's Kind follows from its type
// together with the two numbers after it.
const QMetaType IntType = QMetaType::fromType<int>();
const QMetaType TextType = QMetaType::fromType<QString>();
const QMetaType DateType = QMetaType::fromType<QDate>();
const QMetaType RealType = QMetaType::fromType<double>();
const QMetaType BlobType = QMetaType::fromType<QByteArray>();

// A charge as the driver describes it: NUMERIC columns report their scale as precision.
QVector<ColumnInfo> chargeColumns()
{
    // Each entry is a name, a type and two numbers. AMOUNT's 2 is the NUMERIC scale reported as
    // precision, and the last number is a text length: 30 for DESCRIPTION and 32765 for the column
    // whose name holds a double quote.
    return {{"CHID", IntType, 0, 0},     {"TID", IntType, 0, 0},
            {"FORDATE", DateType, 0, 0}, {"AMOUNT", RealType, 2, 0},
            {"RATE", RealType, 0, 0},    {"DESCRIPTION", TextType, 0, 30},
            {"NOTES", BlobType, 0, 0},   {"ODD\"NAME", TextType, 0, 32765}};
}

// The key is given in lower case as chid and still resolves to column 0, because name lookup
// ignores case.
TableShape charges(bool paged = true)
{
    return TableShape("CHARGES", chargeColumns(), "chid", "FORDATE", paged);
}

// A table without a key (as SETUP is).
TableShape keyless()
{
    // An empty key string gives keyColumn -1, and keylessWrites shows how such rows are then
    // found.
    return TableShape("SETUP",
                      {{"NAME", TextType, 0, 20}, {"VAL", IntType, 0, 0}, {"PIC", BlobType, 0, 0}},
                      QString());
}

// Only CHID at 0 and FORDATE at 2 are filled, since the keyset conditions read just these two
// columns.
SqlRow chargeRow(const QVariant& id, const QVariant& date)
{
    SqlRow r = charges().nullRow();
    r[0] = id;
    r[2] = date;
    return r;
}

} // namespace

using Kind = TableShape::Kind;
// Lets Kind be a QTest data column.
Q_DECLARE_METATYPE(TableShape::Kind)

class TestTableSql : public QObject
{
    Q_OBJECT
private slots:
    // Lookups ignore case, as tid and ForDate show. A NUMERIC with a scale becomes Money, a double
    // without one becomes Real, and only bounded text gets a cast placeholder.
    void columns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("integer") << "tid" << Kind::Int << 0 << "?";
        QTest::newRow("date") << "ForDate" << Kind::Date << 0 << "?";
        QTest::newRow("numeric is money") << "AMOUNT" << Kind::Money << 2 << "?";
        QTest::newRow("double is real") << "RATE" << Kind::Real << 0 << "?";
        // The cast is one character wider than the declared 30, which gives varchar(31).
        QTest::newRow("bounded text: one wider")
            << "DESCRIPTION" << Kind::Text << 0 << "cast(? as varchar(31))";
        // At a length of 32765, no widened cast is used and the plain placeholder remains.
        QTest::newRow("text too wide to cast") << "odd\"name" << Kind::Text << 0 << "?";
        QTest::newRow("blob") << "NOTES" << Kind::Blob << 0 << "?";
    }
    void columns()
    {
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(int, scale);
        QFETCH(QString, placeholder);
        const TableShape s = charges();
        const int col = s.indexOf(name);
        QVERIFY(col >= 0);
        QCOMPARE(s.kind(col), kind);
        QCOMPARE(s.scale(col), scale);
        QCOMPARE(s.placeholder(col), placeholder);
    }

    void keyAndOrder()
    {
        const TableShape s = charges();
        QCOMPARE(s.keyColumn(), 0);
        // FORDATE is the declared order, and the key CHID is appended after it.
        QCOMPARE(s.orderColumns(), (QVector<int>{2, 0})); // the key breaks ties
        // When the order already names the key, the key is not appended twice, so TID, CHID gives
        // {1, 0}.
        QCOMPARE(TableShape("CHARGES", chargeColumns(), "CHID", "TID, CHID", true).orderColumns(),
                 (QVector<int>{1, 0}));
        QCOMPARE(charges(false).orderColumns(), QVector<int>{}); // only paged reading needs it
        QCOMPARE(s.indexOf("CHI"), -1);
        // The embedded quote is doubled inside the double-quoted identifier.
        QCOMPARE(s.quoted(7), "\"ODD\"\"NAME\"");
        QCOMPARE(keyless().keyColumn(), -1);
    }

    // The TableShape constructor must throw DbError with exactly these messages. A key that is no
    // column is refused even when the table is not paged. Paging needs a key and an order made of
    // plain column names, so an unknown name or an expression is refused.
    void shapeErrors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("paged");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown key") << "ID"
                                     << "" << false << "The table CHARGES has no column ID.";
        QTest::newRow("paged without key")
            << ""
            << "FORDATE" << true << "The table CHARGES is read in pages and needs a key.";
        QTest::newRow("paged in an order of no column")
            << "CHID"
            << "FORDATE, TDATE" << true
            << "The table CHARGES cannot be read in pages in the order FORDATE, TDATE.";
        QTest::newRow("paged in an expression")
            << "CHID"
            << "upper(DESCRIPTION)" << true
            << "The table CHARGES cannot be read in pages in the order upper(DESCRIPTION).";
    }
    void shapeErrors()
    {
        QFETCH(QString, key);
        QFETCH(QString, order);
        QFETCH(bool, paged);
        QFETCH(QString, message);
        try {
            // The temporary exists only to run the constructor's checks.
            TableShape("CHARGES", chargeColumns(), key, order, paged);
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // stored is the value kept for the cell, and bound is the value handed to the query parameter.
    void conversions_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("bound");
        const QVariant cents = QVariant::fromValue(Money::fromUnits(123456)); // 12.3456
        const QVariant negative = QVariant::fromValue(Money::fromUnits(-50)); // -0.0050
        // 123456 units is 12.3456, and because AMOUNT has scale 2, both forms are the text 12.35.
        QTest::newRow("money to a money column: rounded to its scale")
            << "AMOUNT" << cents << QVariant("12.35") << QVariant("12.35");
        // -50 units is -0.0050, half a cent below zero, which rounds to -0.01.
        QTest::newRow("half a cent below zero rounds away from zero")
            << "AMOUNT" << negative << QVariant("-0.01") << QVariant("-0.01");
        // Decimal text is stored as given, 0.125, but bound at the column's scale as 0.13.
        QTest::newRow("decimal text to a money column is bound exactly")
            << "AMOUNT" << QVariant("0.125") << QVariant("0.125") << QVariant("0.13");
        // In a text column the Money is kept as its full text but bound as the Money value itself.
        QTest::newRow("money to a text column keeps every decimal")
            << "DESCRIPTION" << cents << QVariant("12.3456") << cents;
        // The text 42 is stored as an int but bound as the text it was.
        QTest::newRow("text to an integer column")
            << "TID" << QVariant("42") << QVariant(42) << QVariant("42");
        QTest::newRow("null is the column's typed null")
            << "FORDATE" << QVariant() << QVariant(DateType) << QVariant(DateType);
    }
    void conversions()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, bound);
        const TableShape s = charges();
        const int col = s.indexOf(column);
        const QVariant kept = s.stored(col, value);
        // The type is compared separately so that a value of another type that happens to compare
        // equal cannot pass.
        QCOMPARE(kept.metaType(), stored.metaType());
        QCOMPARE(kept, stored);
        const QVariant b = s.bindable(col, value);
        QCOMPARE(b.metaType(), bound.metaType());
        QCOMPARE(b, bound);
    }

    // matcher(column, searched) is tested against cells whose type can differ from the searched
    // value's, as with 7 against the text 7.
    void matching_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("searched");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<bool>("matches");
        QTest::newRow("integer read as text") << "TID" << QVariant(7) << QVariant("7") << true;
        QTest::newRow("integer against another") << "TID" << QVariant(7) << QVariant(70) << false;
        QTest::newRow("money exactly")
            << "AMOUNT" << QVariant::fromValue(Money::fromCents(1050)) << QVariant("10.50") << true;
        // Money compares to the ten-thousandth, so 10.5001 and 10.50 differ.
        QTest::newRow("money a ten-thousandth apart")
            << "AMOUNT" << QVariant("10.5001") << QVariant("10.50") << false;
        QTest::newRow("date") << "FORDATE" << QVariant(QDate(2020, 2, 29))
                              << QVariant(QDate(2020, 2, 29)) << true;
        QTest::newRow("invalid date matches nothing")
            << "FORDATE" << QVariant(QDate()) << QVariant(QDate(2020, 2, 29)) << false;
        QTest::newRow("text exactly, letter case counts")
            << "DESCRIPTION" << QVariant("Rent") << QVariant("RENT") << false;
        // NOTES is a blob whose bytes are decoded as Windows-1252, where byte 0xE9 is é, before
        // they are compared with the searched text.
        QTest::newRow("memo bytes read as Windows-1252")
            << "NOTES" << QVariant(QStringLiteral("Caf\u00e9")) << QVariant(QByteArray("Caf\xe9"))
            << true;
        // A null cell or a null searched value never matches.
        QTest::newRow("null cell") << "TID" << QVariant(7) << QVariant(IntType) << false;
        QTest::newRow("null searched") << "TID" << QVariant() << QVariant(7) << false;
    }
    void matching()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, searched);
        QFETCH(QVariant, cell);
        QFETCH(bool, matches);
        const TableShape s = charges();
        QCOMPARE(s.matcher(s.indexOf(column), searched).matches(cell), matches);
    }

    // select joins the condition and the extra clause with and. order lists FORDATE and then the
    // key, desc applies to both, and the second flag adds + 0 to the leading column only.
    void selects()
    {
        const TableShape s = charges();
        const TableSql sql(s);
        QCOMPARE(sql.select({}), "select * from CHARGES");
        QCOMPARE(sql.select({"\"TID\" = ?", {9}}, "\"CHID\" = ?"),
                 "select * from CHARGES where \"TID\" = ? and \"CHID\" = ?");
        QCOMPARE(sql.select({}, "\"CHID\" = ?"), "select * from CHARGES where \"CHID\" = ?");
        QCOMPARE(sql.order(false), "\"FORDATE\", \"CHID\"");
        QCOMPARE(sql.order(true), "\"FORDATE\" desc, \"CHID\" desc");
        QCOMPARE(sql.order(false, true), "\"FORDATE\" + 0, \"CHID\"");
    }

    // Each statement is checked for its text and its binds. Binds follow the order of the
    // conditions, so tenant's 9 comes before later's 100.
    void counts()
    {
        const TableShape s = charges();
        const TableSql sql(s);
        const SqlCondition tenant{"(\"TID\" = ?)", {9}};
        const SqlCondition later{"\"CHID\" > ?", {100}};
        struct Case
        {
            SqlStatement got;
            QString sql;
            QVariantList binds;
        };
        // countWithin counts the rows of a subselect capped by rows N and leaves out the rows
        // clause when the cap is 0. sample counts the tenant's rows among the first 2000 in paging
        // order; the inner select is aliased CHARGES so the condition's column names still
        // resolve.
        const QList<Case> cases{
            {sql.count({}), "select count(*) from CHARGES", {}},
            {sql.count(tenant), "select count(*) from CHARGES where (\"TID\" = ?)", {9}},
            {sql.countWithin(tenant, later, 2000),
             "select count(*) from (select 1 as one from CHARGES where (\"TID\" = ?) and "
             "\"CHID\" > ? rows 2000)",
             {9, 100}},
            {sql.countWithin({}, later, 0),
             "select count(*) from (select 1 as one from CHARGES where \"CHID\" > ?)",
             {100}},
            {sql.countWithin({}, {}, 0), "select count(*) from (select 1 as one from CHARGES)", {}},
            {sql.sample(tenant, 2000),
             "select count(*) from (select * from CHARGES order by \"FORDATE\", \"CHID\" rows "
             "2000) CHARGES where (\"TID\" = ?)",
             {9}},
            {sql.aggregate("sum(\"AMOUNT\")", tenant),
             "select sum(\"AMOUNT\") from CHARGES where (\"TID\" = ?)",
             {9}},
        };
        for (const Case& c : cases) {
            QCOMPARE(c.got.sql, c.sql);
            QCOMPARE(c.got.binds, c.binds);
        }
    }

    // Keyset conditions: ascending, NULLs first, the key breaking ties.
    void keyset_data()
    {
        // Each row gives the after and before condition texts, with their binds, for the row
        // passed in.
        QTest::addColumn<SqlRow>("row");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QVariantList>("afterBinds");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QVariantList>("beforeBinds");
        const QDate d(2020, 6, 1);
        // For FORDATE 2020-06-01 and CHID 5, after binds the date three times: once for the
        // leading >= and once for each branch. before also admits null dates and null keys, since
        // nulls sort first.
        QTest::newRow("dated row")
            << chargeRow(5, d)
            << "\"FORDATE\" >= ? and ((\"FORDATE\" > ?) or (\"FORDATE\" = ? and \"CHID\" > ?))"
            << QVariantList{d, d, d, 5}
            << "(((\"FORDATE\" < ? or \"FORDATE\" is null)) or (\"FORDATE\" = ? and "
               "(\"CHID\" < ? or \"CHID\" is null)))"
            << QVariantList{d, d, 5};
        // A null date sorts before every date. So after takes all dated rows plus undated ones
        // with a higher key, and before takes only undated rows with a lower or null key.
        QTest::newRow("undated row: every dated row follows it")
            << chargeRow(5, QVariant(DateType))
            << "((\"FORDATE\" is not null) or (\"FORDATE\" is null and \"CHID\" > ?))"
            << QVariantList{5} << "((\"FORDATE\" is null and (\"CHID\" < ? or \"CHID\" is null)))"
            << QVariantList{5};
    }
    void keyset()
    {
        QFETCH(SqlRow, row);
        const TableShape s = charges();
        const TableSql sql(s);
        const SqlCondition a = sql.after(row);
        // QTEST compares the value with the data column of the given name.
        QTEST(a.where, "after");
        QTEST(a.binds, "afterBinds");
        const SqlCondition b = sql.before(row);
        QTEST(b.where, "before");
        QTEST(b.binds, "beforeBinds");
    }

    // The set flags pick the columns written, and values pass through bindable, so DESCRIPTION
    // gets its cast placeholder. Every insert returns all columns.
    void writes()
    {
        const TableShape s = charges();
        const TableSql sql(s);
        const QString all = "\"CHID\", \"TID\", \"FORDATE\", \"AMOUNT\", \"RATE\", "
                            "\"DESCRIPTION\", \"NOTES\", \"ODD\"\"NAME\"";
        SqlRow row = chargeRow(5, QDate(2020, 6, 1));
        row[3] = "12.345";
        row[5] = "Rent";
        QVector<bool> set(s.columnCount(), false);

        // Nothing set: the database's defaults and its trigger's key.
        SqlStatement st = sql.insert(row, set);
        QCOMPARE(st.sql, "insert into CHARGES default values returning " + all);
        QVERIFY(st.binds.isEmpty());
        // An update with nothing set has no statement at all, given as empty text.
        QVERIFY(sql.update(row, set, row).sql.isEmpty());

        // Sets CHID, AMOUNT and DESCRIPTION.
        set[0] = set[3] = set[5] = true;
        st = sql.insert(row, set);
        QCOMPARE(st.sql, "insert into CHARGES (\"CHID\", \"AMOUNT\", \"DESCRIPTION\") values (?, "
                         "?, cast(? as varchar(31))) returning " +
                             all);
        // 12.345 rounds half away from zero at scale 2, which gives 12.35.
        QCOMPARE(st.binds, (QVariantList{5, "12.35", "Rent"}));

        // An update finds the row by the key it had, even when the key is being changed.
        SqlRow original = row;
        // The key changes to 6, while the where clause still binds the original 5, last.
        row[0] = 6;
        st = sql.update(row, set, original);
        QCOMPARE(st.sql, "update CHARGES set \"CHID\" = ?, \"AMOUNT\" = ?, \"DESCRIPTION\" = "
                         "cast(? as varchar(31)) where \"CHID\" = ?");
        QCOMPARE(st.binds, (QVariantList{6, "12.35", "Rent", 5}));

        // remove finds the row by the original key alone.
        st = sql.remove(original);
        QCOMPARE(st.sql, "delete from CHARGES where \"CHID\" = ?");
        QCOMPARE(st.binds, QVariantList{5});
    }

    // Without a key a row is found by every value it had, blobs left out, one row only.
    void keylessWrites()
    {
        // update sets VAL to 3 and finds the row by NAME and the original null VAL, which is
        // written as is null with no bind.
        const TableShape s = keyless();
        const TableSql sql(s);
        const SqlRow original{"Fees", QVariant(IntType), QByteArray("x")};
        SqlRow row = original;
        row[1] = 3;
        const SqlStatement up = sql.update(row, {false, true, false}, original);
        QCOMPARE(up.sql, "update SETUP set \"VAL\" = ? where \"NAME\" = ? and \"VAL\" is null "
                         "rows 1");
        QCOMPARE(up.binds, (QVariantList{3, "Fees"}));
        // remove is given the changed row, so VAL is matched as 3.
        const SqlStatement del = sql.remove(row);
        QCOMPARE(del.sql, "delete from SETUP where \"NAME\" = ? and \"VAL\" = ? rows 1");
        QCOMPARE(del.binds, (QVariantList{"Fees", 3}));
        // A table holding only blobs leaves no column to match, so the where clause becomes 1 = 1,
        // followed by rows 1.
        const TableShape blobs("PICS", {{"PIC", BlobType, 0, 0}}, QString());
        QCOMPARE(TableSql(blobs).remove({QByteArray("x")}).sql,
                 "delete from PICS where 1 = 1 rows 1");
    }
};

// Runs the slots without a GUI application; the included moc file supplies the Q_OBJECT
// meta-object.
QTEST_GUILESS_MAIN(TestTableSql)
#include "tst_tablesql.moc"
