/*
 * Builds and owns every Dataset the screens share, and in the constructor wires up master links,
 * paging, search filters, per-table SQL conditions, lookup and computed display columns, and
 * change hooks. open() then opens the tables in creation order and checks each against the column
 * list parsed once from the compiled schema script, so a missing column stops start-up with the
 * table's name. refreshAll reloads the tables in that same order. The destructor deletes every
 * table in m_all, so each Dataset made here must go through make.
 */
#include "shell/SharedTables.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/SearchFilter.h"

#include "data/NewDatabase.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

// The schema script is compiled into the core library; reading it here must not depend on a
// database having been created in this run.
static void initSchemaResources()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, which is why this call sits in a free
    // static function.
    Q_INIT_RESOURCE(schema);
}

namespace {

// Every table's columns as the current schema defines them, by table name in upper case.
const QHash<QString, QStringList>& schemaColumns()
{
    // Built once, on the first call, by a thread-safe static initializer. If the resource cannot
    // be opened the map stays empty, and open() then checks no columns.
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> out;
        initSchemaResources();
        QFile file(QStringLiteral(":/schema/tables.sql"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        // Matches a whole CREATE TABLE statement, across lines: capture 1 is the table name,
        // capture 2 is everything between the first "(" and the last ")".
        static const QRegularExpression head(
            QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)$"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        for (const QString& statement :
             NewDatabase::splitScript(QString::fromUtf8(file.readAll()))) {
            const auto m = head.match(statement.trimmed());
            // Statements other than CREATE TABLE are skipped.
            if (!m.hasMatch())
                continue;
            QStringList names;
            // Each column is taken to start its own line, and the first word of that line is its
            // name: "  AMT NUMERIC(10,2)," gives "AMT".
            for (const QString& line : m.captured(2).split(QLatin1Char('\n'))) {
                QString name = line.trimmed().section(QLatin1Char(' '), 0, 0);
                // Blank lines and lines that begin a "--" comment give no column.
                if (name.isEmpty() || name.startsWith(QLatin1String("--")))
                    continue;
                // A quoted name keeps its case and loses the quotes, so "\"myCol\"" gives "myCol".
                // An unquoted name is folded to upper case, as SQL folds unquoted identifiers.
                if (name.startsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2);
                else
                    name = name.toUpper();
                names << name;
            }
            // Keyed in upper case so that open() can look a table up by tableName().toUpper().
            out.insert(m.captured(1).toUpper(), names);
        }
        return out;
    }();
    return columns;
}

QString fullName(const QVariant& first, const QVariant& last)
{
    // There is always one space between the names, so empty first and last names give " ". The
    // Apartments column tests for that case before calling.
    return first.toString() + QLatin1Char(' ') + last.toString();
}

} // namespace

SharedTables::SharedTables(Database& db, AppState& state)
{
    // Every table is made through make, which records it in m_all. That list fixes the order of
    // open() and refreshAll() and is what the destructor deletes.
    auto make = [&](const char* table, const char* key, const char* order = "") {
        auto* d = new Dataset(db, QLatin1String(table), QLatin1String(key), QLatin1String(order));
        m_all << d;
        return d;
    };
    // The opening order of the start-up.
    Users = make("USERS", "WID");
    Buildings = make("BUILDINGS", "BUILDID");
    Tenants = make("TENANTS", "TID");
    Apartments = make("APARTMENTS", "APID");
    Agreements = make("AGREEMENTS", "RID");
    Vendors = make("VENDORS", "VID");
    Equipments = make("EQUIPMENTS", "EQUIPID");
    Reminders = make("REMINDERS", "REMID");
    Categories = make("CATEGORIES", "CATID");
    Cashbook = make("CASHBOOK", "ACCID", "TDATE, DESCRIPTION");
    Frequency = make("FREQUENCY", "FREQID");
    Leases = make("LEASES", "LEASEID");
    Ccards = make("CCARDS", "CCARDID");
    Payments = make("PAYMENTS", "PAYID");
    Schedules = make("SCHEDULES", "SCHID");
    Recurs = make("RECUR", "RECID");
    Charges = make("CHARGES", "CHID");
    Trans = make("TRANS", "TRANSID");
    // SETUP has no key column and is ordered by SETUPORDER; MISC below has no key either.
    Setup = make("SETUP", "", "SETUPORDER");
    WaitList = make("WAITLIST", "WID");
    Maint = make("MAINTENANCE", "MAINID");
    // A second Dataset on APARTMENTS. Unlike Apartments, which follows Buildings, it has no master
    // link, and the cashbook looks up its unit columns through it.
    mApart = make("APARTMENTS", "APID");
    Misc = make("MISC", "");
    Owners = make("OWNERS", "OID");
    Fees = make("FEES", "FID");
    Disb = make("DISBURSEMENTS", "DISID");
    Todo = make("TODO", "TODOID");

    // Tables that grow with time are never held whole.
    for (Dataset* d : {Charges, Trans, Payments, Cashbook, Recurs, Maint})
        d->setPaged(true);

    // Links.
    Buildings->setMasterLink(Owners, QStringLiteral("OID"), QStringLiteral("OID"));
    // The second argument is this table's column and the third is the master's, so Apartments.BID
    // follows the current Buildings.BUILDID.
    Apartments->setMasterLink(Buildings, QStringLiteral("BID"), QStringLiteral("BUILDID"));
    Recurs->setMasterLink(Apartments, QStringLiteral("APID"), QStringLiteral("APID"));
    Payments->setMasterLink(Trans, QStringLiteral("TRANSID"), QStringLiteral("TRANSID"));
    // Schedules follows Apartments through AGREEID, not APID.
    Schedules->setMasterLink(Apartments, QStringLiteral("AGREEID"), QStringLiteral("AGREEID"));
    Maint->setMasterLink(Apartments, QStringLiteral("APID"), QStringLiteral("APID"));

    // The search filter, for the objects that search.
    for (Dataset* d : {Owners, Buildings, Tenants, Vendors, Equipments, Reminders, Categories,
                       Cashbook, Frequency, Maint})
        SearchFilter::install(*d, [&state] {
            // The terms are read at every call of the filter, not at install, so a new search
            // field or text is used without installing the filter again.
            return SearchFilter::Terms{state.SearchField, state.SearchText};
        });

    // Charges: the open charges of the current unit's tenant, as the payment screen lists them
    // (a credit, AMT below 0, is open too).
    Charges->setFilter({}, [this](const Dataset&) -> Dataset::Condition {
        // No current unit, or a unit with no tenant, selects nothing, because "1 = 0" is a
        // condition no row meets.
        if (Apartments->isEmpty() || Apartments->value(QStringLiteral("TID")).isNull())
            return {QStringLiteral("1 = 0"), {}};
        // Charges gets only an SQL condition and no in-memory test, and the tenant number is bound
        // as a parameter, never put into the text.
        return {QStringLiteral("AMT <> 0 and TID = ?"), {Apartments->asInt(QStringLiteral("TID"))}};
    });
    // Transactions: mode 1 the current unit and its tenant, mode 2 the tenant in SearchText.
    Trans->setFilter({}, [this, &state](const Dataset&) -> Dataset::Condition {
        // Any mode other than 2, including 0, falls through to the current-unit case below.
        if (state.TransFilterMode == 2) {
            // The tenant number as text must be the text searched for, exactly.
            bool ok = false;
            const int tid = state.SearchText.toInt(&ok);
            // The value must print back as the same text: "42" passes, while "042" or "+42" parse
            // to 42 but are refused because they print back as "42".
            if (!ok || QString::number(tid) != state.SearchText)
                return {QStringLiteral("1 = 0"), {}};
            return {QStringLiteral("TID = ?"), {tid}};
        }
        if (Apartments->isEmpty() || Apartments->value(QStringLiteral("APID")).isNull() ||
            Apartments->value(QStringLiteral("TID")).isNull())
            return {QStringLiteral("1 = 0"), {}};
        // Both the unit and its tenant must match, so rows of this unit booked to another tenant
        // are left out.
        return {
            QStringLiteral("APID = ? and TID = ?"),
            {Apartments->asInt(QStringLiteral("APID")), Apartments->asInt(QStringLiteral("TID"))}};
    });

    // Display columns.
    Buildings->addLookup(QStringLiteral("OwnerCode"), Owners, QStringLiteral("OID"),
                         QStringLiteral("OID"), QStringLiteral("CODE"));
    // Tenants.CCTYPE holds the card's NAME rather than its key, so the lookup matches on NAME.
    Tenants->addLookup(QStringLiteral("mycard"), Ccards, QStringLiteral("CCTYPE"),
                       QStringLiteral("NAME"), QStringLiteral("NAME"));
    // Both unit tables get the first and last name columns that their myTenant columns read.
    for (Dataset* a : {Apartments, mApart}) {
        a->addLookup(QStringLiteral("Tenant"), Tenants, QStringLiteral("TID"),
                     QStringLiteral("TID"), QStringLiteral("FIRSTNAME"));
        a->addLookup(QStringLiteral("Lastname"), Tenants, QStringLiteral("TID"),
                     QStringLiteral("TID"), QStringLiteral("LASTNAME"));
    }
    Apartments->addLookup(QStringLiteral("Company"), Tenants, QStringLiteral("TID"),
                          QStringLiteral("TID"), QStringLiteral("COMPANY"));
    Apartments->addLookup(QStringLiteral("Buildings"), Buildings, QStringLiteral("BID"),
                          QStringLiteral("BUILDID"), QStringLiteral("DESCRIPTION"));
    // Reads the lookup columns of the same row; when the tenant has neither a first nor a last
    // name, the company is shown instead.
    Apartments->addComputed(QStringLiteral("myTenant"), [](const Dataset& d, int row) {
        const QVariant first = d.rawValue(row, QStringLiteral("Tenant"));
        const QVariant last = d.rawValue(row, QStringLiteral("Lastname"));
        if (first.toString().isEmpty() && last.toString().isEmpty())
            return d.rawValue(row, QStringLiteral("Company"));
        return QVariant(fullName(first, last));
    });
    mApart->addLookup(QStringLiteral("Building"), Buildings, QStringLiteral("BID"),
                      QStringLiteral("BUILDID"), QStringLiteral("DESCRIPTION"));
    // This version always joins first and last name, with no company fallback.
    mApart->addComputed(QStringLiteral("myTenant"), [](const Dataset& d, int row) {
        return QVariant(fullName(d.rawValue(row, QStringLiteral("Tenant")),
                                 d.rawValue(row, QStringLiteral("Lastname"))));
    });

    Agreements->addLookup(QStringLiteral("Suite"), Apartments, QStringLiteral("APID"),
                          QStringLiteral("APID"), QStringLiteral("SUITE"));
    Agreements->addLookup(QStringLiteral("Company"), Tenants, QStringLiteral("TID"),
                          QStringLiteral("TID"), QStringLiteral("COMPANY"));
    Agreements->addLookup(QStringLiteral("firstname"), Tenants, QStringLiteral("TID"),
                          QStringLiteral("TID"), QStringLiteral("FIRSTNAME"));
    Agreements->addLookup(QStringLiteral("lastname"), Tenants, QStringLiteral("TID"),
                          QStringLiteral("TID"), QStringLiteral("LASTNAME"));
    Agreements->addLookup(QStringLiteral("RecurString"), Frequency, QStringLiteral("RECURS"),
                          QStringLiteral("FREQID"), QStringLiteral("NAME"));
    Agreements->addLookup(QStringLiteral("Myterms"), Leases, QStringLiteral("LEASETERM"),
                          QStringLiteral("NAME"), QStringLiteral("NAME"));

    Recurs->addLookup(QStringLiteral("FreqString"), Frequency, QStringLiteral("FREQ"),
                      QStringLiteral("FREQID"), QStringLiteral("NAME"));
    Recurs->addComputed(QStringLiteral("thecompleted"), [](const Dataset& d, int row) {
        return QVariant(d.rawValue(row, QStringLiteral("COMPLETED")).toInt() != 0
                            ? QStringLiteral("Yes")
                            : QStringLiteral("No"));
    });

    Trans->addLookup(QStringLiteral("Suite"), Apartments, QStringLiteral("APID"),
                     QStringLiteral("APID"), QStringLiteral("SUITE"));
    // Reads the computed myTenant of Apartments, so the unit's display name shows here with its
    // company fallback.
    Trans->addLookup(QStringLiteral("Tenant"), Apartments, QStringLiteral("APID"),
                     QStringLiteral("APID"), QStringLiteral("myTenant"));
    Trans->addLookup(QStringLiteral("Address"), Tenants, QStringLiteral("TID"),
                     QStringLiteral("TID"), QStringLiteral("ADDRESS"));
    Trans->addLookup(QStringLiteral("City"), Tenants, QStringLiteral("TID"), QStringLiteral("TID"),
                     QStringLiteral("CITY"));
    Trans->addLookup(QStringLiteral("Phone"), Tenants, QStringLiteral("TID"), QStringLiteral("TID"),
                     QStringLiteral("TEL"));

    // Shows the date in the locale's short form; PAID equal to 1 adds the paid marker, and any
    // other value adds nothing.
    Schedules->addComputed(QStringLiteral("Display"), [](const Dataset& d, int row) {
        QString text = QLocale().toString(d.rawValue(row, QStringLiteral("TDATE")).toDate(),
                                          QLocale::ShortFormat);
        if (d.rawValue(row, QStringLiteral("PAID")).toInt() == 1)
            text += QStringLiteral("*******PAID");
        return QVariant(text);
    });

    Cashbook->addLookup(QStringLiteral("Category"), Categories, QStringLiteral("CATID"),
                        QStringLiteral("CATID"), QStringLiteral("NAME"));
    Cashbook->addLookup(QStringLiteral("Vendor"), Vendors, QStringLiteral("VID"),
                        QStringLiteral("VID"), QStringLiteral("NAME"));
    Cashbook->addLookup(QStringLiteral("Suite"), mApart, QStringLiteral("APID"),
                        QStringLiteral("APID"), QStringLiteral("SUITE"));
    // Goes through mApart, so the entry's unit gives first and last name only, with no company
    // fallback.
    Cashbook->addLookup(QStringLiteral("myTenant"), mApart, QStringLiteral("APID"),
                        QStringLiteral("APID"), QStringLiteral("myTenant"));
    // The column named Address shows the description of the unit's building.
    Cashbook->addLookup(QStringLiteral("Address"), mApart, QStringLiteral("APID"),
                        QStringLiteral("APID"), QStringLiteral("Building"));

    Categories->addComputed(QStringLiteral("thetype"), [](const Dataset& d, int row) {
        return QVariant(d.rawValue(row, QStringLiteral("TYPE")).toInt() != 0
                            ? QStringLiteral("Income")
                            : QStringLiteral("Expense"));
    });
    Maint->addLookup(QStringLiteral("VendorName"), Vendors, QStringLiteral("VENDOR"),
                     QStringLiteral("VID"), QStringLiteral("NAME"));
    Todo->addComputed(QStringLiteral("thePriority"), [](const Dataset& d, int row) {
        static const QStringList names = {QStringLiteral("Low"), QStringLiteral("Normal"),
                                          QStringLiteral("High")};
        const int p = d.rawValue(row, QStringLiteral("TPRIORITY")).toInt();
        // TPRIORITY 0, 1 and 2 give Low, Normal and High; any other number, such as 5 or -1, shows
        // as its digits.
        return QVariant(p >= 0 && p < names.size() ? names.at(p) : QString::number(p));
    });
    Disb->addLookup(QStringLiteral("Owner"), Owners, QStringLiteral("OID"), QStringLiteral("OID"),
                    QStringLiteral("CODE"));
    Fees->addLookup(QStringLiteral("Owner"), Owners, QStringLiteral("OID"), QStringLiteral("OID"),
                    QStringLiteral("CODE"));

    // After-post hooks.
    QObject::connect(Cashbook, &Dataset::afterPost, &state, &AppState::cashbookChanged);
    // Both posting and deleting notify, so any change to the cashbook reaches AppState, while
    // Buildings only sets a flag.
    QObject::connect(Cashbook, &Dataset::afterDelete, &state, &AppState::cashbookChanged);
    QObject::connect(Buildings, &Dataset::afterPost, &state,
                     [&state] { state.BuildingsChanged = true; });
    QObject::connect(Buildings, &Dataset::afterDelete, &state,
                     [&state] { state.BuildingsChanged = true; });
}

SharedTables::~SharedTables()
{
    // Deletes each Dataset made in the constructor, all of which SharedTables owns.
    qDeleteAll(m_all);
}

void SharedTables::open()
{
    for (Dataset* d : m_all) {
        try {
            d->open();
        } catch (const DbError& e) {
            // Rethrown with the table's name next to the message, so the caller can tell which
            // table failed to open.
            throw DbError(e.message(), d->tableName());
        }
        // A file that lacks a column the program reads fails here, not later in a screen.
        const QStringList have = d->fieldNames();
        // A table that is not in the schema script gives an empty list and is not checked. Names
        // are compared without regard to case.
        for (const QString& column : schemaColumns().value(d->tableName().toUpper())) {
            if (!have.contains(column, Qt::CaseInsensitive))
                throw DbError(
                    QStringLiteral("The table %1 has no column %2.").arg(d->tableName(), column),
                    d->tableName());
        }
    }
}

void SharedTables::refreshAll()
{
    for (Dataset* d : m_all)
        d->refresh();
}
