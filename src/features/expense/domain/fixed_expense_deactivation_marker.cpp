/*
 * Turns a switched-off template's values into JSON text and back, and keeps that text in the
 * preferences under a key per template. Reading is lenient: damaged fields are dropped one by one,
 * and a failing store looks the same as an absent marker. The registration service can therefore
 * carry on without one.
 */
#include "features/expense/domain/fixed_expense_deactivation_marker.h"

#include "base/json.h"
#include "platform/prefs/preferences.h"

namespace quillet {

namespace {

// Stored keys begin with this text, so changing it would leave existing markers unfound.
const QString kKeyPrefix = QStringLiteral("fixed_expense_deactivated_at.");

}  // namespace

QString FixedExpenseDeactivationMarker::keyFor(const QString& fixedExpenseId) { return kKeyPrefix + fixedExpenseId; }

FixedExpenseDeactivationMarker FixedExpenseDeactivationMarker::of(const FixedExpense& fixedExpense, const Instant& at) {
    // The values follow the snapshot's field order, which ends with the template's name as store.
    return {at.toLocal().toIso8601(),
            FixedExpenseDeactivationSnapshot{double(fixedExpense.amount),
                                             fixedExpense.categoryId.value_or(QStringLiteral("other")),
                                             fixedExpense.paymentDay, fixedExpense.name}};
}

FixedExpenseDeactivationMarker FixedExpenseDeactivationMarker::parse(const QString& text) {
    const Json json = parseJson(text.toUtf8());
    if (!json.is_object() || !json.contains("at") || !json["at"].is_string()) return {text, std::nullopt};
    // Each field is taken only if its type fits, and otherwise stays unset. A paymentDay of 5.0 is
    // dropped, as it is not an integer, while amount accepts 500 and 500.0 alike. An object with
    // nothing but "at" still gives a snapshot, one without values.
    FixedExpenseDeactivationSnapshot snapshot;
    if (json.contains("amount") && json["amount"].is_number()) snapshot.amount = json["amount"].get<double>();
    if (json.contains("categoryId") && json["categoryId"].is_string()) snapshot.categoryId = jsonString(json["categoryId"]);
    if (json.contains("paymentDay") && json["paymentDay"].is_number_integer()) snapshot.paymentDay = json["paymentDay"].get<int>();
    if (json.contains("store") && json["store"].is_string()) snapshot.store = jsonString(json["store"]);
    return {jsonString(json["at"]), snapshot};
}

// Unset fields are left out rather than written as null, so parse finds them unset again.
QString FixedExpenseDeactivationMarker::toText() const {
    Json json{{"at", toStd(at)}};
    if (snapshot) {
        if (snapshot->store) json["store"] = toStd(*snapshot->store);
        if (snapshot->amount) json["amount"] = *snapshot->amount;
        if (snapshot->categoryId) json["categoryId"] = toStd(*snapshot->categoryId);
        if (snapshot->paymentDay) json["paymentDay"] = *snapshot->paymentDay;
    }
    return QString::fromUtf8(dumpJson(json));
}

FixedExpenseDeactivationMarkers::FixedExpenseDeactivationMarkers(std::shared_ptr<Preferences> preferences)
    : _preferences(std::move(preferences)) {}

std::optional<FixedExpenseDeactivationMarker> FixedExpenseDeactivationMarkers::read(const QString& fixedExpenseId) const {
    if (!_preferences) return std::nullopt;
    try {
        const std::optional<QString> stored = _preferences->getString(FixedExpenseDeactivationMarker::keyFor(fixedExpenseId));
        if (!stored) return std::nullopt;
        return FixedExpenseDeactivationMarker::parse(*stored);
    } catch (...) {
        return std::nullopt;
    }
}

void FixedExpenseDeactivationMarkers::write(const QString& fixedExpenseId, const FixedExpenseDeactivationMarker& marker) {
    if (!_preferences) return;
    try {
        // An exception is dropped here, so a marker that cannot be stored does not stop the
        // withdrawal that follows.
        _preferences->setString(FixedExpenseDeactivationMarker::keyFor(fixedExpenseId), marker.toText());
    } catch (...) {
    }
}

void FixedExpenseDeactivationMarkers::clear(const QString& fixedExpenseId) {
    if (!_preferences) return;
    try {
        _preferences->remove(FixedExpenseDeactivationMarker::keyFor(fixedExpenseId));
    } catch (...) {
    }
}

}  // namespace quillet
