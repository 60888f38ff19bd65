/*
 * Keeps keyboard heights in memory under a key made of the rounded window size and writes new ones
 * through to the preferences. `load` adds what was stored earlier, `observe` takes in each
 * reported height, and the two getters answer from memory alone. Before `load` an observed height
 * is remembered, but its write fails with a warning.
 */
#include "widgets/entry_keypad_height_memory.h"

#include "base/log.h"
#include "core/rounding.h"
#include "platform/prefs/preferences.h"

#include <cmath>

namespace quillet {

EntryKeypadHeightMemory& EntryKeypadHeightMemory::instance() {
    static EntryKeypadHeightMemory memory;
    return memory;
}

void EntryKeypadHeightMemory::load(std::shared_ptr<Preferences> preferences) {
    _preferences = std::move(preferences);
    try {
        for (const QString& key : _preferences->keys()) {
            // The legacy key has no "@", so it fails this test and is read on its own below.
            if (!key.startsWith(kPrefix)) continue;
            if (auto height = _preferences->getDouble(key); height && *height > 200) _saved.insert(key, *height);
        }
        if (auto legacy = _preferences->getDouble(kLegacyKey); legacy && *legacy > 200) _legacy = *legacy;
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("EntryKeypadHeightMemory"), QStringLiteral("load 실패: ") + QString::fromUtf8(error.what()));
    }
}

QString EntryKeypadHeightMemory::geometryKey(QSizeF windowSize) {
    return kPrefix + QString::number(std::llround(windowSize.width())) + QLatin1Char('x') +
           QString::number(std::llround(windowSize.height()));
}

void EntryKeypadHeightMemory::observe(QSizeF windowSize, double insetHeight) {
    const QString key = geometryKey(windowSize);
    const double previous = _lastObserved.value(key, 0);
    _lastObserved.insert(key, insetHeight);
    // For one window size, 250 and then 300 are saved in turn; a following 280 is falling and
    // saves nothing, so a keyboard sliding away leaves the 300.
    if (!(insetHeight > 200 && insetHeight >= previous)) return;
    if (auto it = _saved.find(key); it != _saved.end() && insetHeight <= *it) return;
    _saved.insert(key, insetHeight);
    persist(key, insetHeight);
}

std::optional<double> EntryKeypadHeightMemory::observedFor(QSizeF windowSize) const {
    auto it = _saved.find(geometryKey(windowSize));
    if (it == _saved.end()) return std::nullopt;
    return *it;
}

std::optional<double> EntryKeypadHeightMemory::legacyFallbackFor(QSizeF windowSize) const {
    // The old value carries no window size, so it is offered only to a window taller than wide,
    // and only up to half its height: 300 fits 800x1280, but not 400x500.
    if (!_legacy || !(windowSize.width() < windowSize.height()) || *_legacy > windowSize.height() / 2) return std::nullopt;
    return _legacy;
}

void EntryKeypadHeightMemory::persist(const QString& key, double height) {
    if (!_preferences || !_preferences->setDouble(key, height))
        log::warning(QStringLiteral("EntryKeypadHeightMemory"),
                     QStringLiteral("저장 실패(") + key + QStringLiteral("): the preferences file could not be written"));
}

}  // namespace quillet
