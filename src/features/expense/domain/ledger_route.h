#pragma once

#include <QString>
#include <QVariant>

namespace quillet {

// Where a ledger row or action leads: a router path and the extra value the
// router hands to the opened page (invalid when there is none).
struct LedgerRoute {
    QString path;
    QVariant extra;
};

}  // namespace quillet
