#pragma once

#include <QString>

namespace quillet {

// Coarse classes that stand in for raw values in analytics events, so that no
// amount and no text length leaves the machine. The bounds are the same for
// every currency.
QString amountBucket(qint64 amount);
QString lengthBucket(qint64 characters);

}  // namespace quillet
