/*
 * Maps command keys to icon-theme names and loads the icons, fixing the theme search paths and
 * theme name once before the first lookup. get() sets the theme up lazily through a function-local
 * static, whose initialiser C++ runs once even with concurrent callers. command() joins the two: a
 * key in the table gives its themed icon, any other key a null QIcon without touching the theme.
 */
#include "shell/ui/Icons.h"

#include <QHash>
#include <QStandardPaths>

namespace Icons {

namespace {

void useTheme()
{
    // The initialiser runs on the first call only; later calls do nothing here.
    static const bool done = [] {
        // Where icon themes are installed, also for platforms that do not say (offscreen).
        QStringList paths = QIcon::themeSearchPaths();
        // Appends each "icons" directory of the generic data locations that the list lacks,
        // keeping the existing paths first.
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths << dir;
        QIcon::setThemeSearchPaths(paths);
        // The same pictures whatever the desktop's own theme is.
        QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    // Only the initialisation matters; the value itself is unused.
    Q_UNUSED(done);
}

const QHash<QString, QString>& commandIcons()
{
    // Keys are the command names passed to command(); values are icon names looked up in the
    // theme.
    static const QHash<QString, QString> names = {
        {QStringLiteral("owners"), QStringLiteral("user-identity")},
        {QStringLiteral("tenants"), QStringLiteral("group")},
        {QStringLiteral("buildings"), QStringLiteral("view-bank")},
        {QStringLiteral("apartments"), QStringLiteral("go-home-large")},
        {QStringLiteral("equipment"), QStringLiteral("tools")},
        {QStringLiteral("todo"), QStringLiteral("view-task")},
        {QStringLiteral("overview"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("vendors"), QStringLiteral("view-pim-contacts")},
        {QStringLiteral("help"), QStringLiteral("help-contextual")},
        {QStringLiteral("cashbook"), QStringLiteral("view-financial-list")},
        {QStringLiteral("collectRent"), QStringLiteral("view-financial-account-cash")},
        {QStringLiteral("recordExpense"), QStringLiteral("view-financial-category-expense")},
        {QStringLiteral("recordIncome"), QStringLiteral("view-financial-category-income")},
        {QStringLiteral("paymentHistory"), QStringLiteral("view-history")},
        {QStringLiteral("users"), QStringLiteral("user-properties")},
        {QStringLiteral("categories"), QStringLiteral("view-list-details")},
        {QStringLiteral("frequencies"), QStringLiteral("appointment-recurring")},
        {QStringLiteral("leaseTerms"), QStringLiteral("document-properties")},
        {QStringLiteral("creditCards"), QStringLiteral("view-financial-account-credit-card")},
        {QStringLiteral("lateRentEmailConfigure"), QStringLiteral("mail-mark-important")},
        {QStringLiteral("lateRentEmailSend"), QStringLiteral("mail-send")},
        {QStringLiteral("expiringEmailConfigure"), QStringLiteral("mail-mark-task")},
        {QStringLiteral("expiringEmailSend"), QStringLiteral("mail-forward")},
        {QStringLiteral("customEmailConfigure"), QStringLiteral("mail-message-new")},
        {QStringLiteral("customEmailSend"), QStringLiteral("mail-reply-all")},
        {QStringLiteral("reminders"), QStringLiteral("view-calendar-upcoming-events")},
        {QStringLiteral("adjustRent"), QStringLiteral("format-currency")},
        {QStringLiteral("lateRentLetter"), QStringLiteral("document-print")},
        {QStringLiteral("leaseAgreementLetter"), QStringLiteral("document-edit-sign")},
        {QStringLiteral("customLetters"), QStringLiteral("document-edit")},
    };
    return names;
}

} // namespace

QIcon get(const QString& name)
{
    useTheme();
    // A name the theme cannot supply gives a null QIcon.
    return QIcon::fromTheme(name);
}

QString commandIconName(const QString& key)
{
    // An unknown key gives an empty name through QHash::value's default.
    return commandIcons().value(key);
}

QIcon command(const QString& key)
{
    const QString name = commandIconName(key);
    // An empty name returns before get(), so an unknown key neither sets up the theme nor queries
    // it.
    return name.isEmpty() ? QIcon() : get(name);
}

} // namespace Icons
