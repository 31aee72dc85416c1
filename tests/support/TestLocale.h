#pragma once

#include <QLocale>

// Every test runs in one locale, English (United States), whatever the machine's: the test
// support sets it before the first test, for the test itself and for the programs it starts.
// A test whose subject is the locale sets its own with LocaleScope and compares against the
// program's own formatters (DateText, Money).
namespace TestLocale {
QLocale fixed();
} // namespace TestLocale

// LOCALE as the default for as long as it lives; the one before it afterwards.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous;
};
