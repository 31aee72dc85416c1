// Holds a database file open as another Keystead program would: connects, says "open" on its
// standard output, and keeps the connection until its standard input is closed.
#include "data/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: keystead_holddb PATH\n", stderr);
        return 2;
    }
    Database db;
    QString error;
    if (!db.Connect(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}
