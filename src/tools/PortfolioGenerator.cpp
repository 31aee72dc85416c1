/*
 * Fills a database with a generated property portfolio whose rows depend only on the seed, the
 * size, Clock's today and the generators' starting values. generatePortfolio draws every key
 * through KeyBlock and writes owners, buildings, units, tenants, the wait list and vendors in one
 * transaction. With HistoryIndexesAside, DailySums and WordIndex set aside, it then creates each
 * unit's agreement through RentalAgreements::create and pays the posted charges with the PayRent
 * block, 250 units a transaction. Expenses, equipment and maintenance follow in one more
 * transaction. After that, the set-aside indexes, the day sums, the word index and the index
 * statistics are rebuilt in that order.
 */
#include "tools/PortfolioGenerator.h"

#include "data/Clock.h"
#include "data/DailySums.h"
#include "data/Database.h"
#include "data/IndexStatistics.h"
#include "data/Money.h"
#include "data/WordIndex.h"
#include "ledger/RentalAgreements.h"
#include "records/Agreements.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

// Fields go in declaration order: owners, buildings, units, tenants, years, vendors, equipment,
// maintenance, expenses. So "tiny" gives 2 owners, 3 buildings, 8 units and 10 tenants over 1
// year. Any other name, including the same word in other letter case, leaves every field 0 and
// isValid() false.
PortfolioSize PortfolioSize::named(const QString& name)
{
    PortfolioSize s;
    if (name == QLatin1String("huge"))
        s = {400, 4000, 50000, 60000, 10, 3000, 100000, 100000, 200000};
    else if (name == QLatin1String("large"))
        s = {40, 400, 5000, 6000, 10, 300, 10000, 10000, 20000};
    else if (name == QLatin1String("small"))
        s = {4, 40, 500, 600, 10, 30, 1000, 1000, 2000};
    else if (name == QLatin1String("tiny"))
        s = {2, 3, 8, 10, 1, 3, 5, 5, 6};
    return s;
}

namespace {

const char* const FirstNames[] = {"James",   "Mary",    "John",    "Patricia",  "Robert",  "Linda",
                                  "Michael", "Barbara", "William", "Elizabeth", "David",   "Susan",
                                  "Richard", "Jessica", "Joseph",  "Sarah",     "Thomas",  "Karen",
                                  "Charles", "Nancy",   "Daniel",  "Lisa",      "Matthew", "Betty"};
// O'Brien carries an apostrophe: tenant email addresses strip it, while names keep it and always
// travel as bound values.
const char* const LastNames[] = {
    "Smith",     "Johnson",  "Williams",  "Brown",   "Jones",    "Garcia",   "Miller",   "Davis",
    "Rodriguez", "Martinez", "Hernandez", "Lopez",   "Gonzalez", "Wilson",   "Anderson", "Thomas",
    "Taylor",    "Moore",    "Jackson",   "Martin",  "Lee",      "Perez",    "Thompson", "White",
    "Harris",    "Sanchez",  "Clark",     "Ramirez", "Lewis",    "Robinson", "O'Brien",  "Walker"};
const char* const Streets[] = {"Elm",  "Oak",    "Maple", "Cedar", "Pine",   "Birch", "Willow",
                               "Ash",  "Spruce", "Park",  "Lake",  "Hill",   "River", "Church",
                               "Mill", "High",   "King",  "Queen", "Market", "Bridge"};
const char* const Cities[] = {"Springfield", "Riverton", "Lakeside", "Fairview", "Georgetown",
                              "Salem",       "Madison",  "Franklin", "Clinton",  "Arlington"};
const char* const VendorTypes[] = {"Plumbing",   "Electrical",  "Painting", "Roofing",
                                   "Cleaning",   "Landscaping", "Heating",  "Locksmith",
                                   "Appliances", "Pest Control"};

// Pays a unit's first COUNT rent charges (keys from FIRST_CH on, as its posting drew them) as
// collecting rent does: one receipt, one cashbook income row and one payment line each, keys
// counted up from the three given, then brings what they owe to 0. CODES holds two letters a
// charge: the day paid ('a' three days before the due date, up to 'o') and 'k' for a check, 'c'
// for cash. Returns the number of charges paid. One statement a unit instead of four a charge.
const char* const PayRent = R"(execute block (
    first_ch integer = ?, n integer = ?, apid integer = ?, tid integer = ?,
    suite varchar(20) = ?, codes varchar(8000) character set ascii = ?,
    trans0 integer = ?, acc0 integer = ?, pay0 integer = ?, today date = ?, cat integer = ?)
returns (written integer)
as
declare chid integer;
declare ctype varchar(40);
declare fordate date;
declare amt numeric(15, 2);
declare paydate date;
declare bycheck smallint;
begin
  written = 0;
  for select chid, type, fordate, amt from charges
      where chid between :first_ch and :first_ch + :n - 1 and apid = :apid order by chid
      into :chid, :ctype, :fordate, :amt do
  begin
    paydate = fordate + ascii_val(substring(codes from 2 * written + 1 for 1)) - 100;
    if (paydate > today) then paydate = today;
    bycheck = iif(substring(codes from 2 * written + 2 for 1) = 'k', 1, 0);
    insert into trans (transid, tid, apid, tdate, cash, mycheck, checkn, ccard, paytotal,
                       duetotal, applied)
      values (:trans0 + :written, :tid, :apid, :paydate, iif(:bycheck = 1, 0, :amt),
              iif(:bycheck = 1, :amt, 0), iif(:bycheck = 1, 1000 + :written, null), 0, :amt,
              :amt, :amt);
    insert into cashbook (accid, tdate, description, catid, income, expense, apid)
      values (:acc0 + :written, :paydate,
              :ctype || ' ' || :suite || ' ' ||
              decode(extract(month from :fordate), 1, 'Jan', 2, 'Feb', 3, 'Mar', 4, 'Apr',
                     5, 'May', 6, 'Jun', 7, 'Jul', 8, 'Aug', 9, 'Sep', 10, 'Oct', 11, 'Nov',
                     'Dec') || ' ' || extract(year from :fordate),
              :cat, :amt, 0, :apid);
    insert into payments (payid, transid, chid, accid, type, fordate, datepaid, amount)
      values (:pay0 + :written, :trans0 + :written, :chid, :acc0 + :written, :ctype, :fordate,
              :paydate, :amt);
    written = written + 1;
  end
  update charges set amt = 0 where chid between :first_ch and :first_ch + :n - 1 and apid = :apid;
  suspend;
end)";
// Matches the codes parameter's varchar(8000). At two letters a charge, one PayRent call can pay
// at most 4000 charges, and a longer code string is refused before any key is drawn for it.
const int PayCodesMax = 8000;

// Each draw is uniform over a fixed array, and N comes from the array's type, so lists need no
// separate count. The strings are read as Latin-1.
template <size_t N> QString pick(QRandomGenerator& r, const char* const (&list)[N])
{
    return QString::fromLatin1(list[r.bounded(int(N))]);
}

// Keys drawn from a table's generator a block at a time, so the generator is advanced just
// as drawing them one by one would, in far fewer statements.
class KeyBlock
{
public:
    KeyBlock(Database& db, const char* generator) : m_db(db), m_generator(QLatin1String(generator))
    {
    }
    // Hands out keys from the current block. When the block is used up, one gen_id call advances
    // the generator by 1000 and returns the block's last key. Because m_next (1) starts above
    // m_last (0), the first call always fetches. Example: a generator at 0 returns 1000, giving
    // keys 1 to 1000. Keys left in the last block when generation ends stay drawn and unused.
    int take()
    {
        if (m_next > m_last) {
            const int block = 1000;
            m_last = m_db.scalar(QStringLiteral("select gen_id(%1,%2) from rdb$database")
                                     .arg(m_generator)
                                     .arg(block))
                         .toInt();
            m_next = m_last - block + 1;
        }
        return m_next++;
    }
    // The first of N keys in a row, as N calls of take() would give them.
    int takeRun(int n)
    {
        // Keys inside one block are consecutive by construction. A run that crosses into a new
        // block is consecutive only if nothing else advanced the generator in between, and that is
        // what the comparison detects.
        const int firstKey = take();
        for (int i = 1; i < n; ++i)
            if (take() != firstKey + i)
                throw DbError(QStringLiteral("The key generator %1 was moved by another "
                                             "connection.")
                                  .arg(m_generator));
        return firstKey;
    }

private:
    Database& m_db;
    QString m_generator;
    int m_next = 1;
    int m_last = 0;
};

// A valid date passes as it is. An invalid one becomes a null typed as QDate, so the bound
// parameter keeps a date type.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// The history tables' secondary indexes are set aside while their rows go in and built once
// at the end: one sort per index instead of an entry placed at a time, and the statistics
// measured on the whole table. The primary keys (constraints) stay.
class HistoryIndexesAside
{
public:
    // Only active, user-defined indexes on the four history tables are chosen, and only those that
    // back no constraint, so key indexes keep working during the load. The sorted names give
    // deactivation and rebuilding the same order.
    explicit HistoryIndexesAside(Database& db) : m_db(db)
    {
        QSqlQuery q = db.select(QStringLiteral(
            "select trim(i.rdb$index_name) from rdb$indices i "
            "where i.rdb$relation_name in ('CHARGES', 'PAYMENTS', 'TRANS', 'CASHBOOK') "
            "and coalesce(i.rdb$index_inactive, 0) = 0 and coalesce(i.rdb$system_flag, 0) = 0 "
            "and not exists (select 1 from rdb$relation_constraints c "
            "where c.rdb$index_name = i.rdb$index_name) order by 1"));
        while (nextRow(q))
            m_names << q.value(0).toString();
        // The cursor over the system tables is closed before the alter statements are issued on
        // the same connection.
        q.finish();
        for (const QString& name : std::as_const(m_names))
            db.exec(QStringLiteral("alter index %1 inactive").arg(name));
    }
    // A generation stopped or failed leaves them inactive: its file is discarded anyway.
    void restore(const std::function<void(const QString&)>& say = {})
    {
        // Each name leaves the list before its index is activated, so a second call only handles
        // the rest. A name whose activation throws is already removed. There is no destructor, so
        // indexes become active again only through this call.
        while (!m_names.isEmpty()) {
            const QString name = m_names.takeFirst();
            if (say)
                say(QStringLiteral("index %1").arg(name));
            m_db.exec(QStringLiteral("alter index %1 active").arg(name));
        }
    }

private:
    Database& m_db;
    QStringList m_names;
};

} // namespace

PortfolioCounts generatePortfolio(Database& db, const PortfolioSize& size, quint32 seed,
                                  const std::function<void(const QString&)>& progress,
                                  const std::function<bool()>& stop)
{
    // rnd is the only random source and is drawn in a fixed order, so the same seed, size and
    // today give the same rows in a fresh database.
    QRandomGenerator rnd(seed);
    PortfolioCounts counts;
    const QDate today = Clock::today();
    auto say = [&](const QString& s) {
        if (progress)
            progress(s);
    };
    // stopped latches: once stop() has answered true, later checks return true without calling it
    // again.
    auto stopping = [&] {
        if (stop && stop())
            counts.stopped = true;
        return counts.stopped;
    };
    // A stop before anything is written returns all-zero counts with stopped set.
    if (stopping())
        return counts;

    // One KeyBlock per table generator, each advanced on this connection only through its own
    // KeyBlock; takeRun's check depends on that.
    KeyBlock ownerKeys(db, "GEN_OWNERS_ID"), buildingKeys(db, "GEN_BUILDINGS_ID"),
        unitKeys(db, "GEN_APARTMENTS_ID"), tenantKeys(db, "GEN_TENANTS_ID"),
        transKeys(db, "GEN_TRANS_ID"), paymentKeys(db, "GEN_PAYMENTS_ID"),
        cashKeys(db, "GEN_CASHBOOK_ID"), vendorKeys(db, "GEN_VENDORS_ID"),
        equipmentKeys(db, "GEN_EQUIPMENTS_ID"), maintenanceKeys(db, "GEN_MAINTENANCE_ID"),
        waitKeys(db, "GEN_WAITLIST_ID");

    // Rent income rows written by PayRent carry this category, while expense rows draw from every
    // category of type 0.
    const int rentCategory =
        db.scalar(QStringLiteral("select catid from categories where name='Rent'")).toInt();
    QList<int> expenseCategories;
    {
        QSqlQuery q = db.select(QStringLiteral("select catid from categories where type=0"));
        while (nextRow(q))
            expenseCategories << q.value(0).toInt();
    }

    // Owners, buildings, units, tenants and vendors.
    QList<int> unitIds;
    QList<QString> unitNames;
    QList<int> tenantIds;
    QList<int> vendorIds;
    {
        Transaction t(db);
        say(QStringLiteral("owners, buildings and units"));
        QSqlQuery owner = db.prepare(QStringLiteral(
            "insert into owners (oid, code, name, address, city, state, zip, tel, email, manfee) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery building = db.prepare(QStringLiteral(
            "insert into buildings (buildid, oid, description, address, city, provstate, "
            "postalcode, tel, manager, apartments, marketval, purchasedate) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Units start with tid and agreeid -1. tid is set when a tenant is placed in the batch
        // loop, and this file never sets agreeid.
        QSqlQuery unit = db.prepare(QStringLiteral(
            "insert into apartments (apid, bid, suite, tid, agreeid, rent, status, category, "
            "floor, bedrooms, bathrooms, squarefootage) values (?, ?, ?, -1, -1, ?, ?, ?, ?, ?, ?, "
            "?)"));
        QList<int> ownerIds;
        for (int i = 0; i < size.owners; ++i) {
            const int oid = ownerKeys.take();
            ownerIds << oid;
            const QString last = pick(rnd, LastNames);
            owner.addBindValue(oid);
            // Zero-padded to three digits: owner 1 gets OWN001.
            owner.addBindValue(QStringLiteral("OWN%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            owner.addBindValue(pick(rnd, FirstNames) + QLatin1Char(' ') + last);
            owner.addBindValue(
                QStringLiteral("%1 %2 St").arg(rnd.bounded(1, 999)).arg(pick(rnd, Streets)));
            owner.addBindValue(pick(rnd, Cities));
            owner.addBindValue(QStringLiteral("CA"));
            owner.addBindValue(QString::number(rnd.bounded(90000, 96000)));
            owner.addBindValue(QStringLiteral("555-%1").arg(rnd.bounded(1000, 9999)));
            owner.addBindValue(QStringLiteral("owner%1@example.com").arg(i + 1));
            owner.addBindValue(QStringLiteral("8.00"));
            db.execPrepared(owner);
        }
        int unitsLeft = size.units;
        for (int b = 0; b < size.buildings; ++b) {
            const int bid = buildingKeys.take();
            // Each building but the last gets units/buildings units, one more on odd indexes,
            // capped by what is left. The last building takes the remainder. Tiny: 8/3 = 2, so the
            // buildings get 2, 3 and the remaining 3.
            const int inThis =
                b == size.buildings - 1
                    ? unitsLeft
                    : std::min(unitsLeft, size.units / size.buildings + ((b % 2) ? 1 : 0));
            const QString street = pick(rnd, Streets);
            // Indexes divisible by 3 (0, 3, 6…) give Towers and the rest Court. The index + 1
            // appended to the description keeps names distinct when a street repeats.
            const QString name = QStringLiteral("%1 %2").arg(
                street, b % 3 ? QStringLiteral("Court") : QStringLiteral("Towers"));
            building.addBindValue(bid);
            // Owners are assigned round-robin; with 2 owners, buildings 0 and 2 share the first.
            building.addBindValue(ownerIds.at(b % ownerIds.size()));
            building.addBindValue(QStringLiteral("%1 %2").arg(name).arg(b + 1));
            building.addBindValue(QStringLiteral("%1 %2 Ave").arg(rnd.bounded(1, 999)).arg(street));
            building.addBindValue(pick(rnd, Cities));
            building.addBindValue(QStringLiteral("CA"));
            building.addBindValue(QString::number(rnd.bounded(90000, 96000)));
            building.addBindValue(QStringLiteral("555-%1").arg(rnd.bounded(1000, 9999)));
            building.addBindValue(pick(rnd, FirstNames) + QLatin1Char(' ') + pick(rnd, LastNames));
            building.addBindValue(inThis);
            building.addBindValue(
                Money::fromCents(qint64(rnd.bounded(500000, 5000000)) * 100).toSql());
            // The purchase lies 1 to 10 years before the rent history starts, so every building is
            // bought before its first charge.
            building.addBindValue(today.addYears(-size.years - 1 - rnd.bounded(10)));
            db.execPrepared(building);
            for (int u = 0; u < inThis; ++u) {
                const int apid = unitKeys.take();
                // Six suites a floor, lettered A to F: u = 7 gives floor 2, suite 2B.
                const int floor = u / 6 + 1;
                const QString suite = QStringLiteral("%1%2").arg(floor).arg(QChar(u'A' + u % 6));
                unit.addBindValue(apid);
                unit.addBindValue(bid);
                unit.addBindValue(suite);
                // Gets 80000 to 249000 in steps of 1000. The agreement in the batch loop draws its
                // own rent the same way, so the unit's rent and the agreement's rent need not
                // match.
                unit.addBindValue(Money::fromCents(qint64(rnd.bounded(80, 250)) * 1000).toSql());
                unit.addBindValue(QStringLiteral("Normal"));
                unit.addBindValue(QStringLiteral("Regular"));
                unit.addBindValue(floor);
                unit.addBindValue(rnd.bounded(1, 4));
                unit.addBindValue(rnd.bounded(1, 3));
                unit.addBindValue(QString::number(rnd.bounded(450, 1600)));
                db.execPrepared(unit);
                // unitIds and unitNames share indexes, and the batch loop pairs unit i with tenant
                // i, so it needs at least as many tenants as units.
                unitIds << apid;
                unitNames << suite;
            }
            unitsLeft -= inThis;
        }

        say(QStringLiteral("tenants and vendors"));
        QSqlQuery tenant = db.prepare(QStringLiteral(
            "insert into tenants (tid, id, firstname, lastname, company, address, city, state, "
            "postalcode, tel, dat1, active, incometype, acctype) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0)"));
        for (int i = 0; i < size.tenants; ++i) {
            const int tid = tenantKeys.take();
            tenantIds << tid;
            const QString first = pick(rnd, FirstNames);
            const QString last = pick(rnd, LastNames);
            tenant.addBindValue(tid);
            // The first tenant is T00001. Every 25th tenant, starting with the first, also gets a
            // company name.
            tenant.addBindValue(QStringLiteral("T%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            tenant.addBindValue(first);
            tenant.addBindValue(last);
            tenant.addBindValue(i % 25 == 0 ? last + QStringLiteral(" Holdings") : QString());
            tenant.addBindValue(
                QStringLiteral("%1 %2 St").arg(rnd.bounded(1, 999)).arg(pick(rnd, Streets)));
            tenant.addBindValue(pick(rnd, Cities));
            tenant.addBindValue(QStringLiteral("CA"));
            tenant.addBindValue(QString::number(rnd.bounded(90000, 96000)));
            tenant.addBindValue(QStringLiteral("555-%1").arg(rnd.bounded(1000, 9999)));
            // The tenant's index keeps addresses distinct when first and last names repeat.
            tenant.addBindValue(QStringLiteral("%1.%2%3@example.com")
                                    .arg(first.toLower(), last.toLower().remove(QLatin1Char('\'')))
                                    .arg(i));
            db.execPrepared(tenant);
        }
        // Tenants beyond the units wait for one, half of them on the wait list.
        QSqlQuery wait =
            db.prepare(QStringLiteral("insert into waitlist (wid, tid) values (?, ?)"));
        // Tenants from index size.units on are never placed; every second of them, starting with
        // the first, is put on the wait list. Tiny: tenants 8 and 9 are spare and only 8 is
        // listed.
        for (int i = size.units; i < size.tenants; i += 2) {
            wait.addBindValue(waitKeys.take());
            wait.addBindValue(tenantIds.at(i));
            db.execPrepared(wait);
        }
        QSqlQuery vendor = db.prepare(QStringLiteral(
            "insert into vendors (vid, name, contact, tel, address, city, state, type) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.vendors; ++i) {
            const int vid = vendorKeys.take();
            vendorIds << vid;
            const QString type = pick(rnd, VendorTypes);
            vendor.addBindValue(vid);
            vendor.addBindValue(
                QStringLiteral("%1 %2 %3").arg(pick(rnd, LastNames), type).arg(i + 1));
            vendor.addBindValue(pick(rnd, FirstNames));
            vendor.addBindValue(QStringLiteral("555-%1").arg(rnd.bounded(1000, 9999)));
            vendor.addBindValue(QStringLiteral("%1 Industrial Way").arg(rnd.bounded(1, 999)));
            vendor.addBindValue(pick(rnd, Cities));
            vendor.addBindValue(QStringLiteral("CA"));
            vendor.addBindValue(type);
            db.execPrepared(vendor);
        }
        t.commit();
    }

    // Constructed after the master rows are committed and before any history row is written; its
    // constructor deactivates the indexes at once.
    HistoryIndexesAside indexesAside(db);
    // The overview's day sums and the cashbook's word index are made once from the loaded
    // rows rather than kept row by row.
    DailySums::pause(db);
    WordIndex::suspend(db);

    // Every unit gets a tenant and an agreement whose rent started `years` ago; its posting
    // writes the rent history. All but the last months are paid.
    const QDate historyStart = today.addYears(-size.years);
    // 250 units a transaction. Stop is asked only between batches, so a stop leaves whole batches
    // committed.
    const int batch = 250;
    for (int first = 0; first < unitIds.size(); first += batch) {
        if (stopping())
            return counts;
        // first moves in steps of 250, so this message appears every tenth batch, starting with
        // unit 0.
        if (first % 2500 == 0)
            say(QStringLiteral("agreements and payments: unit %1 of %2")
                    .arg(first)
                    .arg(unitIds.size()));
        Transaction t(db);
        QSqlQuery place = db.prepare(QStringLiteral("update apartments set tid=? where apid=?"));
        // gen_id with step 0 reads the charges generator without advancing it, which gives the
        // last charge key drawn so far.
        QSqlQuery lastCharge =
            db.prepare(QStringLiteral("select gen_id(gen_charges_id, 0) from rdb$database"));
        QSqlQuery payRent = db.prepare(QLatin1String(PayRent));
        for (int i = first; i < std::min<int>(first + batch, unitIds.size()); ++i) {
            const int apid = unitIds.at(i);
            const int tid = tenantIds.at(i);
            place.addBindValue(tid);
            place.addBindValue(apid);
            db.execPrepared(place);

            NewAgreement a;
            a.apId = apid;
            a.rent = Money::fromCents(qint64(rnd.bounded(80, 250)) * 1000);
            a.damage = a.rent;
            a.lateFee = Money::fromCents(2500);
            a.perDay = Money::fromCents(500);
            a.recurs = 3;
            a.leaseStart = historyStart.addDays(rnd.bounded(28));
            a.firstPayment = a.leaseStart;
            a.firstDue = a.leaseStart;
            a.moveIn = a.leaseStart;
            a.moveOut = today.addYears(2);
            // Most leases run on past the next year; a few have just expired.
            a.leaseEnd = rnd.bounded(50) == 0 ? today.addDays(-rnd.bounded(1, 60))
                                              : today.addDays(rnd.bounded(400, 1100));
            a.leaseTerm = QStringLiteral("1 Year");
            db.execPrepared(lastCharge);
            // PayRent pays this unit's charges keyed from chargesBefore + 1 on, so the posting
            // must draw its keys right after this value. The written-count check below catches a
            // posting whose keys do not run on from here.
            const int chargesBefore = nextRow(lastCharge) ? lastCharge.value(0).toInt() : 0;
            lastCharge.finish();
            const CreatedAgreement made = RentalAgreements::create(db, a);
            ++counts.agreements;
            counts.charges += made.chargesPosted;

            // One in ten tenants owes the last one or two months.
            const int owing = rnd.bounded(10) == 0 ? 1 + rnd.bounded(2) : 0;
            const int paidCount = std::max(0, made.chargesPosted - owing);
            QByteArray codes;
            codes.reserve(2 * paidCount);
            // Two letters per paid charge in charge order, read by PayRent at positions 2 *
            // written + 1 and + 2.
            for (int c = 0; c < paidCount; ++c) {
                const int offset = rnd.bounded(-3, 12);
                // Two draws in three are by check.
                const bool byCheck = rnd.bounded(3) != 0;
                // offset + 3 runs 0 to 14, so the letter runs 'a' to 'o'. Example: offset 5 gives
                // 'i', ASCII 105, and PayRent adds 105 - 100 = 5 days to the due date, capped at
                // today.
                codes.append(char('a' + offset + 3));
                codes.append(byCheck ? 'k' : 'c');
            }
            if (codes.size() > PayCodesMax)
                throw DbError(QStringLiteral("%1 rent payments for one unit are more than the "
                                             "generator writes at once.")
                                  .arg(paidCount));
            // With nothing paid, no statement runs and no payment keys are taken.
            if (paidCount > 0) {
                payRent.bindValue(0, chargesBefore + 1);
                payRent.bindValue(1, paidCount);
                payRent.bindValue(2, apid);
                payRent.bindValue(3, tid);
                payRent.bindValue(4, unitNames.at(i));
                payRent.bindValue(5, QString::fromLatin1(codes));
                // Each run gives paidCount consecutive keys. PayRent adds its row counter to the
                // first key to key each charge's trans, cashbook and payment rows.
                payRent.bindValue(6, transKeys.takeRun(paidCount));
                payRent.bindValue(7, cashKeys.takeRun(paidCount));
                payRent.bindValue(8, paymentKeys.takeRun(paidCount));
                payRent.bindValue(9, today);
                payRent.bindValue(10, rentCategory);
                db.execPrepared(payRent);
                // The block returns one row with the number of charges it paid, and -1 means no
                // row came back. Any other count than paidCount means the key range did not match
                // this unit's posted charges, and the whole generation stops with DbError.
                const int written = nextRow(payRent) ? payRent.value(0).toInt() : -1;
                payRent.finish();
                if (written != paidCount)
                    throw DbError(QStringLiteral("Unit %1 got %2 rent payments instead of %3.")
                                      .arg(apid)
                                      .arg(written)
                                      .arg(paidCount));
            }
            counts.payments += paidCount;
            // Adds only charges that were posted, so a unit owing 2 with a single charge adds 1.
            counts.openCharges += std::min(owing, made.chargesPosted);
        }
        t.commit();
    }

    if (stopping())
        return counts;
    say(QStringLiteral("expenses, equipment and maintenance"));
    {
        Transaction t(db);
        QSqlQuery expense = db.prepare(QStringLiteral(
            "insert into cashbook (accid, tdate, description, catid, expense, vid, apid) "
            "values (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.expenses; ++i) {
            expense.addBindValue(cashKeys.take());
            // Dates are uniform from historyStart to today inclusive, daysTo + 1 possible values.
            expense.addBindValue(historyStart.addDays(rnd.bounded(historyStart.daysTo(today) + 1)));
            expense.addBindValue(QStringLiteral("Invoice %1").arg(10000 + i));
            // Category and vendor are null when none exist. The unit is always drawn, which needs
            // at least one unit.
            expense.addBindValue(
                expenseCategories.isEmpty()
                    ? QVariant()
                    : QVariant(expenseCategories.at(rnd.bounded(int(expenseCategories.size())))));
            expense.addBindValue(Money::fromCents(rnd.bounded(2000, 250000)).toSql());
            expense.addBindValue(vendorIds.isEmpty()
                                     ? QVariant()
                                     : QVariant(vendorIds.at(rnd.bounded(int(vendorIds.size())))));
            expense.addBindValue(unitIds.at(rnd.bounded(int(unitIds.size()))));
            db.execPrepared(expense);
        }
        QSqlQuery equipment = db.prepare(QStringLiteral(
            "insert into equipments (equipid, apid, description, brand, model, serial, "
            "purchasedate, purchaseprice, purchasedfrom) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const char* const items[] = {"Refrigerator", "Stove",        "Dishwasher",      "Washer",
                                     "Dryer",        "Water heater", "Air conditioner", "Furnace"};
        for (int i = 0; i < size.equipment; ++i) {
            equipment.addBindValue(equipmentKeys.take());
            equipment.addBindValue(unitIds.at(rnd.bounded(int(unitIds.size()))));
            equipment.addBindValue(pick(rnd, items));
            equipment.addBindValue(QStringLiteral("Brand%1").arg(rnd.bounded(20)));
            equipment.addBindValue(QStringLiteral("M-%1").arg(rnd.bounded(1000, 9999)));
            equipment.addBindValue(QStringLiteral("SN%1").arg(rnd.generate() % 100000000));
            // Up to 2999 days after the history start, which can fall after today.
            equipment.addBindValue(dateOrNull(historyStart.addDays(rnd.bounded(3000))));
            equipment.addBindValue(Money::fromCents(rnd.bounded(20000, 200000)).toSql());
            equipment.addBindValue(QStringLiteral("Appliance World"));
            db.execPrepared(equipment);
        }
        QSqlQuery work = db.prepare(QStringLiteral(
            "insert into maintenance (mainid, apid, ldate, type, status, priority, description, "
            "vendor, cost) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const char* const types[] = {"REPAIR",  "INCIDENT",      "REGULAR MAINTENANCE",
                                     "CHECKUP", "METER READING", "OTHER"};
        const char* const states[] = {"OPEN", "RESOLVED", "CLOSED", "POSTPONED"};
        const char* const priorities[] = {"HIGH", "NORMAL", "LOW"};
        for (int i = 0; i < size.maintenance; ++i) {
            work.addBindValue(maintenanceKeys.take());
            work.addBindValue(unitIds.at(rnd.bounded(int(unitIds.size()))));
            work.addBindValue(historyStart.addDays(rnd.bounded(historyStart.daysTo(today) + 1)));
            work.addBindValue(pick(rnd, types));
            work.addBindValue(pick(rnd, states));
            work.addBindValue(pick(rnd, priorities));
            work.addBindValue(QStringLiteral("Work order %1").arg(i + 1));
            // Every fourth work order, starting with the first, has no vendor, and so does every
            // order when there are no vendors.
            work.addBindValue(vendorIds.isEmpty() || i % 4 == 0
                                  ? QVariant(QMetaType::fromType<int>())
                                  : QVariant(vendorIds.at(rnd.bounded(int(vendorIds.size())))));
            work.addBindValue(Money::fromCents(rnd.bounded(5000, 150000)).toSql());
            db.execPrepared(work);
        }
        t.commit();
    }
    say(QStringLiteral("building the history indexes"));
    // Each index is reported to progress before it is rebuilt.
    indexesAside.restore(say);
    say(QStringLiteral("day sums and the cashbook's words"));
    // Run only after every cashbook row, expenses included, is written.
    DailySums::refill(db);
    WordIndex::rebuild(db);
    // Every other index was built on an empty table: measured now, on the tables' real sizes.
    say(QStringLiteral("index statistics"));
    IndexStatistics::measureGrown(db);
    // Reaching here leaves counts.stopped false.
    return counts;
}
