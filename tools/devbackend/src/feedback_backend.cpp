/*
 * Validates one posted JSON message, counts the sender's recent rows and stores the message as a
 * new row. Control runs straight through submitFeedback: shape and field checks first, then the
 * hourly count over the stored table, then a single write. The table itself is the rate limiter's
 * memory, so no separate counter has to be kept in step with it. Both the count and the row's
 * creation time come from the backend's clock, which lets a changed clock move the window.
 * Registration puts the table and the function into the same backend, and the function needs both.
 */
#include "feedback_backend.h"

#include "dev_backend.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace quillet::devbackend {

namespace {

const QString kFeedbackTable = QStringLiteral("app_feedback");
// The window slides: a row aged exactly 3,600,000 ms no longer counts, one aged 3,599,999 ms still
// does.
constexpr qint64 kFeedbackHourMs = 60LL * 60 * 1000;

DevReply feedbackRefusal(int status, const char* code, const char* message) {
    return DevReply::json(status, Json{{"code", code}, {"message", message}});
}

// Absent and null both pass as "no value"; a number, boolean, list or object fails.
bool optionalText(const Json& body, const char* key) { return !body.contains(key) || body[key].is_null() || body[key].is_string(); }

// Gives an empty string for a missing key and for a value that is not text. Where the two must be
// told apart, check the type first, as the message and contact_email checks do.
QString textOf(const Json& body, const char* key) {
    return body.contains(key) && body[key].is_string() ? fromStd(body[key].get<std::string>()) : QString();
}

// The first failing check decides the status and code, so reordering the checks changes what a
// client sees for a body with several mistakes. Nothing is stored before the last check has
// passed.
DevReply submitFeedback(const FunctionRequest& request) {
    if (request.method != "POST") return feedbackRefusal(405, "method_not_allowed", "Only POST is accepted");
    const Json body = parseJson(request.body);
    if (!body.is_object()) return feedbackRefusal(400, "invalid_body", "The body must be a JSON object");

    static const QStringList types = {QStringLiteral("feature"), QStringLiteral("improvement"), QStringLiteral("bug")};
    if (!body.contains("type") || !body["type"].is_string() || !types.contains(textOf(body, "type")))
        return feedbackRefusal(400, "invalid_type", "type must be feature, improvement or bug");
    if (!body.contains("message") || !body["message"].is_string())
        return feedbackRefusal(400, "empty_message", "message is required");
    // Trimming comes before both the empty and the length check, so blanks alone count as empty
    // and surrounding blanks do not use up the limit. The size is in UTF-16 units: an emoji
    // outside the basic plane counts as two.
    const QString message = textOf(body, "message").trimmed();
    if (message.isEmpty()) return feedbackRefusal(400, "empty_message", "message is required");
    if (message.size() > kDevFeedbackMaxMessageLength)
        return feedbackRefusal(413, "message_too_long", "message is longer than 2000 characters");
    // The type check must stay ahead of the value() call below, which throws when the stored value
    // is not a boolean. An explicit null is refused here too; leaving the key out means false.
    if (body.contains("contact_consent") && !body["contact_consent"].is_boolean())
        return feedbackRefusal(400, "invalid_body", "contact_consent must be true or false");
    const bool consent = body.value("contact_consent", false);
    if (!optionalText(body, "contact_email")) return feedbackRefusal(400, "invalid_email", "contact_email must be a text");
    const QString email = textOf(body, "contact_email").trimmed();
    if (!email.isEmpty()) {
        static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                                QRegularExpression::UseUnicodePropertiesOption);
        if (!pattern.match(email).hasMatch()) return feedbackRefusal(400, "invalid_email", "contact_email is not an e-mail address");
        // Consent matters once there is an address: consent without an e-mail passes, an e-mail
        // without consent does not.
        if (!consent) return feedbackRefusal(400, "contact_consent_required", "an e-mail needs the consent");
    }
    const QString deviceId = textOf(body, "device_id").trimmed();
    if (deviceId.isEmpty()) return feedbackRefusal(400, "invalid_device_id", "device_id is required");
    for (const char* key : {"app_version", "platform", "os", "os_version", "locale", "source_screen"})
        if (!optionalText(body, key)) return feedbackRefusal(400, "invalid_body", "a text field holds another value");
    // A missing key becomes an empty object, but an explicit null stays null and is refused.
    const Json diagnostics = body.value("diagnostics", Json::object());
    if (!diagnostics.is_object() || int(diagnostics.size()) > kDevFeedbackMaxDiagnostics)
        return feedbackRefusal(400, "invalid_diagnostics", "diagnostics must be an object of at most 40 entries");

    DevBackend& backend = request.backend;
    const qint64 now = backend.nowMs();
    int recent = 0;
    // Rows of other devices and rows whose time cannot be read are skipped. With five rows of this
    // device inside the hour the sixth message gets 429; refused messages leave no row and so do
    // not lengthen the wait.
    for (const Json& row : backend.rows(kFeedbackTable)) {
        if (jsonString(row.value("device_id", Json())) != deviceId) continue;
        const QDateTime created = QDateTime::fromString(jsonString(row.value("created_at", Json())), Qt::ISODateWithMs);
        if (created.isValid() && now - created.toMSecsSinceEpoch() < kFeedbackHourMs) ++recent;
    }
    if (recent >= kDevFeedbackPerDeviceHourly) return feedbackRefusal(429, "rate_limited", "too many messages from this device");

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString createdAt = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs);
    Json row{{"id", toStd(id)},
             {"user_id", request.userId.isEmpty() ? Json() : Json(toStd(request.userId))},
             {"type", body["type"]},
             {"message", toStd(message)},
             {"contact_email", email.isEmpty() ? Json() : Json(toStd(email))},
             {"contact_consent", consent},
             {"device_id", toStd(deviceId)},
             {"created_at", toStd(createdAt)}};
    // Absent fields are written as null, so each stored row has the same keys.
    for (const char* key : {"app_version", "platform", "os", "os_version", "locale", "source_screen"})
        row[key] = body.contains(key) ? body[key] : Json();
    // Stored as serialized text, not as a nested object; a reader has to parse it again.
    row["diagnostics"] = diagnostics.dump();
    backend.writeRow(kFeedbackTable, std::move(row));
    return DevReply::json(201, Json{{"feedback", Json{{"id", toStd(id)}, {"created_at", toStd(createdAt)}}}});
}

}  // namespace

void registerFeedbackBackend(DevBackend& backend) {
    // Written only by the function (the hosted one runs with the service
    // role): no caller reads or writes it over REST.
    backend.registerTable({.name = kFeedbackTable,
                           .ownerColumn = QString(),
                           .columns = columnsOf("id:text! user_id:text type:text! message:text! contact_email:text contact_consent "
                                                "device_id:text! app_version:text platform:text os:text os_version:text "
                                                "locale:text source_screen:text diagnostics created_at:timestamp"),
                           .accessRule = [](const QString&, const Json&, TableOperation) { return false; }});
    // Callers without a sign-in are accepted, which is why submitFeedback turns an empty user id
    // into null.
    backend.registerFunction({QStringLiteral("submit-feedback"), submitFeedback, /*requiresUser=*/false});
}

}  // namespace quillet::devbackend
