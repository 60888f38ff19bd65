#pragma once

#include "platform/state/provider.h"

#include <QUrl>

namespace quillet {

// Opens web pages in the system browser. Screens go through the provider so
// that tests record what would have opened instead of starting a browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the system can open it at all (a web address).
    virtual bool canLaunch(const QUrl& url) const;
    // False when the system did not open it.
    virtual bool launch(const QUrl& url);
};

inline const Provider<UrlLauncher> urlLauncherProvider{[](Ref&) { return std::make_shared<UrlLauncher>(); },
                                                       QStringLiteral("urlLauncherProvider")};

}  // namespace quillet
