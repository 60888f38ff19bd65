#pragma once

#include <QString>

namespace quillet {

// A category of a shared group. A plain value: the rest of the record and
// its store belong to the shared-ledger data.
struct SharedCategory {
    QString id;
    QString groupId;
    QString name;

    bool operator==(const SharedCategory&) const = default;
};

}  // namespace quillet
