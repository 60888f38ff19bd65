#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

namespace quillet::devbackend {

class DevBackend;

// Who belongs to which shared ledger, as the access rules of the shared
// tables ask it: the active members of the member rows (setLookup), and
// members that a test sets here directly.
class SharedLedgerMembership : public QObject {
    Q_OBJECT
public:
    using Lookup = std::function<bool(const QString& groupId, const QString& userId)>;

    explicit SharedLedgerMembership(DevBackend& backend);
    static SharedLedgerMembership& of(DevBackend& backend);

    bool isMember(const QString& groupId, const QString& userId) const;
    void addMember(const QString& groupId, const QString& userId) { _members.insert({groupId, userId}); }
    void removeMember(const QString& groupId, const QString& userId) { _members.remove({groupId, userId}); }
    // A further source of members beside the ones set here.
    void setLookup(Lookup lookup) { _lookup = std::move(lookup); }

private:
    QSet<std::pair<QString, QString>> _members;
    Lookup _lookup;
};

}  // namespace quillet::devbackend
