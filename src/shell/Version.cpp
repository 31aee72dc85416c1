/*
 * Returns the build's KEYSTEAD_VERSION macro as a QString.
 */
#include "shell/Version.h"

QString programVersion()
{
    return QStringLiteral(KEYSTEAD_VERSION);
}
