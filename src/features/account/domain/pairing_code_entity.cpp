/*
 * Turns one JSON row that carries a pairing code into a PairingCodeEntity, throwing Error as soon
 * as a needed field cannot be used.
 */
#include "features/account/domain/pairing_code_entity.h"

#include "base/error.h"
#include "core/time/instant.h"

namespace quillet {

namespace {

constexpr qint64 kDefaultCodeLifetimeSeconds = 300;

// An absent key, a null and a value of another type all count as missing; only text that does not
// parse is quoted back in the message.
Instant requiredTime(const Json& row, const char* key) {
    const Json value = row.value(key, Json());
    if (!value.is_string()) throw Error(QStringLiteral("%1 is missing").arg(QLatin1String(key)));
    const std::optional<Instant> parsed = Instant::parse(jsonString(value));
    if (!parsed) throw Error(QStringLiteral("%1 is not a time: %2").arg(QLatin1String(key), jsonString(value)));
    return *parsed;
}

}  // namespace

PairingCodeEntity PairingCodeEntity::fromGenerateRpcRow(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("pairing code row is not an object"));
    const Json code = row.value("out_code", Json());
    if (code.is_null()) throw Error(QStringLiteral("out_code is missing"));
    const Instant expiresAt = requiredTime(row, "out_expires_at");
    const Json created = row.value("out_created_at", Json());
    // An expiry of 12:05:00 without a creation time gives 12:00:00.
    const Instant createdAt = created.is_null()
                                  ? expiresAt.addMicroseconds(-kDefaultCodeLifetimeSeconds * 1'000'000)
                                  : requiredTime(row, "out_created_at");
    // A numeric code is written out as text, 482913 becoming "482913".
    return {code.is_string() ? jsonString(code) : QString::fromStdString(code.dump()), createdAt.toDateTime(),
            expiresAt.toLocal().toDateTime()};
}

}  // namespace quillet
