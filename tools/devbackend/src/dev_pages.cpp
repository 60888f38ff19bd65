/*
 * Builds complete HTML pages as strings: each of the specific pages prepares a body fragment and
 * passes it to page for the common frame. Text from callers is escaped where it enters a fragment,
 * since page cannot tell markup from text.
 */
#include "dev_pages.h"

namespace quillet::devbackend::DevPages {

// Escapes the title but inserts `bodyHtml` as it stands, so the caller must have escaped the
// values in it. Both go in with one arg call, which replaces in a single pass: a "%1" inside the
// body is left alone.
QString page(const QString& title, const QString& bodyHtml) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:28em;margin:4em auto;}"
                          "input,button{font-size:1em;padding:.4em;margin:.2em 0;width:100%;}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), bodyHtml);
}

// The hidden field carries `attempt` through the browser, so the posted form names the sign-in it
// belongs to. Escaping also covers double quotes, which keeps a value inside its attribute.
QString signIn(const QString& attempt, const QString& provider, const QString& defaultEmail) {
    const QString form = QStringLiteral(
                             "<p>Development sign-in standing in for <b>%1</b>.</p>"
                             "<form method=\"post\" action=\"/auth/v1/dev/sign-in\">"
                             "<input type=\"hidden\" name=\"attempt\" value=\"%2\">"
                             "<label>E-mail <input name=\"email\" value=\"%3\"></label>"
                             "<button type=\"submit\">Sign in</button></form>")
                             .arg(provider.toHtmlEscaped(), attempt.toHtmlEscaped(), defaultEmail.toHtmlEscaped());
    return page(QStringLiteral("Sign in to Quillet"), form);
}

QString message(const QString& text) { return page(QStringLiteral("Quillet development backend"), QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped())); }

QString pairingForm(const QString& notice) {
    // Without a notice the paragraph is left out altogether, not shown empty.
    const QString noticeHtml = notice.isEmpty() ? QString() : QStringLiteral("<p><b>%1</b></p>").arg(notice.toHtmlEscaped());
    return page(QStringLiteral("Approve a desktop"),
                noticeHtml + QStringLiteral("<p>Enter the code that the desktop application shows, as the phone would, "
                                            "and the e-mail of the account signed in on that phone.</p>"
                                            "<form method=\"post\" action=\"/dev/pairing\">"
                                            "<label>Signed in on the phone as <input name=\"email\"></label>"
                                            "<label>Code <input name=\"code\" autocomplete=\"off\"></label>"
                                            "<button type=\"submit\">Approve</button></form>"));
}

}  // namespace quillet::devbackend::DevPages
