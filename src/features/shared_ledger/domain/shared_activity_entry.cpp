/*
 * Turns activity log rows into entries and actions into their texts and back. fromRow reads the
 * fields before it decides whether to skip the row, so a value of the wrong kind throws even in a
 * row that would have been skipped for an unknown action or a blank id. The action texts come from
 * two arrays indexed by the enum's value.
 */
#include "features/shared_ledger/domain/shared_activity_entry.h"

#include "base/error.h"

#include <array>

namespace quillet {

namespace {

// Both arrays must keep the enum's order and length: movedIn is 3 and picks "moved_in" here and
// "movedIn" below. A new action needs an entry in each.
constexpr std::array<const char16_t*, 5> kActivityWireWords = {u"added", u"edited", u"deleted", u"moved_in",
                                                               u"moved_out"};
constexpr std::array<const char16_t*, 5> kActivityActionNames = {u"added", u"edited", u"deleted", u"movedIn",
                                                                 u"movedOut"};

std::optional<QString> activityTextOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw Error(QStringLiteral("Invalid shared activity ") + QString::fromLatin1(key));
    return jsonString(*it);
}

// Absent and blank text both become empty, so one isEmpty test covers them.
QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

}  // namespace

QString sharedActivityActionWire(SharedActivityAction action) {
    return QString::fromUtf16(kActivityWireWords[size_t(action)]);
}

std::optional<SharedActivityAction> sharedActivityActionFromWire(const std::optional<QString>& word) {
    if (!word) return std::nullopt;
    // The index of the matching word is the action's value: "deleted" is found at 2.
    for (size_t i = 0; i < kActivityWireWords.size(); ++i)
        if (*word == QString::fromUtf16(kActivityWireWords[i])) return SharedActivityAction(i);
    return std::nullopt;
}

QString toString(SharedActivityAction action) {
    return QStringLiteral("SharedActivityAction.") + QString::fromUtf16(kActivityActionNames[size_t(action)]);
}

std::optional<SharedActivityEntry> SharedActivityEntry::fromRow(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Shared activity row is not an object"));
    const std::optional<SharedActivityAction> action = sharedActivityActionFromWire(activityTextOf(row, "action"));
    const QString id = trimmedOrEmpty(activityTextOf(row, "id"));
    const QString groupId = trimmedOrEmpty(activityTextOf(row, "group_id"));
    const QString actor = trimmedOrEmpty(activityTextOf(row, "actor_user_id"));
    const std::optional<QString> createdText = activityTextOf(row, "created_at");
    // Read only for the kind check; the value is not kept.
    activityTextOf(row, "target_cloud_id");
    const std::optional<QString> store = activityTextOf(row, "summary_store");
    const auto amount = row.find("summary_amount");
    if (amount != row.end() && !amount->is_null() && !amount->is_number())
        throw Error(QStringLiteral("Invalid shared activity summary_amount"));
    const std::optional<Instant> createdAt = createdText ? Instant::parse(*createdText) : std::nullopt;
    // The group id is required here although the entry does not carry it.
    if (!action || id.isEmpty() || groupId.isEmpty() || actor.isEmpty() || !createdAt) return std::nullopt;
    SharedActivityEntry entry;
    entry.id = id;
    entry.actorUserId = actor;
    entry.action = *action;
    // A store of blanks only becomes a present but empty text, which differs from an absent one.
    if (store) entry.summaryStore = store->trimmed();
    // A null amount passed the kind check above and leaves the field unset.
    if (amount != row.end() && amount->is_number()) entry.summaryAmount = amount->get<double>();
    entry.createdAt = createdAt->toLocal();
    return entry;
}

}  // namespace quillet
