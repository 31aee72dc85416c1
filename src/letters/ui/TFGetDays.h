#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

// The question "how many days": one dialog for the whole run, so it keeps the last number.
class TFGetDays : public QDialog
{
    Q_OBJECT
public:
    static TFGetDays* instance(QWidget* anchor);

    // Shows the dialog with QUESTION; the number, or 0 when the user closed it without OK.
    int ask(const QString& question);

    int days() const { return m_days; }
    QLabel* questionLabel() const { return m_question; }
    QSpinBox* daysSpin() const { return m_spin; }

public slots:
    void accept() override;

private:
    explicit TFGetDays(QWidget* parent);

    QLabel* m_question;
    QSpinBox* m_spin;
    int m_days = 1;
};
