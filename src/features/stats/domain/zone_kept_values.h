#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

namespace quillet {

// The last few values worked out from local time, kept per key and time
// zone: each is a local-time conversion or many, and screens ask for the
// same ones on every reload. The zone is the process's TZ (a test that
// switches zones sets it), so a daylight-saving zone keeps values of its own.
// A value stays valid until `capacity` others have been made after it.
template <typename Key, typename Value>
class ZoneKeptValues {
public:
    explicit ZoneKeptValues(std::size_t capacity) : _capacity(capacity) {}

    template <typename Make>
    const Value& of(const Key& key, Make make) {
        const QByteArray zone = qgetenv("TZ");
        for (const Entry& entry : _entries)
            if (entry.key == key && entry.zone == zone) return entry.value;
        if (_entries.size() >= _capacity) _entries.erase(_entries.begin());
        _entries.push_back({key, zone, make()});
        return _entries.back().value;
    }

private:
    struct Entry {
        Key key;
        QByteArray zone;
        Value value;
    };
    std::size_t _capacity;
    std::vector<Entry> _entries;
};

}  // namespace quillet
