#pragma once

#include <QString>

namespace quillet::devbackend {

// The plain HTML pages that a person sees in a browser. Every value from a
// request is HTML-escaped.
namespace DevPages {
QString signIn(const QString& attempt, const QString& provider, const QString& defaultEmail);
QString message(const QString& text);
// The form on which a person approves the code the desktop shows; the
// notice (escaped here) tells why the last try failed.
QString pairingForm(const QString& notice);
QString page(const QString& title, const QString& bodyHtml);
}  // namespace DevPages

}  // namespace quillet::devbackend
