/*
 * Turns the backend's JSON rows of category budget history into typed values, and those values
 * into rows for the local mirror table. The list conversion runs the single-row one for each row,
 * which first collects the members it needs and then converts them one by one. The mirror row is
 * built by position against the column list, so a change to the columns has to be made in both,
 * and in the equality test as well.
 */
#include "features/shared_ledger/data/shared_category_budget_history_values.h"

#include "base/error.h"
#include "base/json.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/data/shared_history_values.h"

namespace quillet {

namespace {

// The members a history row is read from, found in one walk over the row
// (the first of a repeated name, as a lookup finds it); absent reads as null.
struct HistoryMembers {
    const Json* groupId = nullptr;
    const Json* categoryId = nullptr;
    const Json* amount = nullptr;
    const Json* cloudId = nullptr;
    const Json* deletedAt = nullptr;
    const Json* sourceDevice = nullptr;
    const Json* createdAt = nullptr;
    const Json* updatedAt = nullptr;

    // The pointers lead into `row`, so it has to outlive this object.
    explicit HistoryMembers(const Json& row) {
        // A default Json is null, and being static it stays valid after the constructor returns.
        static const Json kAbsent;
        const std::pair<const char*, const Json**> names[] = {
            {"group_id", &groupId},     {"shared_category_id", &categoryId}, {"budget_amount", &amount},
            {"cloud_id", &cloudId},     {"deleted_at", &deletedAt},          {"source_device", &sourceDevice},
            {"created_at", &createdAt}, {"updated_at", &updatedAt}};
        for (auto it = row.begin(); it != row.end(); ++it)
            for (const auto& [name, member] : names)
                if (!*member && it.key() == name) {
                    *member = &*it;
                    break;
                }
        // From here on no pointer is null, which lets fromRemote dereference each of them
        // unchecked.
        for (const auto& [name, member] : names)
            if (!*member) *member = &kAbsent;
    }
};

// The stored text of a backend time and the instant it orders by, from one
// parse: what shared_history::timeText and shared_history::timeOf give.
struct ReadTime {
    // Unset only for a null or absent value, which tells fromRemote to fill in the current time.
    std::optional<QString> text;
    Instant instant = Instant::fromMillisecondsSinceEpoch(0, true);
};

ReadTime readBudgetHistoryTime(const Json& value) {
    if (value.is_null()) return {};
    const QString text = value.is_string() ? jsonString(value) : fromStd(value.dump());
    const std::optional<Instant> parsed = Instant::parse(text);
    // Text that does not parse is stored unchanged, and the instant stays at the epoch.
    if (!parsed) return {text};
    ReadTime time{parsed->toLocal().toIso8601()};
    if (value.is_string()) time.instant = *parsed;  // a number's text is stored, but orders as the epoch
    return time;
}

}  // namespace

// Throws on a row that is not an object, which also ends fromRemoteRows, so one such row fails the
// whole batch instead of being dropped.
SharedCategoryBudgetHistoryValues SharedCategoryBudgetHistoryValues::fromRemote(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("A category budget history row is not an object"));
    const HistoryMembers members(row);
    SharedCategoryBudgetHistoryValues values;
    values.groupId = jsonString(*members.groupId);
    values.categoryId = jsonString(*members.categoryId);
    values.amount = shared_history::truncated(*members.amount);
    values.cloudId = jsonString(*members.cloudId);
    if (!members.deletedAt->is_null()) values.deletedAt = shared_history::timeText(*members.deletedAt).toString();
    const Json& source = *members.sourceDevice;
    // A missing or non-text source device is stored as 'desktop'.
    values.sourceDevice = source.is_string() ? jsonString(source) : QStringLiteral("desktop");
    // As shared_history::appendBookkeeping writes them.
    const Json& created = *members.createdAt;
    const Json& updated = *members.updatedAt;
    const ReadTime createdTime = readBudgetHistoryTime(created);
    // When both members hold the same JSON value, the text from the first parse is reused. Two
    // null or absent members count as equal too, and leave both texts unset.
    const std::optional<QString> updatedText = updated == created ? createdTime.text : readBudgetHistoryTime(updated).text;
    // The clock is read at most once, and only if a time is missing. A row with neither time thus
    // gets one identical stamp in both columns.
    const QString now = createdTime.text && updatedText ? QString() : nowInstant().toIso8601();
    values.createdAt = createdTime.text.value_or(now);
    values.updatedAt = updatedText.value_or(now);
    // Not touched by the fallback above: a row without a created time stores the current time as
    // text but still orders as the epoch.
    values.createdInstant = createdTime.instant;
    return values;
}

std::vector<SharedCategoryBudgetHistoryValues> SharedCategoryBudgetHistoryValues::fromRemoteRows(
    const std::vector<Json>& rows) {
    std::vector<SharedCategoryBudgetHistoryValues> histories;
    histories.reserve(rows.size());
    for (const Json& row : rows) histories.push_back(fromRemote(row));
    return histories;
}

const QStringList& SharedCategoryBudgetHistoryValues::mirrorColumns() {
    static const QStringList columns{QStringLiteral("group_id"),      QStringLiteral("shared_category_id"),
                                     QStringLiteral("budget_amount"), QStringLiteral("cloud_id"),
                                     QStringLiteral("is_dirty"),      QStringLiteral("deleted_at"),
                                     QStringLiteral("source_device"), QStringLiteral("created_at"),
                                     QStringLiteral("updated_at")};
    return columns;
}

Row SharedCategoryBudgetHistoryValues::mirrorRow() const {
    const QStringList& columns = mirrorColumns();
    // In the exact order of mirrorColumns(), since the loop below pairs the two by index; the
    // literal 0 lands in is_dirty.
    const QVariant values[] = {groupId, categoryId, nullable(amount), cloudId, 0, nullable(deletedAt),
                               sourceDevice, createdAt, updatedAt};
    Row row;
    row.reserve(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) row.append(columns[i], values[i]);
    return row;
}

// createdInstant is left out because no mirror column holds it: rows that differ only there would
// be stored identically.
bool SharedCategoryBudgetHistoryValues::operator==(const SharedCategoryBudgetHistoryValues& other) const {
    return groupId == other.groupId && categoryId == other.categoryId && amount == other.amount &&
           cloudId == other.cloudId && deletedAt == other.deletedAt && sourceDevice == other.sourceDevice &&
           createdAt == other.createdAt && updatedAt == other.updatedAt;
}

}  // namespace quillet
