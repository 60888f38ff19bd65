/*
 * Keeps import recipes as one JSON object under a single preference key. Lookup and store both
 * start from the same decoding helper, which tells an absent value (an empty object) from an
 * unreadable one (a failure). A lookup then picks out one entry, while a store adds its entry,
 * trims the object to the limit and writes the whole text back. The object is decoded anew on each
 * call, so nothing is held in memory between calls.
 */
#include "features/spreadsheet/data/recipe_cache.h"

#include "base/json.h"
#include "base/log.h"
#include "core/time/now_instant.h"
#include "platform/prefs/preferences.h"

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

constexpr QStringView kRecipeCacheTag = u"RecipeCache";

// The stored object, an empty one when nothing is stored, or why it cannot be read.
Result<Json> recipeCacheObject(const Preferences& preferences) {
    if (!preferences.contains(RecipeCache::preferenceKey)) return Success<Json>{Json::object()};
    const std::optional<QString> stored = preferences.getString(RecipeCache::preferenceKey);
    if (!stored) return Failure(QStringLiteral("the stored value is not a text"));
    Result<Json> decoded = parseJsonResult(stored->toUtf8());
    if (decoded.isFailure()) return decoded;
    if (!decoded.value().is_object()) return Failure(QStringLiteral("the stored value is not a JSON object"));
    return decoded;
}

// An entry without a text savedAt gives the empty string, which sorts before any timestamp, so
// such an entry is the first to go when the cache is trimmed.
std::string recipeCacheSavedAt(const Json& entry) {
    if (!entry.is_object()) return {};
    const auto savedAt = entry.find("savedAt");
    return savedAt != entry.end() && savedAt->is_string() ? savedAt->get<std::string>() : std::string();
}

}  // namespace

const QString RecipeCache::preferenceKey = QStringLiteral("smart_import_recipe_cache_v1");

RecipeCache::RecipeCache(std::shared_ptr<Preferences> preferences) : _preferences(std::move(preferences)) {}

std::optional<ImportRecipe> RecipeCache::get(const QString& fingerprint) const {
    try {
        if (!_preferences->contains(preferenceKey)) return std::nullopt;
        const Result<Json> cache = recipeCacheObject(*_preferences);
        if (cache.isFailure()) {
            log::warning(kRecipeCacheTag, QStringLiteral("get failed: ") + cache.message());
            return std::nullopt;
        }
        // An entry of the wrong shape counts as not found, so the analysis asks for a new recipe
        // and a later put replaces the entry under the same key.
        const auto entry = cache.value().find(toStd(fingerprint));
        if (entry == cache.value().end() || !entry->is_object()) return std::nullopt;
        const auto recipe = entry->find("recipe");
        if (recipe == entry->end() || !recipe->is_object()) return std::nullopt;
        Result<ImportRecipe> parsed = ImportRecipe::fromJson(*recipe);
        if (parsed.isFailure()) return std::nullopt;
        return std::move(parsed).value();
    } catch (const std::exception& error) {
        log::warning(kRecipeCacheTag, QStringLiteral("get failed: ") + messageOf(error));
        return std::nullopt;
    }
}

void RecipeCache::put(const QString& fingerprint, const ImportRecipe& recipe) {
    try {
        Result<Json> read = recipeCacheObject(*_preferences);
        if (read.isFailure()) {
            log::warning(kRecipeCacheTag, QStringLiteral("put failed: ") + read.message());
            return;
        }
        Json cache = std::move(read).value();
        // Assigning by key replaces an entry of the same fingerprint: storing a known layout again
        // renews its savedAt without growing the object.
        cache[toStd(fingerprint)] = Json{{"savedAt", toStd(nowInstant().toIso8601())}, {"recipe", recipe.toJson()}};

        if (cache.size() > std::size_t(maxEntries)) {
            std::vector<std::pair<std::string, std::string>> byAge;  // (savedAt, fingerprint)
            for (const auto& [key, entry] : cache.items()) byAge.emplace_back(recipeCacheSavedAt(entry), key);
            std::stable_sort(byAge.begin(), byAge.end(),
                             [](const auto& left, const auto& right) { return left.first < right.first; });
            // The new entry is already counted: 10 stored and 1 new make 11, so 1 is erased. A
            // stored object that was larger still is brought down to 10 in the same pass.
            const std::size_t excess = cache.size() - std::size_t(maxEntries);
            for (std::size_t i = 0; i < excess; ++i) cache.erase(byAge[i].second);
        }

        if (!_preferences->setString(preferenceKey, QString::fromUtf8(dumpJson(cache))))
            log::warning(kRecipeCacheTag, QStringLiteral("put failed: the preferences file could not be written"));
    } catch (const std::exception& error) {
        log::warning(kRecipeCacheTag, QStringLiteral("put failed: ") + messageOf(error));
    }
}

}  // namespace quillet
