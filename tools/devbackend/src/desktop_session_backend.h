#pragma once

#include "dev_types.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace quillet::devbackend {

class DevBackend;

// The backend side of the desktop login and session:
// - the OAuth callback function `desktop-oauth-callback`, which forwards only
//   the code (or the provider's error) to the application's scheme;
// - the tables `desktop_sessions`, `desktop_logins`, `user_devices` and
//   `pairing_codes`, each user reaching only their own rows; pairing codes
//   are written by the procedures alone;
// - `generate_pairing_code` for the desktop and `approve_pairing_code` for
//   the phone: only the code's owner may approve it, and the approval creates
//   this PC's desktop session;
// - the page `/dev/pairing`, where a person approves the code that the
//   application shows, as the phone would.
// A user who no longer exists (deleted, or marked merged by a test) gets the
// foreign-key answer `pairing_codes_user_id_fkey` when asking for a code.
class DesktopSessionBackend : public QObject {
    Q_OBJECT
public:
    static constexpr int kCodeLifetimeSeconds = 300;
    static constexpr int kSessionSeconds = 1800;

    explicit DesktopSessionBackend(DevBackend& backend);
    static DesktopSessionBackend& of(DevBackend& backend);

    // The account was merged into another: its user row is gone for the
    // pairing tables' foreign key.
    void markAccountMerged(const QString& userId) { _mergedUsers.insert(userId); }

    Json generatePairingCode(const ProcedureCall& call);
    Json approvePairingCode(const ProcedureCall& call);
    DevReply pairingPage(const DevRequest& request);

    // Marks the code approved and creates the desktop session of its device.
    // The code must still wait; throws DevError otherwise.
    Json approve(const QString& code, const QString& approvedBy);

private:
    Json findCode(const QString& code) const;
    QString nowText(qint64 offsetSeconds = 0) const;
    bool userIsGone(const QString& userId) const;

    DevBackend& _backend;
    QSet<QString> _mergedUsers;
};

void registerDesktopSessionBackend(DevBackend& backend);

}  // namespace quillet::devbackend
