/*
 * Drives the engine's service manager through its C API. Each public call builds an action buffer
 * of tagged items; runService attaches with the program's login, starts the action, and polls its
 * output until the manager reports no more lines. The helpers append items in the parameter-buffer
 * layout: a tag byte, then a length and the bytes, or an integer in four bytes, lowest first.
 * Errors are read out of the status vector and joined into text.
 */
#include "data/EngineServices.h"

#include "data/Database.h"

#include <QFile>
#include <ibase.h>
#include <string>

namespace EngineServices {

namespace {

bool failed(const ISC_STATUS* status)
{
    // A status vector begins with 1 followed by the error code; an error code of 0 means success.
    return status[0] == 1 && status[1] != 0;
}

QString statusText(const ISC_STATUS* status)
{
    QStringList lines;
    char buffer[512];
    const ISC_STATUS* vector = status;
    // fb_interpret moves vector past each message it writes, so the loop gives one line per
    // message until it returns 0.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromLocal8Bit(buffer).simplified();
    return lines.isEmpty() ? QStringLiteral("unknown database error")
                           : lines.join(QLatin1Char('\n'));
}

void addShortString(std::string& spb, char item, const QByteArray& value)
{
    spb += item;
    // A single length byte, so this form holds values of at most 255 bytes.
    spb += char(value.size());
    spb.append(value.constData(), size_t(value.size()));
}

void addString(std::string& spb, char item, const QByteArray& value)
{
    spb += item;
    // Two length bytes, low byte first: e.g. a 300-byte path gives 0x2C then 0x01.
    spb += char(value.size() & 0xff);
    spb += char((value.size() >> 8) & 0xff);
    spb.append(value.constData(), size_t(value.size()));
}

void addInt(std::string& spb, char item, int value)
{
    spb += item;
    // Four bytes, lowest first, for the options bit mask.
    for (int i = 0; i < 4; ++i)
        spb += char((value >> (8 * i)) & 0xff);
}

// Starts one action on the local service manager and waits for its end, reading (and
// dropping) whatever it writes. A failure of the action comes back in the status vector.
bool runService(const std::string& action, QString* error)
{
    std::string spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    addShortString(spb, isc_spb_user_name, Database::User);
    addShortString(spb, isc_spb_password, Database::Password);
    ISC_STATUS_ARRAY status = {};
    isc_svc_handle service = 0;
    char manager[] = "service_mgr";
    // service_mgr with no host before it names the local service manager.
    isc_service_attach(status, 0, manager, &service, short(spb.size()), spb.data());
    if (failed(status)) {
        if (error)
            *error = statusText(status);
        return false;
    }
    bool ok = true;
    isc_service_start(status, &service, nullptr, short(action.size()), action.data());
    if (failed(status)) {
        ok = false;
        if (error)
            *error = statusText(status);
    }
    // Querying isc_info_svc_line until it comes back empty is how the call waits for the action to
    // finish; the lines themselves are discarded.
    while (ok) {
        char request[] = {isc_info_svc_line};
        char buffer[4096];
        isc_service_query(status, &service, nullptr, 0, nullptr, sizeof request, request,
                          sizeof buffer, buffer);
        if (failed(status)) {
            ok = false;
            if (error)
                *error = statusText(status);
            break;
        }
        // The reply holds the item tag, a two-byte length and the line; another tag or a length of
        // 0 means there is no more output.
        if (buffer[0] != isc_info_svc_line || isc_vax_integer(buffer + 1, 2) == 0)
            break; // the action has ended
    }
    // Detach gets its own status vector, so a failure there cannot overwrite the result already in
    // status and *error.
    ISC_STATUS_ARRAY detach = {};
    isc_service_detach(detach, &service);
    return ok;
}

} // namespace

bool restoreFrozenCopy(const QString& copy, const QString& target, QString* error)
{
    std::string action;
    // An nbackup restore with a single file: the frozen copy is the only level.
    action += char(isc_action_svc_nrest);
    addString(action, isc_spb_dbname, QFile::encodeName(target));
    addString(action, isc_spb_nbk_file, QFile::encodeName(copy));
    return runService(action, error);
}

bool validate(const QString& path, QString* error)
{
    std::string action;
    action += char(isc_action_svc_repair);
    addString(action, isc_spb_dbname, QFile::encodeName(path));
    // Only validation flags are set; no mending flag is passed to the repair action.
    addInt(action, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    return runService(action, error);
}

} // namespace EngineServices
