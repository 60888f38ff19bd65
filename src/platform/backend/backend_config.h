#pragma once

#include <QString>
#include <QUrl>

namespace quillet {

// Where the hosted backend lives and the publishable key it expects on every
// request. The application takes both from the build settings.
struct BackendConfig {
    QUrl baseUrl;
    QString publishableKey;
    // Applied to requests that name no time limit of their own, so that no
    // request waits forever on a silent network.
    int defaultTimeoutMs = 60000;
    // The session is refreshed this long before its access token expires.
    int refreshMarginMs = 60000;

    static BackendConfig fromBuildSettings();
};

// Per-request choices.
struct RequestOptions {
    int timeoutMs = 0;  // 0: the client's default
};

}  // namespace quillet
