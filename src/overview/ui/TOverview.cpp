/*
 * Builds the overview window's four panels (arrears by age, occupancy, the last twelve months'
 * cash and the collection rate) and fills them from PortfolioFigures. The owner and building
 * combos pick the Scope, and each change reloads the figures through load, after which showFigures
 * redraws every chart and table. m_filling is raised while a combo is refilled, so the change
 * signals emitted then cause no reload. The chosen arrears band is kept in m_band and listed again
 * after every reload; Enter on a listed tenant calls the payment callback and then reloads.
 */
#include "overview/ui/TOverview.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace PortfolioFigures;

namespace {

// Charts in the colours and font of the rest of the window.
QChartView* chartView(QChart* chart, const QPalette& palette, const QString& name)
{
    // The chart takes the palette's base colour as background and its text colour for the legend,
    // so it follows whatever palette the window was built with.
    chart->setBackgroundBrush(palette.base());
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setLabelColor(palette.color(QPalette::Text));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(260, 180);
    return view;
}

void styleAxis(QAbstractAxis* axis, const QPalette& palette)
{
    QFont small = axis->labelsFont();
    // One point below the default font size but never under 6: a default of 9 gives 8, and a
    // default of 6.5 gives 6.
    small.setPointSizeF(std::max(6.0, QFont().pointSizeF() - 1));
    axis->setLabelsFont(small);
    axis->setLabelsBrush(palette.text());
    axis->setLinePenColor(palette.color(QPalette::Mid));
    axis->setGridLineColor(palette.color(QPalette::Midlight));
}

QTableWidget* table(const QString& name, const QStringList& headings)
{
    // The headings fix the column count; rows are added later with setRowCount.
    auto* t = new QTableWidget(0, int(headings.size()));
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->setVisible(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    // A dozen rows at most: the columns fit their texts.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row height is the font height plus 6 pixels; fitRows multiplies this default size, so
    // the two must stay in step.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    return t;
}

// A table as high as its ROWS, so that every figure shows without scrolling.
void fitRows(QTableWidget* t, int rows)
{
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header height, plus ROWS rows of the default height, plus the frame above and below.
    // With a 20-pixel header, 22-pixel rows and a 1-pixel frame, six rows give 20 + 132 + 2 = 154
    // pixels.
    t->setFixedHeight(t->horizontalHeader()->sizeHint().height() +
                      rows * t->verticalHeader()->defaultSectionSize() + 2 * t->frameWidth());
}

void setCell(QTableWidget* t, int row, int column, const QString& text, bool number = false)
{
    // Each call makes a fresh item and setItem takes ownership of it, so a refill simply sets
    // every cell again.
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, column, item);
}

QString monthText(const QDate& month)
{
    // In the default locale: the abbreviated month name and a four-digit year.
    return QLocale().toString(month, QStringLiteral("MMM yyyy"));
}

// A value axis from 0 (or below, for a negative value) to a little above the largest value.
void fitAxis(QValueAxis* axis, double low, double high)
{
    // The low end is 0 unless LOW is negative, in which case it gets 10 % headroom. HIGH gets 10 %
    // headroom, or 1 when nothing is positive, so the axis never has zero height. For example, low
    // -500 and high 2000 give -550 to 2200 before applyNiceNumbers rounds the ends outward.
    axis->setRange(std::min(0.0, low * 1.1), high > 0 ? high * 1.1 : 1.0);
    axis->applyNiceNumbers();
}

// Large amounts are drawn in thousands, so that the axis keeps its labels short.
double unitFor(double high, QValueAxis* axis)
{
    // From 100000 up, values are shown in thousands: a high of 250000 draws as 250, while 99999
    // stays in units. Callers must divide every appended value, and the range, by the returned
    // unit.
    const bool thousands = high >= 100000;
    axis->setTitleText(thousands ? QStringLiteral("Thousands") : QString());
    return thousands ? 1000.0 : 1.0;
}

QGroupBox* panel(const QString& title, const QString& name, QLayout* content)
{
    // setLayout moves the content layout and its widgets into the box.
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    box->setLayout(content);
    return box;
}

} // namespace

TOverview::TOverview(AppState& state, PaymentScreen paymentScreen, QWidget* parent)
    : QWidget(parent), m_state(state), m_paymentScreen(std::move(paymentScreen))
{
    setObjectName(QStringLiteral("TOverview"));
    setWindowTitle(QStringLiteral("Overview"));
    const QPalette pal = palette();

    m_owner = new QComboBox;
    m_owner->setObjectName(QStringLiteral("ownerCombo"));
    m_building = new QComboBox;
    m_building->setObjectName(QStringLiteral("buildingCombo"));
    m_asOf = new QLabel;
    m_asOf->setObjectName(QStringLiteral("asOfLabel"));
    auto* ownerLabel = new QLabel(QStringLiteral("&Owner:"));
    // Buddies let the & mnemonics (Alt+O, Alt+B) move the focus to the combos.
    ownerLabel->setBuddy(m_owner);
    auto* buildingLabel = new QLabel(QStringLiteral("&Building:"));
    buildingLabel->setBuddy(m_building);
    auto* top = new QHBoxLayout;
    top->addWidget(ownerLabel);
    top->addWidget(m_owner, 1);
    top->addWidget(buildingLabel);
    top->addWidget(m_building, 1);
    top->addStretch();
    top->addWidget(m_asOf);

    // Arrears by age: the bars, their figures, and the tenants of the band clicked.
    m_arrearsSet = new QBarSet(QStringLiteral("Owed"));
    m_arrearsSet->setColor(pal.color(QPalette::Highlight));
    auto* arrearsSeries = new QBarSeries;
    arrearsSeries->append(m_arrearsSet);
    m_arrearsChart = new QChart;
    m_arrearsChart->addSeries(arrearsSeries);
    m_arrearsChart->legend()->hide();
    auto* bands = new QBarCategoryAxis;
    // Short labels under the bars; the table beside says them whole.
    bands->append({QStringLiteral("Current"), QStringLiteral("1-30"), QStringLiteral("31-60"),
                   QStringLiteral("61-90"), QStringLiteral("90+")});
    bands->setTitleText(QStringLiteral("Days past due"));
    m_arrearsChart->addAxis(bands, Qt::AlignBottom);
    arrearsSeries->attachAxis(bands);
    auto* arrearsAxis = new QValueAxis;
    arrearsAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_arrearsChart->addAxis(arrearsAxis, Qt::AlignLeft);
    arrearsSeries->attachAxis(arrearsAxis);
    styleAxis(bands, pal);
    styleAxis(arrearsAxis, pal);
    // The clicked index is the bar's category position. Because the categories were appended in
    // AgeBand order, it equals the band number.
    connect(m_arrearsSet, &QBarSet::clicked, this, [this](int index) { showBand(index); });
    m_arrearsTable =
        table(QStringLiteral("arrearsTable"),
              {QStringLiteral("Age"), QStringLiteral("Owed"), QStringLiteral("Tenants")});
    // One row per band and a Total row last, at index AgeBandCount.
    m_arrearsTable->setRowCount(AgeBandCount + 1);
    fitRows(m_arrearsTable, AgeBandCount + 1);
    // A click on the Total row lists nothing and keeps the band already shown.
    connect(m_arrearsTable, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row < AgeBandCount)
            showBand(row);
    });
    m_tenantsCaption = new QLabel(QStringLiteral("Click a bar to list its tenants."));
    m_tenantsCaption->setObjectName(QStringLiteral("tenantsCaption"));
    m_tenants = table(QStringLiteral("tenantsTable"),
                      {QStringLiteral("Tenant"), QStringLiteral("Unit"), QStringLiteral("Owed"),
                       QStringLiteral("Total owed")});
    // The Unit column takes the spare width instead of the last one, so building and suite get
    // room while the amounts still fit their texts.
    m_tenants->horizontalHeader()->setStretchLastSection(false);
    m_tenants->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tenants->setToolTip(QStringLiteral("Enter opens the payment screen for the tenant."));
    // activated fires on Enter and, depending on the platform style, on a click or double-click;
    // openPayment works from the current row.
    connect(m_tenants, &QTableWidget::activated, this, [this] { openPayment(); });
    auto* arrearsFigures = new QVBoxLayout;
    arrearsFigures->addWidget(m_arrearsTable);
    arrearsFigures->addWidget(m_tenantsCaption);
    arrearsFigures->addWidget(m_tenants, 1);
    auto* arrears = new QHBoxLayout;
    arrears->addWidget(chartView(m_arrearsChart, pal, QStringLiteral("arrearsChart")), 3);
    arrears->addLayout(arrearsFigures, 2);

    // Occupancy: figures only.
    m_occupancyTable = table(QStringLiteral("occupancyTable"),
                             {QStringLiteral("Units"), QStringLiteral("Number")});
    // Six rows for the six entries that showFigures writes.
    m_occupancyTable->setRowCount(6);
    fitRows(m_occupancyTable, 6);
    auto* occupancy = new QVBoxLayout;
    occupancy->addWidget(m_occupancyTable);

    // The last twelve months: income and expense as bars, the net as a line.
    m_incomeSet = new QBarSet(QStringLiteral("Income"));
    m_expenseSet = new QBarSet(QStringLiteral("Expense"));
    m_incomeSet->setColor(pal.color(QPalette::Highlight));
    m_expenseSet->setColor(pal.color(QPalette::Mid));
    auto* monthsSeries = new QBarSeries;
    monthsSeries->append(m_incomeSet);
    monthsSeries->append(m_expenseSet);
    m_net = new QLineSeries;
    m_net->setName(QStringLiteral("Net"));
    m_net->setPointsVisible(true);
    m_net->setColor(pal.color(QPalette::Text));
    m_monthsChart = new QChart;
    m_monthsChart->addSeries(monthsSeries);
    m_monthsChart->addSeries(m_net);
    auto* months = new QBarCategoryAxis;
    m_monthsChart->addAxis(months, Qt::AlignBottom);
    monthsSeries->attachAxis(months);
    // The net line shares the bars' category axis, so its x value i sits over month i's bars.
    m_net->attachAxis(months);
    auto* amounts = new QValueAxis;
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    m_monthsChart->addAxis(amounts, Qt::AlignLeft);
    monthsSeries->attachAxis(amounts);
    m_net->attachAxis(amounts);
    styleAxis(months, pal);
    styleAxis(amounts, pal);
    m_monthsTable =
        table(QStringLiteral("monthsTable"), {QStringLiteral("Month"), QStringLiteral("Income"),
                                              QStringLiteral("Expense"), QStringLiteral("Net")});
    auto* twelve = new QHBoxLayout;
    twelve->addWidget(chartView(m_monthsChart, pal, QStringLiteral("monthsChart")), 1);
    twelve->addWidget(m_monthsTable, 1);

    // Collection rate: the share of each month's charges paid by its end.
    m_collectionSet = new QBarSet(QStringLiteral("Paid by month end (%)"));
    m_collectionSet->setColor(pal.color(QPalette::Highlight));
    auto* collectionSeries = new QBarSeries;
    collectionSeries->append(m_collectionSet);
    m_collectionChart = new QChart;
    m_collectionChart->addSeries(collectionSeries);
    m_collectionChart->legend()->hide();
    auto* collectionMonths = new QBarCategoryAxis;
    m_collectionChart->addAxis(collectionMonths, Qt::AlignBottom);
    collectionSeries->attachAxis(collectionMonths);
    auto* percent = new QValueAxis;
    // The range stays fixed at 0 to 100 rather than being fitted, because the values are
    // percentages.
    percent->setRange(0, 100);
    // "%%" gives a literal percent sign in the printf-style label format.
    percent->setLabelFormat(QStringLiteral("%.0f %%"));
    m_collectionChart->addAxis(percent, Qt::AlignLeft);
    collectionSeries->attachAxis(percent);
    styleAxis(collectionMonths, pal);
    styleAxis(percent, pal);
    m_collectionTable = table(QStringLiteral("collectionTable"),
                              {QStringLiteral("Month"), QStringLiteral("Due"),
                               QStringLiteral("Paid in time"), QStringLiteral("Rate")});
    auto* collection = new QVBoxLayout;
    collection->addWidget(chartView(m_collectionChart, pal, QStringLiteral("collectionChart")), 1);
    collection->addWidget(m_collectionTable, 1);

    // The money on the left, the units and the collection rate in a narrower column.
    auto* left = new QVBoxLayout;
    left->addWidget(
        panel(QStringLiteral("Arrears by age"), QStringLiteral("arrearsPanel"), arrears), 1);
    left->addWidget(
        panel(QStringLiteral("The last twelve months"), QStringLiteral("monthsPanel"), twelve), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(
        panel(QStringLiteral("Occupancy"), QStringLiteral("occupancyPanel"), occupancy));
    right->addWidget(
        panel(QStringLiteral("Collection rate"), QStringLiteral("collectionPanel"), collection), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns, 1);

    // Owners come first because fillBuildings filters on the selected owner. Both combos are
    // filled before their signals are connected, so these fills trigger no reload.
    fillOwners();
    fillBuildings();
    // An owner change refills the buildings, which resets them to "All buildings", and then
    // reloads once. m_filling stops the building combo's own change signal during that refill from
    // causing a second reload.
    connect(m_owner, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        guarded([this] {
            fillBuildings();
            reload();
        });
    });
    connect(m_building, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded([this] { reload(); });
    });
    // Unlike the slots, this call is not wrapped in guarded, so a database error leaves the
    // constructor and reaches its caller.
    reload();
}

void TOverview::fillOwners()
{
    m_filling = true;
    m_owner->clear();
    // The value 0 stands for no owner filter; scope() treats a zero as "all".
    m_owner->addItem(QStringLiteral("All owners"), 0);
    QSqlQuery q = m_state.db.select(
        QStringLiteral("select oid, name, code from owners order by name, code, oid"));
    while (nextRow(q)) {
        QString name = q.value(1).toString().trimmed();
        // An owner with a blank name is listed by its code instead.
        if (name.isEmpty())
            name = q.value(2).toString().trimmed();
        m_owner->addItem(name, q.value(0).toInt());
    }
    m_filling = false;
}

void TOverview::fillBuildings()
{
    m_filling = true;
    m_building->clear();
    m_building->addItem(QStringLiteral("All buildings"), 0);
    const int owner = m_owner->currentData().toInt();
    // The owner id is bound as a parameter rather than pasted into the SQL; only the where clause
    // is optional.
    QSqlQuery q = m_state.db.prepare(QStringLiteral("select buildid, description from buildings") +
                                     (owner ? QStringLiteral(" where oid = ?") : QString()) +
                                     QStringLiteral(" order by description, buildid"));
    if (owner)
        q.addBindValue(owner);
    m_state.db.execPrepared(q);
    while (nextRow(q))
        m_building->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    m_filling = false;
}

Scope TOverview::scope() const
{
    // A chosen building wins over the owner. When an owner is selected, the building list holds
    // only that owner's buildings anyway.
    if (const int building = m_building->currentData().toInt())
        return Scope::building(building);
    if (const int owner = m_owner->currentData().toInt())
        return Scope::owner(owner);
    return Scope::all();
}

void TOverview::reload()
{
    // The day is read at each reload. If load throws, the assignment never happens, so m_figures
    // and the panels keep the previous figures.
    m_figures = PortfolioFigures::load(m_state.db, scope(), Clock::today());
    showFigures();
}

void TOverview::showFigures()
{
    const Overview& f = m_figures;
    m_asOf->setText(QStringLiteral("As of ") + QLocale().toString(f.day, QLocale::ShortFormat));

    // Money becomes a double only here, for drawing.
    double most = 0;
    // The largest band amount, which picks the unit and sets the axis height.
    for (const Money& owed : f.arrears.amount)
        most = std::max(most, owed.toDouble());
    // The constructor added one vertical axis, a QValueAxis, which makes this static_cast valid.
    auto* arrearsAxis = static_cast<QValueAxis*>(m_arrearsChart->axes(Qt::Vertical).first());
    const double arrearsUnit = unitFor(most, arrearsAxis);
    // The old values are emptied before appending, so the set always holds exactly five bars.
    m_arrearsSet->remove(0, m_arrearsSet->count());
    for (int band = 0; band < AgeBandCount; ++band) {
        const Money owed = f.arrears.amount[band];
        m_arrearsSet->append(owed.toDouble() / arrearsUnit);
        setCell(m_arrearsTable, band, 0, ageBandTitle(band));
        setCell(m_arrearsTable, band, 1, owed.format(), true);
        setCell(m_arrearsTable, band, 2, QString::number(f.arrears.tenants[band]), true);
    }
    setCell(m_arrearsTable, AgeBandCount, 0, QStringLiteral("Total"));
    setCell(m_arrearsTable, AgeBandCount, 1, f.arrears.total().format(), true);
    // The tenant count in byTenant, each owing tenant listed once, rather than a sum of the band
    // counts.
    setCell(m_arrearsTable, AgeBandCount, 2, QString::number(f.arrears.byTenant.size()), true);
    // The high value is divided by the same unit as the bars, so the range matches what is drawn.
    fitAxis(arrearsAxis, 0, most / arrearsUnit);

    const Occupancy& o = f.occupancy;
    const QList<QPair<QString, int>> units = {
        {QStringLiteral("Occupied"), o.occupied},
        {QStringLiteral("Vacant"), o.vacant},
        {QStringLiteral("All units"), o.units()},
        {QStringLiteral("Leases ending within 30 days"), o.endingWithin[0]},
        {QStringLiteral("Leases ending within 60 days"), o.endingWithin[1]},
        {QStringLiteral("Leases ending within 90 days"), o.endingWithin[2]}};
    for (int i = 0; i < units.size(); ++i) {
        setCell(m_occupancyTable, i, 0, units.at(i).first);
        setCell(m_occupancyTable, i, 1, QString::number(units.at(i).second), true);
    }

    QStringList monthNames;
    for (const MonthCash& m : f.months)
        // The month's number: twelve names do not fit under the bars (and a category axis
        // wants each label once); the table beside names them whole.
        monthNames << QString::number(m.month.month());
    auto* monthAxis = static_cast<QBarCategoryAxis*>(m_monthsChart->axes(Qt::Horizontal).first());
    monthAxis->setCategories(monthNames);
    m_incomeSet->remove(0, m_incomeSet->count());
    m_expenseSet->remove(0, m_expenseSet->count());
    m_net->clear();
    // low is the deepest negative net, or 0. high also takes -low, so a large loss can force
    // thousands too. For example, a net of -120000 against a highest income of 80000 gives a high
    // of 120000, and the axis runs from about -132 to 132 thousands.
    double low = 0;
    double high = 0;
    for (const MonthCash& m : f.months) {
        low = std::min({low, m.net().toDouble()});
        high =
            std::max({high, m.income.toDouble(), m.expense.toDouble(), m.net().toDouble(), -low});
    }
    auto* amountAxis = static_cast<QValueAxis*>(m_monthsChart->axes(Qt::Vertical).first());
    const double unit = unitFor(high, amountAxis);
    m_monthsTable->setRowCount(int(f.months.size()));
    for (int i = 0; i < f.months.size(); ++i) {
        const MonthCash& m = f.months.at(i);
        m_incomeSet->append(m.income.toDouble() / unit);
        m_expenseSet->append(m.expense.toDouble() / unit);
        // x is the month's index, which is its category position on the bar axis.
        m_net->append(i, m.net().toDouble() / unit);
        setCell(m_monthsTable, i, 0, monthText(m.month));
        setCell(m_monthsTable, i, 1, m.income.format(), true);
        setCell(m_monthsTable, i, 2, m.expense.format(), true);
        setCell(m_monthsTable, i, 3, m.net().format(), true);
    }
    fitAxis(amountAxis, low / unit, high / unit);

    auto* collectionAxis =
        static_cast<QBarCategoryAxis*>(m_collectionChart->axes(Qt::Horizontal).first());
    // The labels come from f.months, so they name the collection's months only while both lists
    // hold the same months in the same order.
    collectionAxis->setCategories(monthNames);
    m_collectionSet->remove(0, m_collectionSet->count());
    m_collectionTable->setRowCount(int(f.collection.size()));
    for (int i = 0; i < f.collection.size(); ++i) {
        const MonthCollection& c = f.collection.at(i);
        // Basis points become a percentage: 9950 draws as 99.5. A month with nothing due draws as
        // 0.
        m_collectionSet->append(c.basisPoints() / 100.0);
        setCell(m_collectionTable, i, 0, monthText(c.month));
        setCell(m_collectionTable, i, 1, c.due.format(), true);
        setCell(m_collectionTable, i, 2, c.paidInTime.format(), true);
        setCell(m_collectionTable, i, 3, c.rateText(), true);
    }
    // The band chosen before the reload is listed again from the new figures; a band out of range
    // shows the hint instead.
    showBand(m_band);
}

void TOverview::showBand(int band)
{
    m_band = band;
    // The rows are cleared first, so an out-of-range band leaves the list empty.
    m_tenants->setRowCount(0);
    if (band < 0 || band >= AgeBandCount) {
        m_tenantsCaption->setText(QStringLiteral("Click a bar to list its tenants."));
        return;
    }
    const QList<TenantArrears> list = m_figures.arrears.tenantsIn(band);
    m_tenantsCaption->setText(QStringLiteral("Owing %1: %2 tenant(s)")
                                  .arg(ageBandTitle(band).toLower())
                                  .arg(list.size()));
    m_tenants->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const TenantArrears& t = list.at(i);
        setCell(m_tenants, i, 0, t.name());
        // The tenant id rides on the first column's item; openPayment reads it from there, so
        // every row must keep that item.
        m_tenants->item(i, 0)->setData(Qt::UserRole, t.tenantId);
        setCell(m_tenants, i, 1,
                t.suite.isEmpty() ? t.building : t.building + QStringLiteral(", ") + t.suite);
        setCell(m_tenants, i, 2, t.owed[band].format(), true);
        setCell(m_tenants, i, 3, t.total().format(), true);
    }
    if (!list.isEmpty()) {
        // The first row is made current, so Enter works without clicking a row first.
        m_tenants->setCurrentCell(0, 0);
    }
}

void TOverview::openPayment()
{
    const int row = m_tenants->currentRow();
    // currentRow is -1 when no row is current, for example when the list is empty.
    if (row < 0 || !m_paymentScreen)
        return;
    const int tid = m_tenants->item(row, 0)->data(Qt::UserRole).toInt();
    m_paymentScreen(tid);
    // What was paid shows at once.
    guarded([this, row] {
        reload();
        // After the reload the band may list fewer tenants, for example when one paid everything.
        // The old row is restored only if it still exists; otherwise showBand's choice of the
        // first row stands.
        if (row < m_tenants->rowCount())
            m_tenants->setCurrentCell(row, 0);
    });
}
