/*
 * Serves the update-configuration table of the development backend and a page for switching what
 * it holds. A request to the page clears the table and then writes at most one row, so the rows in
 * place belong to the last choice made. Rows pass through addAppUpdateConfig, which fills in
 * defaults before storing them, while clients may only read the result.
 */
#include "app_update_backend.h"

#include "auth_service.h"
#include "dev_backend.h"
#include "dev_pages.h"

#include <QDateTime>
#include <QUuid>

namespace quillet::devbackend {

namespace {

const QString kAppUpdateTable = QStringLiteral("app_update_config");

// The user and the row are ignored, so reading is open to callers who are not signed in, and every
// other operation is refused.
bool readOnlyForClients(const QString&, const Json&, TableOperation operation) { return operation == TableOperation::read; }

// The prompts a person can ask for, each replacing the rows before it.
DevReply appUpdatePage(DevBackend& backend, const DevRequest& request) {
    // Checked before the query is looked at, so a refused request can neither see the menu nor
    // clear the table.
    if (!backend.auth().servesDevelopmentPages(request)) return DevReply::html(404, DevPages::message(QStringLiteral("Not found")));
    const QString show = request.query.queryItemValue(QStringLiteral("show"));
    if (show.isEmpty()) {
        return DevReply::html(
            200, DevPages::page(QStringLiteral("Update prompts"),
                                QStringLiteral("<p>The desktop reads these at its next start (or six hours after the last read).</p>"
                                               "<p><a href=\"/dev/app-update?show=recommended\">A recommended update</a></p>"
                                               "<p><a href=\"/dev/app-update?show=forced\">A forced update</a></p>"
                                               "<p><a href=\"/dev/app-update?show=latest\">A newer desktop version only (the sidebar's badge)</a></p>"
                                               "<p><a href=\"/dev/app-update?show=none\">No configuration</a></p>")));
    }
    // Clearing comes before the choice is examined: "none", like a value that matches no branch
    // below, simply leaves the table empty.
    for (const Json& row : backend.rows(kAppUpdateTable)) backend.deleteRow(kAppUpdateTable, row);
    if (show == QLatin1String("recommended")) {
        addAppUpdateConfig(backend, Json{{"platform", "windows"}, {"latest_version", "99.0.0"}, {"recommended_version", "99.0.0"},
                                         {"recommended_title", "A new Quillet is here"},
                                         {"recommended_message", "Faster statistics and shared ledgers."}});
    } else if (show == QLatin1String("forced")) {
        // Raises min_version and leaves recommended_version at its 0.0.0 default; the recommended
        // branch does the reverse.
        addAppUpdateConfig(backend, Json{{"platform", "windows"}, {"min_version", "99.0.0"}, {"latest_version", "99.0.0"}});
    } else if (show == QLatin1String("latest")) {
        addAppUpdateConfig(backend, Json{{"platform", "windows"}, {"latest_version", "99.0.0"}});
    }
    return DevReply::html(200, DevPages::message(QStringLiteral("The update configuration now shows: ") + show));
}

}  // namespace

void registerAppUpdate(DevBackend& backend) {
    backend.registerTable({.name = kAppUpdateTable,
                           .ownerColumn = QString(),
                           .columns = columnsOf("id:text! platform:text min_version:text force_update_title:text force_update_message:text "
                                                "latest_version:text recommended_version:text recommended_title:text "
                                                "recommended_message:text recommended_image_url:text android_store_url:text "
                                                "ios_store_url:text macos_store_url:text windows_store_url:text enabled updated_at:timestamp"),
                           .accessRule = readOnlyForClients});
    // The handler keeps a reference to the backend, which must therefore outlive the registered
    // page.
    backend.registerPage({QStringLiteral("/dev/app-update"), [&backend](const DevRequest& request) { return appUpdatePage(backend, request); }});
}

// Starts from a complete default row and lays the given keys over it. For {"platform": "windows",
// "latest_version": "99.0.0"} the stored row has those two values, min_version 0.0.0, enabled true
// and a fresh id.
void addAppUpdateConfig(DevBackend& backend, Json row) {
    Json full{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
              {"platform", "all"},
              {"min_version", "0.0.0"},
              {"latest_version", "0.0.0"},
              {"recommended_version", "0.0.0"},
              {"enabled", true},
              {"updated_at", toStd(QDateTime::fromMSecsSinceEpoch(backend.nowMs(), Qt::UTC).toString(Qt::ISODateWithMs))}};
    // A key given as null still replaces its default; only absent keys keep theirs.
    for (auto it = row.begin(); it != row.end(); ++it) full[it.key()] = it.value();
    backend.writeRow(kAppUpdateTable, full);
}

}  // namespace quillet::devbackend
