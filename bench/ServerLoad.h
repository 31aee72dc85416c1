#pragma once

#include <QString>

// Several desks at once on a Firebird server: CLIENTS threads, each with its own connection,
// record PAYMENTS payments each against a copy of FIXTURE served by a private server on
// loopback, while the others do the same. Every payment pays one charge made for it beforehand;
// afterwards each is checked to be present exactly once and every charge to owe what its
// payment lines leave.
struct ServerLoadResult
{
    bool ok = false;
    QString error;      // why the run failed or the check found a fault
    int payments = 0;   // stored
    int conflicts = 0;  // refused as changed at another desk, then taken again
    double seconds = 0; // wall clock of the whole run
    double p50Ms = 0;   // one payment: unit found, screen opened, applied, confirmed
    double p99Ms = 0;
    double throughput() const { return seconds > 0 ? payments / seconds : 0; }
};

ServerLoadResult measureServerLoad(const QString& fixture, int clients, int payments);
