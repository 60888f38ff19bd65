#pragma once

#include <QSet>
#include <QString>

namespace quillet {

// The sources of one kind of ledger move that are being moved (or judged)
// right now. One process-wide set per kind; a claim holds its key for one
// move and lets it go on every way out, an exception included.
class LedgerMoveClaims {
public:
    class Claim {
    public:
        Claim(LedgerMoveClaims& claims, QString key) : _claims(claims), _key(std::move(key)) { _claims._keys.insert(_key); }
        ~Claim() { _claims._keys.remove(_key); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

    private:
        LedgerMoveClaims& _claims;
        QString _key;
    };

    bool isHeld(const QString& key) const { return _keys.contains(key); }
    bool isEmpty() const { return _keys.isEmpty(); }

private:
    QSet<QString> _keys;
};

}  // namespace quillet
