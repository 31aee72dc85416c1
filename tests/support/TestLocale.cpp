#include "support/TestLocale.h"

#include <QtGlobal>

namespace TestLocale {

QLocale fixed()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace TestLocale

namespace {

// Before main(): the application object reads the environment when it is made, and the
// programs a test starts inherit it. Qt takes a program's locale from these variables
// whether or not the machine has generated the locale.
void fixTheLocale()
{
    qputenv("LC_ALL", "en_US.UTF-8");
    qunsetenv("LANGUAGE");
    QLocale::setDefault(TestLocale::fixed());
}

struct FixedAtStart
{
    FixedAtStart() { fixTheLocale(); }
} fixedAtStart;

} // namespace
