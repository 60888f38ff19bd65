#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace quillet {

// The cloud ids this device wrote into one mirror table while refreshes of
// it were under way. A refresh writes its snapshot in chunks with turns of
// the event loop between them, so a save or delete can land after the
// snapshot was read: that row is newer than the snapshot's copy, and the
// refresh neither writes the older copy over it nor hides it. One journal a
// table for the whole process (one connection, one thread).
class MirrorRefreshJournal {
public:
    using Written = std::shared_ptr<QSet<QString>>;

    static MirrorRefreshJournal& of(const QString& table);

    // A record for a refresh that starts now, filled while the refresh holds it.
    Written open();
    // Tells every open record; nothing when no refresh runs or the id is empty.
    void noteWrite(const QString& cloudId);

private:
    std::vector<std::weak_ptr<QSet<QString>>> _open;
};

}  // namespace quillet
