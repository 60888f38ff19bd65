/*
 * Joins the web host and an invite code, with one slash before the path however the host ends.
 */
#include "features/shared_ledger/domain/shared_ledger_invite_link.h"

#include "build_config.h"

namespace quillet {

QString sharedLedgerInviteLink(const QString& inviteCode) {
    QString host = QString::fromUtf8(build::kWebHost);
    while (host.endsWith(u'/')) host.chop(1);
    return host + QStringLiteral("/invite/") + inviteCode.trimmed().toUpper();
}

}  // namespace quillet
