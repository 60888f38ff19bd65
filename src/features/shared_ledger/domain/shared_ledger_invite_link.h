#pragma once

#include <QString>

namespace quillet {

// The link that opens an invite on the product's web host: "/invite/" and
// the code, trimmed and in capitals.
QString sharedLedgerInviteLink(const QString& inviteCode);

}  // namespace quillet
