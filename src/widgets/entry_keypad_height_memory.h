#pragma once

#include <QHash>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// Remembers how tall the system keyboard was for each window size, so the
// keypad can take the same room. A saved height only grows, and only from a
// rising or steady observation above 200.
class EntryKeypadHeightMemory {
public:
    static EntryKeypadHeightMemory& instance();

    void load(std::shared_ptr<Preferences> preferences);
    static QString geometryKey(QSizeF windowSize);  // "saved_keyboard_height@1280x800"
    void observe(QSizeF windowSize, double insetHeight);
    std::optional<double> observedFor(QSizeF windowSize) const;
    std::optional<double> legacyFallbackFor(QSizeF windowSize) const;

    static inline const QString kPrefix = QStringLiteral("saved_keyboard_height@");
    static inline const QString kLegacyKey = QStringLiteral("saved_keyboard_height");

private:
    void persist(const QString& key, double height);

    std::shared_ptr<Preferences> _preferences;
    QHash<QString, double> _saved;
    std::optional<double> _legacy;
    QHash<QString, double> _lastObserved;
};

}  // namespace quillet
