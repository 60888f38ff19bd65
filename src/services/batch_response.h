#pragma once

#include "services/parsed_payment_data.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The result of one text of a batch, matched to its text by the id the
// caller chose. Errors the client itself writes: "Parse error", "Unknown
// error", "API call failed", "TRANSPORT_ERROR"; the proxy adds its own, such
// as "RATE_LIMITED".
template <typename T>
struct BatchResultItem {
    QString id;
    bool success = false;
    std::optional<T> data;        // on success
    std::optional<QString> error;  // on failure
};

// A batch reply: the items in the reply's order (ids it left out have no
// item) and the usage counters of the proxy.
struct BatchResponse {
    QList<BatchResultItem<QList<ParsedPaymentData>>> items;
    int processed = 0;
    int rateLimited = 0;
    int dailyCount = 0;
    int dailyLimit = 2;
    int dailyRemaining = 0;
    int monthlyCount = 0;
    int monthlyLimit = 30;
    int monthlyRemaining = 0;

    // Every item of the request failed with `error`, with the default usage.
    static BatchResponse allFailed(const QStringList& ids, const QString& error);
};

}  // namespace quillet
