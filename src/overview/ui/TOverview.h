#pragma once

#include "overview/PortfolioFigures.h"

#include <QWidget>
#include <functional>

class AppState;
class QBarSet;
class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QTableWidget;

// "Overview": who owes what and since when, what is let and what is empty, the cashbook's last
// twelve months and how much of what fell due was paid in time, for the whole portfolio or one
// owner or building chosen at the top, as of today. Every figure the charts draw is also in a
// table beside them. A click on a bar of the arrears lists the tenants behind it; Enter (or a
// double click) on one opens the payment screen for them.
class TOverview : public QWidget
{
    Q_OBJECT
public:
    // Opens the payment screen for tenant TID.
    using PaymentScreen = std::function<void(int tid)>;
    TOverview(AppState& state, PaymentScreen paymentScreen, QWidget* parent = nullptr);

    // Reads the figures again for the owner and building chosen. Throws DbError.
    void reload();
    const PortfolioFigures::Overview& figures() const { return m_figures; }

    // The arrears' tenants for one age band, as a click on its bar lists them.
    void showBand(int band);
    int shownBand() const { return m_band; }

    QComboBox* ownerCombo() const { return m_owner; }
    QComboBox* buildingCombo() const { return m_building; }
    QBarSet* arrearsSet() const { return m_arrearsSet; }
    QBarSet* incomeSet() const { return m_incomeSet; }
    QBarSet* expenseSet() const { return m_expenseSet; }
    QLineSeries* netSeries() const { return m_net; }
    QBarSet* collectionSet() const { return m_collectionSet; }
    QTableWidget* arrearsTable() const { return m_arrearsTable; }
    QTableWidget* tenantsTable() const { return m_tenants; }
    QTableWidget* occupancyTable() const { return m_occupancyTable; }
    QTableWidget* monthsTable() const { return m_monthsTable; }
    QTableWidget* collectionTable() const { return m_collectionTable; }

private:
    void fillOwners();
    void fillBuildings();
    PortfolioFigures::Scope scope() const;
    void showFigures();
    void openPayment();

    AppState& m_state;
    PaymentScreen m_paymentScreen;
    PortfolioFigures::Overview m_figures;
    int m_band = -1;
    bool m_filling = false;

    QComboBox* m_owner;
    QComboBox* m_building;
    QLabel* m_asOf;
    QChart* m_arrearsChart;
    QBarSet* m_arrearsSet;
    QTableWidget* m_arrearsTable;
    QLabel* m_tenantsCaption;
    QTableWidget* m_tenants;
    QTableWidget* m_occupancyTable;
    QChart* m_monthsChart;
    QBarSet* m_incomeSet;
    QBarSet* m_expenseSet;
    QLineSeries* m_net;
    QTableWidget* m_monthsTable;
    QChart* m_collectionChart;
    QBarSet* m_collectionSet;
    QTableWidget* m_collectionTable;
};
