#pragma once

#include <QDialog>
#include <atomic>

class MailBatch;
struct MailBatchReport;
struct MailOutcome;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The small window shown while e-mails go out: a bar over the messages, who is being sent
// to, a line for each message not sent and "Cancel". It takes the input of the other windows,
// so nothing else starts on the data meanwhile.
class TMailProgress : public QDialog
{
    Q_OBJECT
public:
    TMailProgress(int messages, QWidget* parent);

    // Sends BATCH's prepared messages on a thread of their own while the window shows how far
    // it is: the program keeps answering while a slow or silent server keeps the thread
    // waiting, and Cancel breaks the message under way off. The database is not touched.
    static MailBatchReport deliver(MailBatch& batch, int messages, QWidget* parent);

    // The message at POSITION (1-based) is done; false once Cancel was pressed.
    bool step(int position, const MailOutcome& outcome);
    // Read by the sending thread.
    bool cancelled() const { return m_cancelled.load(); }

    int position() const;
    QStringList failureLines() const;

signals:
    // Each step, after the window shows it (tests press Cancel here).
    void stepped(int position);

public slots:
    // Cancel, Escape and the window's close button: the message under way is broken off.
    void reject() override;

private:
    QProgressBar* m_bar;
    QLabel* m_status;
    QPlainTextEdit* m_failures;
    QPushButton* m_cancel;
    std::atomic_bool m_cancelled{false};
};
