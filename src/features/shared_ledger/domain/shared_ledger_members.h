#pragma once

#include "base/json.h"
#include "base/result.h"
#include "core/time/instant.h"
#include "features/account/domain/signed_in_account.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

class ProviderContainer;

// A member of a shared group, one row of the group's member list.
struct SharedLedgerMember {
    QString userId;
    QString displayName;
    QString role = QStringLiteral("member");  // "owner", "admin" or "member"
    bool isCurrentUser = false;

    // `user_id` must be text; `email`, `display_name`, `role` and `status`
    // text when present, `is_current_user` a bool. Anything else throws.
    // The name is the display name, else the e-mail, else the short user id.
    static SharedLedgerMember fromMap(const Json& row);
    // Ids longer than 8 characters are cut to 8 and "…".
    static QString shortUserId(const QString& userId);
    // A text in ISO-8601; anything else none.
    static std::optional<Instant> parseDateTime(const Json& value);

    // The name other members see: the trimmed display name; else the user id,
    // cut to 8 characters and "…"; a name with an at sign after its first
    // character shows only the part before it.
    QString publicDisplayName() const;
    bool operator==(const SharedLedgerMember&) const = default;
};

// A group's members from the backend, by group id; a load failure is a
// Failure in the value, which readers treat as "not known".
extern const FutureFamilyProvider<Result<QList<SharedLedgerMember>>, QString> sharedLedgerMembersProvider;

}  // namespace quillet
