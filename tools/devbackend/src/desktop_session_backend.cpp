/*
 * Pairs a desktop with an account by a short code and keeps the resulting session.
 * generatePairingCode stores a pending code; the procedure approvePairingCode or the page
 * pairingPage checks the owner and hands over to approve, which marks the code used, ends the
 * device's running sessions and writes a new one. Codes and sessions live in the backend's tables
 * and their times come from the backend's clock, while the set of merged users is held in memory
 * only. registerDesktopSessionBackend must run before `of` can find the object.
 */
#include "desktop_session_backend.h"

#include "auth_service.h"
#include "dev_backend.h"
#include "dev_pages.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace quillet::devbackend {

namespace {

const QString kSessions = QStringLiteral("desktop_sessions");
const QString kLogins = QStringLiteral("desktop_logins");
const QString kDevices = QStringLiteral("user_devices");
const QString kCodes = QStringLiteral("pairing_codes");

// The empty check comes first so that a caller without a sign-in owns nothing, whatever the row
// holds.
bool isOwner(const QString& userId, const Json& row) {
    return !userId.isEmpty() && jsonString(row.value("user_id", Json())) == userId;
}

QString utcText(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// Unreadable text gives 0. Both users of this rely on it: approve then sees a code that ended long
// ago, and checkSessionChange refuses 0 outright.
qint64 msOf(const Json& text) {
    const QDateTime parsed = QDateTime::fromString(jsonString(text), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
}

// Copies three known query items to the application's address and drops the others, as well as
// empty ones. The value is decoded and then encoded again, because QUrlQuery expects encoded text:
// a code "a+b&c" travels as "a%2Bb%26c" and cannot split into a second item.
DevReply forwardOAuthCallback(const FunctionRequest& request) {
    QUrl target(QStringLiteral("tallibo://auth-callback"));
    QUrlQuery query;
    for (const char* key : {"code", "error", "error_description"}) {
        const QString value = request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
        if (!value.isEmpty()) query.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    target.setQuery(query);
    return DevReply::redirect(target.toString(QUrl::FullyEncoded));
}

// What the owner may do to a session over REST: end it, or move the end of
// a running one to at most one session length from now. An ended session
// stays ended, and who and which device it belongs to never change.
void checkSessionChange(const DevBackend& backend, const Json& before, const Json& after) {
    const auto refuse = [] {
        return DevError(403, QStringLiteral("42501"),
                        QStringLiteral("new row violates row-level security policy for table \"desktop_sessions\""));
    };
    // A field missing on one side counts as null, so removing one of these is refused like
    // changing it.
    for (const char* fixed : {"id", "user_id", "device_id", "created_at"}) {
        if (before.value(fixed, Json()) != after.value(fixed, Json())) throw refuse();
    }
    const bool wasActive = before.value("is_active", Json()) == true;
    const bool isActive = after.value("is_active", Json()) == true;
    // Ending a session, or writing to one that has ended, needs no look at the expiry. From here
    // on the row stays active, which only a session that was active before may do.
    if (!isActive) return;
    if (!wasActive) throw refuse();
    // 1800 + 60 seconds, so up to 1,860,000 ms from now; the extra minute leaves room for a client
    // clock that runs slightly ahead. Only this upper bound is checked, so an earlier end is
    // accepted.
    const qint64 latestEnd = backend.nowMs() + (DesktopSessionBackend::kSessionSeconds + 60) * 1000LL;
    if (after.value("expires_at", Json()) == before.value("expires_at", Json())) return;
    const qint64 end = msOf(after.value("expires_at", Json()));
    if (end == 0 || end > latestEnd) throw refuse();
}

}  // namespace

// The backend is the QObject parent and deletes this object. That happens after the backend's own
// members are destroyed, so a destructor added here must not use _backend. The object name is the
// key by which `of` finds it.
DesktopSessionBackend::DesktopSessionBackend(DevBackend& backend) : QObject(&backend), _backend(backend) {
    setObjectName(QStringLiteral("desktop-session"));
}

// Callable only after registerDesktopSessionBackend has run for this backend; the assert is the
// sole check and is absent from release builds.
DesktopSessionBackend& DesktopSessionBackend::of(DevBackend& backend) {
    auto* found = backend.findChild<DesktopSessionBackend*>(QStringLiteral("desktop-session"), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return *found;
}

QString DesktopSessionBackend::nowText(qint64 offsetSeconds) const { return utcText(_backend.nowMs() + offsetSeconds * 1000); }

// A merged account may still have its user row in the auth service, so the set is asked as well.
bool DesktopSessionBackend::userIsGone(const QString& userId) const {
    return _mergedUsers.contains(userId) || _backend.auth().userJson(userId).is_null();
}

// Scans the codes of every status and returns a copy of the row, or null when none matches.
// Changes to the copy take effect only through writeRow.
Json DesktopSessionBackend::findCode(const QString& code) const {
    for (const Json& row : _backend.rows(kCodes)) {
        if (jsonString(row.value("code", Json())) == code) return row;
    }
    return Json();
}

// Checks the device, then the caller, then the account, and writes only after all three pass. The
// answer is an array with a single row, whose times are the same texts as those stored.
Json DesktopSessionBackend::generatePairingCode(const ProcedureCall& call) {
    const QString deviceId = jsonString(call.args.value("p_device_id", Json()));
    const QString userId = jsonString(call.args.value("p_user_id", Json()));
    if (deviceId.isEmpty()) throw DevError(400, QStringLiteral("22023"), QStringLiteral("p_device_id is required"));
    // Nobody asks for codes in another user's name.
    if (userId != call.userId) throw DevError(403, QStringLiteral("42501"), QStringLiteral("permission denied for function generate_pairing_code"));
    if (userIsGone(userId)) {
        throw DevError(409, QStringLiteral("23503"),
                       QStringLiteral("insert or update on table \"pairing_codes\" violates foreign key constraint "
                                      "\"pairing_codes_user_id_fkey\""),
                       QStringLiteral("Key (user_id)=(%1) is not present in table \"users\".").arg(userId));
    }
    // A new code replaces the device's codes that still wait.
    for (Json row : _backend.rows(kCodes)) {
        if (jsonString(row.value("device_id", Json())) == deviceId && jsonString(row.value("status", Json())) == QLatin1String("pending")) {
            row["status"] = "expired";
            _backend.writeRow(kCodes, row);
        }
    }
    QString code;
    // Draws 0 to 999999 and pads to six digits, so 742 becomes "000742". It draws again while any
    // stored row has that code, even an expired or approved one: the code is the table's primary
    // key, and a repeat would collide with the old row.
    do {
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    } while (!findCode(code).is_null());
    const QString createdAt = nowText();
    const QString expiresAt = nowText(kCodeLifetimeSeconds);
    _backend.writeRow(kCodes, Json{{"code", toStd(code)},
                                   {"user_id", toStd(userId)},
                                   {"device_id", toStd(deviceId)},
                                   {"status", "pending"},
                                   {"approved_by", nullptr},
                                   {"created_at", toStd(createdAt)},
                                   {"expires_at", toStd(expiresAt)}});
    return Json::array({Json{{"out_code", toStd(code)}, {"out_expires_at", toStd(expiresAt)}, {"out_created_at", toStd(createdAt)}}});
}

Json DesktopSessionBackend::approvePairingCode(const ProcedureCall& call) {
    const QString code = jsonString(call.args.value("p_code", Json()));
    const Json row = findCode(code);
    if (row.is_null()) throw DevError(404, QStringLiteral("P0002"), QStringLiteral("pairing code not found"));
    // Only the phone signed in to the code's own account may approve it.
    if (!isOwner(call.userId, row)) {
        throw DevError(403, QStringLiteral("42501"), QStringLiteral("permission denied: the code belongs to another account"));
    }
    // Without a device id from the phone, the caller's user id is recorded as the approver.
    const QString approvedBy = jsonString(call.args.value("p_device_id", Json()), call.userId);
    return approve(code, approvedBy);
}

// Does not check who approves; both callers compare the owner first, and a new caller has to do
// the same. It reads the row afresh and throws before writing anything if the code is unknown,
// used or expired.
Json DesktopSessionBackend::approve(const QString& code, const QString& approvedBy) {
    Json row = findCode(code);
    if (row.is_null()) throw DevError(404, QStringLiteral("P0002"), QStringLiteral("pairing code not found"));
    const bool waiting = jsonString(row.value("status", Json())) == QLatin1String("pending");
    // A code is still good at the exact millisecond of expires_at and refused one later.
    if (!waiting || _backend.nowMs() > msOf(row.value("expires_at", Json()))) {
        throw DevError(400, QStringLiteral("P0001"), QStringLiteral("pairing code expired or already used"));
    }
    // Leaving "pending" is what makes a code work once: a second approval fails the test above.
    row["status"] = "approved";
    row["approved_by"] = toStd(approvedBy);
    _backend.writeRow(kCodes, row);

    const Json deviceId = row.value("device_id", Json());
    // Ends the device's running sessions before the new one is written, so that the device has one
    // active session. The order matters, since the loop would otherwise end the new session as
    // well.
    for (Json session : _backend.rows(kSessions)) {
        if (session.value("device_id", Json()) == deviceId && session.value("is_active", false) == true) {
            session["is_active"] = false;
            _backend.writeRow(kSessions, session);
        }
    }
    // No id is given here; the one returned below is read from the row that writeRow hands back.
    const Json session = _backend.writeRow(kSessions, Json{{"user_id", row.value("user_id", Json())},
                                                           {"device_id", deviceId},
                                                           {"is_active", true},
                                                           {"created_at", toStd(nowText())},
                                                           {"expires_at", toStd(nowText(kSessionSeconds))}});
    return Json{{"status", "approved"}, {"session_id", session.value("id", Json())}};
}

// Answers 404 unless development sign-in is on and the request comes from this machine. Methods
// other than POST get the empty form; a failed approval shows the form again with the reason and
// status 400.
DevReply DesktopSessionBackend::pairingPage(const DevRequest& request) {
    if (!_backend.auth().servesDevelopmentPages(request)) return DevReply::html(404, DevPages::message(QStringLiteral("Not found")));
    if (request.method != "POST") return DevReply::html(200, DevPages::pairingForm({}));
    // A form sends a space as "+" and a real plus as "%2B". The replacement has to precede the
    // percent-decoding below, or a plus in an e-mail address would turn into a space.
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    // Inner spaces are removed, so a code typed as "123 456" is found as "123456".
    const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).remove(QLatin1Char(' ')).trimmed();
    const QString email = form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
    try {
        // The page stands in for the phone of the code's own account: it
        // approves only in the name of the user the code belongs to.
        const Json row = findCode(code);
        // An empty e-mail gives an empty approver, which isOwner refuses. An unknown code skips
        // the owner test so that approve can report it as not found.
        const QString approver = email.isEmpty() ? QString() : _backend.auth().userIdForEmail(email);
        if (!row.is_null() && !isOwner(approver, row)) {
            throw DevError(403, QStringLiteral("42501"), QStringLiteral("the code belongs to another account"));
        }
        approve(code, QStringLiteral("dev-pairing-page"));
    } catch (const DevError& error) {
        return DevReply::html(400, DevPages::pairingForm(QStringLiteral("Not approved: ") + error.message));
    }
    return DevReply::html(200, DevPages::message(QStringLiteral("Approved. The desktop connects within a few seconds.")));
}

void registerDesktopSessionBackend(DevBackend& backend) {
    // Owned by the backend through its QObject parent, so the handlers below may keep the plain
    // pointer as long as the backend lives.
    auto* desktop = new DesktopSessionBackend(backend);

    // The browser arrives here from the provider's redirect and carries no access token, so no
    // user can be demanded.
    backend.registerFunction({QStringLiteral("desktop-oauth-callback"), forwardOAuthCallback, /*requiresUser=*/false});

    // Sessions are created by an approval only; the desktop reads its own and
    // ends or extends them.
    backend.registerTable({.name = kSessions,
                           .columns = columnsOf("id:text! user_id:text! device_id:text! is_active created_at:timestamp "
                                                "expires_at:timestamp"),
                           .accessRule =
                               [](const QString& userId, const Json& row, TableOperation operation) {
                                   // Insert and remove are refused even for the owner. What an
                                   // owner's update may contain is decided by checkChange below.
                                   if (operation == TableOperation::insert || operation == TableOperation::remove) return false;
                                   return isOwner(userId, row);
                               },
                           .fillDefaults = [&backend](Json& row, const QString&) {
                               // Fills in absent fields only; a field present as null keeps its
                               // null.
                               if (!row.contains("is_active")) row["is_active"] = true;
                               if (!row.contains("created_at")) row["created_at"] = toStd(utcText(backend.nowMs()));
                           },
                           .checkChange = [&backend](const QString&, const Json& before, const Json& after) {
                               checkSessionChange(backend, before, after);
                           }});
    backend.registerTable({.name = kLogins,
                           .uniqueKeys = {{QStringLiteral("user_id"), QStringLiteral("device_id")}},
                           .columns = columnsOf("id:text! user_id:text! device_id:text! login_method:text device_name:text "
                                                "login_expires_at:timestamp last_renewed_at:timestamp created_at:timestamp")});
    backend.registerTable({.name = kDevices,
                           .uniqueKeys = {{QStringLiteral("user_id"), QStringLiteral("device_id")}},
                           .columns = columnsOf("id:text! user_id:text! device_id:text! platform:text last_seen_at:timestamp "
                                                "created_at:timestamp")});
    // Codes are written by the procedures alone; their owner reads the status.
    backend.registerTable({.name = kCodes,
                           .primaryKey = {QStringLiteral("code")},
                           .columns = columnsOf("code:text! user_id:text! device_id:text! status:text approved_by:text "
                                                "created_at:timestamp expires_at:timestamp"),
                           .accessRule = [](const QString& userId, const Json& row, TableOperation operation) {
                               // Refusing writes to the owner too keeps a client from setting its
                               // own code to "approved" over REST and so passing by approve.
                               return operation == TableOperation::read && isOwner(userId, row);
                           }});

    backend.registerProcedure({QStringLiteral("generate_pairing_code"),
                               [desktop](const ProcedureCall& call) { return desktop->generatePairingCode(call); }});
    backend.registerProcedure({QStringLiteral("approve_pairing_code"),
                               [desktop](const ProcedureCall& call) { return desktop->approvePairingCode(call); }});
    backend.registerPage({QStringLiteral("/dev/pairing"), [desktop](const DevRequest& request) { return desktop->pairingPage(request); }});
}

}  // namespace quillet::devbackend
