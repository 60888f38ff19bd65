#pragma once

#include <QString>

namespace quillet {

// What the create screen hands back: the ledger name, trimmed, 1 to 60 characters.
struct SharedLedgerCreateRequest {
    static constexpr int kMaxNameLength = 60;  // blanks count too

    QString name;

    // Whether a typed name may be sent: 1 to 60 characters once trimmed.
    static bool acceptsName(const QString& typed) {
        const qsizetype length = typed.trimmed().size();
        return length >= 1 && length <= kMaxNameLength;
    }
    bool operator==(const SharedLedgerCreateRequest&) const = default;
};

}  // namespace quillet
