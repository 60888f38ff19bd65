/*
 * Hands addresses to the desktop's own handler; canLaunch accepts valid http and https ones, and
 * launch leaves that check to callers.
 */
#include "widgets/url_launcher.h"

#include <QDesktopServices>

namespace quillet {

bool UrlLauncher::canLaunch(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool UrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace quillet
