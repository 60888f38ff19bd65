#pragma once

namespace quillet::devbackend {

class DevBackend;

// The backend side of personal synchronisation: the eighteen per-user
// `sync_` tables and the "expense-images" bucket. Every row and object is the
// signed-in user's own. (The desktop-session rows that the session checks
// read and extend belong to desktop_session_backend.)
void registerPersonalSyncBackend(DevBackend& backend);

}  // namespace quillet::devbackend
