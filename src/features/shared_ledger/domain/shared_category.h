#pragma once

#include <QString>

namespace quillet {

// A category of a shared group. A plain value: the rest of the record and
// its store belong to the shared-ledger data.
struct SharedCategory {
    QString id;
    QString groupId;
    QString name;
    QString emoji;  // the icon, as categories keep it
    bool isDefault = false;

    bool operator==(const SharedCategory&) const = default;
};

}  // namespace quillet
