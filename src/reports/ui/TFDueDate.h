#pragma once

#include <QDate>
#include <QDialog>

class DateField;

// "Late Payments": the day before which an open charge is late; today at first. With another
// title and label it asks the day a report is as of.
class TFDueDate : public QDialog
{
    Q_OBJECT
public:
    explicit TFDueDate(QWidget* parent = nullptr,
                       const QString& title = QStringLiteral("Late Payments"),
                       const QString& label = QStringLiteral("Charges due &before:"));
    QDate date() const;
    DateField* dateEdit() const { return m_date; }

    // Refused while the date is not a valid one.
    void accept() override;

private:
    DateField* m_date;
};
