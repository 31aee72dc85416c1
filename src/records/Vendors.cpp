/*
 * Supplies the vendor screen's list of suggested vendor types and its check on the vendor name.
 * The type list is built once and shared by reference. The name check returns a message to show,
 * or an empty string when the name is acceptable.
 */
#include "records/Vendors.h"

namespace Vendors {

// The static list is built on first use and every caller gets the same object. Its entries are in
// alphabetical order and written in upper case. Because the first entry keeps its trailing blank,
// a comparison with a value trimmed elsewhere would not match it.
const QStringList& typeSuggestions()
{
    // The first one keeps its trailing blank: stored rows hold it that way.
    static const QStringList types = {QStringLiteral("AIR CONDITIONING "),
                                      QStringLiteral("ANIMAL CONTROL"),
                                      QStringLiteral("APPLIANCE REPAIR"),
                                      QStringLiteral("BATH FIXTURES"),
                                      QStringLiteral("CARPET CLEANING"),
                                      QStringLiteral("CARPET LINO/INSTALL"),
                                      QStringLiteral("CLEANING GENERAL"),
                                      QStringLiteral("DOOR REPAIR/INSTALL"),
                                      QStringLiteral("ELEC FIXTURES"),
                                      QStringLiteral("ELECTRIC UTILITIES CO."),
                                      QStringLiteral("ELECTRICIAN"),
                                      QStringLiteral("ELECTRONICS"),
                                      QStringLiteral("FURNITURE"),
                                      QStringLiteral("GAS/HYDRO"),
                                      QStringLiteral("GENERAL TRADE"),
                                      QStringLiteral("GOVERNMENT"),
                                      QStringLiteral("HEATING"),
                                      QStringLiteral("HUD"),
                                      QStringLiteral("HVAC"),
                                      QStringLiteral("INSULATION"),
                                      QStringLiteral("LAWN CARE/ MOWING"),
                                      QStringLiteral("LOCK SMITH"),
                                      QStringLiteral("MASONARY"),
                                      QStringLiteral("NEWS PAPER/MEDIA"),
                                      QStringLiteral("OTHER"),
                                      QStringLiteral("PAINTING"),
                                      QStringLiteral("PEST CONTROL"),
                                      QStringLiteral("REPAIR GENERAL"),
                                      QStringLiteral("SNOW REMOVAL"),
                                      QStringLiteral("TILING"),
                                      QStringLiteral("WASTE REMOVAL")};
    return types;
}

QString nameMessage(const QString& name)
{
    // A name of only blanks counts as blank; an empty result means the name passes, and no other
    // rule is applied here.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Vendor name is blank!");
    return QString();
}

} // namespace Vendors
