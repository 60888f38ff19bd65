/*
 * Serves a page that sets up a shared group by calling the group procedures in the order two
 * people would: the partner creates the group and invites, the demo account accepts, and then
 * expenses and incomes are written under the new group id. Each step needs a result of the one
 * before. Once the demo account is in such a group, a visit only reports it and adds no rows.
 */
#include "shared_ledger_demo_page.h"

#include "auth_service.h"
#include "dev_backend.h"
#include "dev_pages.h"
#include "shared_ledger_groups.h"

#include <QDateTime>
#include <QUuid>

namespace quillet::devbackend {

namespace {

const QString kPartnerEmail = QStringLiteral("partner@quillet.dev");
const QString kDemoGroupName = QStringLiteral("Household (demo)");

QString demoUser(DevBackend& backend, const QString& email) {
    const QString existing = backend.auth().userIdForEmail(email);
    // Looking the account up first gives repeated visits the same user id. A new account gets the
    // part of its address before the @ as full_name.
    if (!existing.isEmpty()) return existing;
    return backend.auth().createUser(email, QString(), Json{{"full_name", toStd(email.section(QLatin1Char('@'), 0, 0))}}, QStringLiteral("email"));
}

// The demo group the demo account is an active member of, or empty.
QString existingDemoGroup(DevBackend& backend, const QString& demoId) {
    const SharedLedgerGroups& groups = SharedLedgerGroups::of(backend);
    for (const Json& row : backend.rows(QStringLiteral("shared_groups"))) {
        const QString id = jsonString(row.value("id", Json()));
        // The name alone is not enough: activeRole also requires a live group and an active
        // membership. After the demo account leaves the group or the group is deleted, the next
        // visit therefore sets up a new one.
        if (jsonString(row.value("name", Json())) == kDemoGroupName && !groups.activeRole(id, demoId).isEmpty()) return id;
    }
    return {};
}

DevReply demoPage(DevBackend& backend, const DevRequest& request) {
    // Answered before an account or a row is created.
    if (!backend.auth().servesDevelopmentPages(request)) return DevReply::html(404, DevPages::message(QStringLiteral("Not found")));
    const QString demoId = demoUser(backend, AuthService::demoEmail());
    if (!existingDemoGroup(backend, demoId).isEmpty()) {
        return DevReply::html(200, DevPages::message(QStringLiteral("The demo account already has its shared ledger.")));
    }
    const QString partnerId = demoUser(backend, kPartnerEmail);
    SharedLedgerGroups& groups = SharedLedgerGroups::of(backend);
    // The partner is the caller here, so the partner becomes the owner and the demo account joins
    // below as a plain member.
    const Json created = groups.createGroup(ProcedureCall{partnerId, Json{{"p_name", toStd(kDemoGroupName)}}, backend});
    const std::string groupId = created.at(0).at("group_id").get<std::string>();
    const Json invite = groups.createInvite(ProcedureCall{partnerId, Json{{"p_group_id", groupId}}, backend});
    groups.acceptInvite(ProcedureCall{demoId, Json{{"p_invite_code", invite.at(0).at("invite_code")}}, backend});

    const qint64 now = backend.nowMs();
    const auto utc = [](qint64 ms) { return toStd(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)); };
    // The fields expenses and incomes share. The date is a number of milliseconds, while
    // created_at and updated_at hold the same moment as UTC text; a day is 86400000 ms, and each
    // call makes a new cloud_id.
    const auto common = [&](qint64 dayOffset) {
        return Json{{"group_id", groupId},
                    {"cloud_id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                    {"created_by_user_id", toStd(partnerId)},
                    {"date", now - dayOffset * 86400000LL},
                    {"memo", nullptr},
                    {"source_device", "mobile"},
                    {"created_at", utc(now - dayOffset * 86400000LL)},
                    {"updated_at", utc(now - dayOffset * 86400000LL)},
                    {"deleted_at", nullptr}};
    };
    const std::pair<const char*, double> expenses[] = {{"Green Mart", 32500}, {"Corner Cafe", 9800}, {"City Gas", 54000}, {"Bakery", 7200}};
    // Runs on through both loops, so the four expenses lie 0 to 3 days back and the two incomes 4
    // and 5 days.
    qint64 day = 0;
    for (const auto& [store, amount] : expenses) {
        Json row = common(day++);
        row["store"] = store;
        row["amount"] = amount;
        row["updated_by_user_id"] = toStd(partnerId);
        row["is_excluded_from_budget"] = 0;
        row["input_source"] = "manual";
        backend.writeRow(QStringLiteral("sync_shared_expenses"), row);
    }
    const std::pair<const char*, double> incomes[] = {{"Salary", 2800000}, {"Refund", 45000}};
    for (const auto& [source, amount] : incomes) {
        Json row = common(day++);
        row["source"] = source;
        row["amount"] = amount;
        row["is_fixed_income"] = 0;
        backend.writeRow(QStringLiteral("sync_shared_incomes"), row);
    }
    return DevReply::html(200, DevPages::message(QStringLiteral("The demo account now shares \"%1\" with %2.").arg(kDemoGroupName, kPartnerEmail)));
}

}  // namespace

void registerSharedLedgerDemoPage(DevBackend& backend) {
    // The handler keeps a reference to the backend, so the backend has to outlive the page
    // registered with it.
    backend.registerPage({QStringLiteral("/dev/shared-ledgers"), [&backend](const DevRequest& request) { return demoPage(backend, request); }});
}

}  // namespace quillet::devbackend
