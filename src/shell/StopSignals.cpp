#include "shell/StopSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ibase.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_signal = 0;
// The self-pipe: the handler writes a byte, the event loop reads it.
int g_pipe[2] = {-1, -1};
// KEYSTEAD_STOP_WAIT_AT: the asking that waits for a signal (0: none), and how many came.
int g_waitAt = 0;
std::atomic<int> g_asked{0};

// Only what is safe inside a signal handler: a flag and a write.
void onStopSignal(int signal)
{
    const int savedErrno = errno;
    if (g_signal == 0)
        g_signal = signal;
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        if (::write(g_pipe[1], &byte, 1) < 0) {
            // A full pipe already holds the news.
        }
    }
    errno = savedErrno;
}

// The database client's own handler, in place while a connection is being opened, would end
// every connection of the process from a thread of its own. It asks first: refuse, and take
// the signal as ours (which signal it was the client does not say).
int refuseSignalShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    onStopSignal(g_signal != 0 ? int(g_signal) : SIGTERM);
    return 1;
}

sigset_t stopSet()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    return stops;
}

// The one thread that takes the stop signals. Everywhere else they stay blocked: a signal
// handled on one of the database engine's threads interrupts what that thread waits for, and
// the engine's detach could then spin for ever.
void takeSignals()
{
    const sigset_t stops = stopSet();
    for (;;) {
        int signal = 0;
        if (::sigwait(&stops, &signal) == 0)
            onStopSignal(signal);
    }
}

// A program started from here begins with the signals as they should be, not blocked.
void unblockInChild()
{
    const sigset_t stops = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

void waitForSignal()
{
    const char line[] = "waiting for a stop signal\n";
    if (::write(STDERR_FILENO, line, sizeof line - 1) < 0) {
        // Nobody to tell; wait all the same.
    }
    while (g_signal == 0) {
        // The handler writes to the pipe from whichever thread took the signal; the byte is
        // left for the event loop.
        pollfd fd = {g_pipe[0], POLLIN, 0};
        if (g_pipe[0] < 0 || ::poll(&fd, 1, -1) < 0)
            ::poll(nullptr, 0, 10);
    }
}

} // namespace

namespace StopSignals {

void install()
{
    static bool once = false;
    if (!once) {
        once = true;
        // Blocked in this thread for good, and so in every thread started after it (each
        // starts with the mask of the thread that starts it): only takeSignals() sees them.
        const sigset_t stops = stopSet();
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        pthread_atfork(nullptr, nullptr, unblockInChild);
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            g_pipe[0] = g_pipe[1] = -1;
        if (const char* at = std::getenv("KEYSTEAD_STOP_WAIT_AT"))
            g_waitAt = std::atoi(at);
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
        // The client installs its handlers on its first attach, whether or not that succeeds:
        // let it do so now, on a name that opens nothing, so that ours go on top for good
        // before any connection exists.
        isc_db_handle none = 0;
        isc_attach_database(status, 0, "", &none, 0, nullptr);
        if (none)
            isc_detach_database(status, &none);
        std::thread(takeSignals).detach();
    }
    // Ours as the handler too, for a thread that unblocks the signals on its own.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The database's own file reads and writes are restarted rather than failed.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool requested()
{
    if (g_waitAt > 0 && g_asked.fetch_add(1) + 1 == g_waitAt)
        waitForSignal();
    return g_signal != 0;
}

int signalNumber()
{
    return int(g_signal);
}

QString name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace StopSignals

StopSignalNotifier::StopSignalNotifier(QObject* parent) : QObject(parent)
{
    StopSignals::install();
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    m_notifier->setEnabled(g_pipe[0] >= 0);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (StopSignals::requested())
            emit stopRequested(StopSignals::signalNumber());
    });
}
