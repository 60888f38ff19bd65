#pragma once

#include "dev_types.h"

#include <vector>

namespace quillet::devbackend {

enum class FaultKind {
    timeout,      // never answer
    serverError,  // answer `status` (5xx) with a plain error body
    errorCode,    // answer `status` with the REST error `code`/`message`
    dropConnection,
    rawBody,      // answer `status` with `body` as it stands (a reply no hosted backend should send)
    delay,        // answer as usual, `delayMs` later (a slow network)
};

// A failure to play on matching requests: every one, or only the n-th.
struct FaultRule {
    FaultKind kind = FaultKind::serverError;
    QByteArray method;   // empty: any
    QString pathPrefix;  // "/rest/v1/sync_expenses"; empty: any
    int status = 500;
    QString code;
    QString message = QStringLiteral("Injected failure");
    QByteArray body;
    int delayMs = 0;  // for `delay`
    int nth = 0;     // 1-based; 0: every matching request
    int times = -1;  // how often it fires; -1: without end
};

class FaultInjector {
public:
    int inject(FaultRule rule);  // an id for remove()
    void remove(int id);
    void clear() { _rules.clear(); }

    // The reply that a matching rule forces, if any.
    std::optional<DevReply> faultFor(const DevRequest& request);
    // How long the reply to the request waits: the sum of the matching delays.
    int delayFor(const DevRequest& request);

private:
    struct Entry;
    // Whether the rule takes this request (counting it and its firings).
    static bool fires(Entry& entry, const DevRequest& request);

    struct Entry {
        int id;
        FaultRule rule;
        int seen = 0;
    };
    std::vector<Entry> _rules;
    int _nextId = 1;
};

}  // namespace quillet::devbackend
