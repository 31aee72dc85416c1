#pragma once

#include <QString>

// The program's version, as the build sets it ("0.1").
QString programVersion();
