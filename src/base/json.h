#pragma once

// The one JSON type of the program: ordered (keeps key order, so payloads go
// out in the order peers expect) and typed (keeps 5.0 apart from 5).
#include "base/json_fwd.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace quillet {

inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Text of a JSON string value (or the fallback); the value as a number when it is
// one or a numeric string (or the fallback); parsing that never throws (a
// discarded value on malformed text); compact UTF-8 output.

inline QString jsonString(const Json& value, const QString& fallback = {}) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : fallback;
}

inline double jsonNumber(const Json& value, double fallback = 0.0) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return parsed;
    }
    return fallback;
}

// Deeper nesting than any reply, file or payload of ours needs; a hostile
// text nested thousands deep would otherwise exhaust the stack of whatever
// walks the value afterwards (copies, dumps, comparisons).
inline constexpr int kMaxJsonDepth = 512;

// Whether arrays and objects nest past `limit`, counted outside strings.
inline bool jsonNestsDeeperThan(const QByteArray& text, int limit) {
    int depth = 0;
    bool inString = false;
    const char* end = text.constData() + text.size();
    for (const char* at = text.constData(); at != end; ++at) {
        const char c = *at;
        if (inString) {
            if (c == '\\') {
                if (++at == end) break;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The value of the text, or a Failure that says why there is none.
inline Result<Json> parseJsonResult(const QByteArray& text) {
    if (jsonNestsDeeperThan(text, kMaxJsonDepth)) {
        return Failure(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    }
    try {
        return Success<Json>{Json::parse(text.constData(), text.constData() + text.size())};
    } catch (const Json::exception& error) {
        return Failure(QStringLiteral("Malformed JSON: ") + QString::fromUtf8(error.what()));
    }
}

// A discarded value for malformed text or nesting past kMaxJsonDepth.
inline Json parseJson(const QByteArray& text) {
    if (jsonNestsDeeperThan(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text.constData(), text.constData() + text.size(), nullptr, /*allow_exceptions=*/false);
}

inline QByteArray dumpJson(const Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}


}  // namespace quillet

// Lets a QString go into and come out of a Json value directly.
QT_BEGIN_NAMESPACE
inline void to_json(quillet::Json& json, const QString& text) { json = text.toStdString(); }
inline void from_json(const quillet::Json& json, QString& text) {
    text = QString::fromStdString(json.get<std::string>());
}
QT_END_NAMESPACE
