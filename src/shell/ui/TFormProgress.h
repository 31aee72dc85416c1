#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window a long step shows while it works: a bar from 0 to 100, the number with
// "% completed" and "Cancel". The step runs on the program's one thread and calls report()
// often; the window keeps the screen drawn and Cancel pressable meanwhile. Shown without
// waiting for it, but it takes the input of the other windows, so nothing else starts on the
// data while the step runs.
class TFormProgress : public QDialog
{
    Q_OBJECT
public:
    TFormProgress(const QString& caption, QWidget* parent);

    // Shows PERCENT and handles what is waiting (a press of Cancel among it); false once
    // Cancel was pressed. Closes the window at 100.
    bool report(int percent);
    bool cancelled() const { return m_cancelled; }
    // A step that cannot be stopped half-way shows Cancel greyed.
    void setCancellable(bool on);

    int percent() const;
    QString numberText() const;

signals:
    // Each report, after the window shows it (tests press Cancel here).
    void reported(int percent);

public slots:
    // Cancel, Escape and the window's close button.
    void reject() override;

private:
    QProgressBar* m_bar;
    QLabel* m_number;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};
