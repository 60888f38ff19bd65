/*
 * Saves one queue item as an expense in a shared ledger, given the item and its parsed data. The
 * save coroutine settles the group, the user and the category in that order, and writes to the
 * repository once all three are known; a missing one ends it with a SharedQueueSaveError whose
 * text is in the caller's language. Its outside access goes through a struct of ports, which a
 * provider fills from the container. The resolve functions work on their arguments alone, so they
 * can be called without a container.
 */
#include "features/batch/presentation/shared_queue_save_flow.h"

#include "features/batch/domain/shared_queue_expense_builder.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const Texts3& SharedQueueSaveFlow::accountRequiredText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is Korean, Japanese, English, and the other texts here follow it.
    static const Texts3 text{
        QStringLiteral("별도 가계부는 백업과 공유를 위해 계정 연결 후 사용할 수 있어요. 함께 쓰는 멤버도 최신 버전에서만 "
                       "별도 가계부를 볼 수 있어요."),
        QStringLiteral("サブ家計簿はバックアップと共有のため、アカウント連携後に利用できます。一緒に使うメンバーも最新バージ"
                       "ョンでのみサブ家計簿を表示できます。"),
        QStringLiteral("A separate ledger needs an account connection for backup and sharing. Members can see separate "
                       "ledgers only on the latest app version.")};
    return text;
}

const Texts3& SharedQueueSaveFlow::separateLedgerText() {
    static const Texts3 text{
        QStringLiteral("개인 가계부와 완전히 분리된 별도 장부예요. 법인카드·모임·공동 생활비처럼 내 소비와 섞이면 안 되는 "
                       "지출을 관리하고, 원하면 다른 사람을 초대해 함께 쓸 수 있어요. 내 소비를 목적별로 나눠 보고 싶다면 "
                       "맞춤 예산을 사용하세요."),
        QStringLiteral("個人の家計簿と完全に分かれた別の帳簿です。法人カード・グループ・共同の生活費など、自分の支出と混ざって"
                       "はいけない支出の管理に使えます。一人でも使えて、招待すれば一緒に使うこともできます。自分の支出を目"
                       "的別に分けて見たい場合はカスタム予算をご利用ください。"),
        QStringLiteral("A ledger fully separated from your personal one — for spending that shouldn't mix with your own "
                       "stats, like a corporate card, a group fund, or shared household costs. Use it alone, or invite "
                       "someone to share it. To split your own spending by purpose, use custom budgets instead.")};
    return text;
}

const Texts3& SharedQueueSaveFlow::categoriesUnavailableText() {
    static const Texts3 text{QStringLiteral("가계부 카테고리를 불러오지 못했어요."),
                             QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
                             QStringLiteral("Could not load ledger categories.")};
    return text;
}

std::optional<QString> SharedQueueSaveFlow::resolveGroupId(const ParsedExpenseData& parsed,
                                                           const SharedLedgerAccessReady& access) {
    QString groupId = parsed.sharedLedgerId.value_or(QString()).trimmed();
    // An id of blanks counts as not given: "  " trims to an empty string and the selected group is
    // taken, while " g1 " is looked up as "g1". The fallback passes the same membership check as a
    // given id.
    if (groupId.isEmpty()) groupId = access.selectedGroup.id;
    if (access.contains(groupId)) return groupId;
    return std::nullopt;
}

QString SharedQueueSaveFlow::requireGroupId(const SharedLedgerAccess& access, const ParsedExpenseData& parsed,
                                            AppLanguage language) {
    const auto* ready = std::get_if<SharedLedgerAccessReady>(&access);
    if (!ready) throw SharedQueueSaveError(accountRequiredText().in(language));
    const std::optional<QString> groupId = resolveGroupId(parsed, *ready);
    if (!groupId) throw SharedQueueSaveError(separateLedgerText().in(language));
    return *groupId;
}

// An id that matches no category doesn't end the search; the name is still tried. With id "c9"
// unknown and name " Food ", the category named exactly "Food" is found. The comparison is
// case-sensitive, and only the parsed side is trimmed.
std::optional<SharedCategory> SharedQueueSaveFlow::resolveCategory(const QList<SharedCategory>& categories,
                                                                   const ParsedExpenseData& parsed) {
    const QString id = parsed.categoryId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        for (const SharedCategory& category : categories)
            if (category.id == id) return category;
    }
    const QString name = parsed.category.trimmed();
    if (!name.isEmpty()) {
        for (const SharedCategory& category : categories)
            if (category.name == name) return category;
    }
    return std::nullopt;
}

namespace {

// Free coroutines: a lambda's captures would not outlive its coroutine.
QCoro::Task<SharedLedgerAccess> readAccess(ProviderContainer& container) {
    SharedLedgerAccess access = co_await container.future(sharedLedgerAccessProvider);
    co_return access;
}

// The group id is taken by value so that it lives in the coroutine frame while the load is
// suspended.
QCoro::Task<QList<SharedCategory>> readCategories(ProviderContainer& container, QString groupId) {
    QList<SharedCategory> categories = co_await container.future(sharedCategoriesRemoteProvider(groupId));
    co_return categories;
}

}  // namespace

SharedQueueSavePorts SharedQueueSavePorts::fromContainer(ProviderContainer& container) {
    SharedQueueSavePorts ports;
    // The callbacks hold the container by reference and read it at each call, so it must outlive
    // every copy of these ports. The repository is read once, here, and shared by the copies.
    ports.access = [&container] { return readAccess(container); };
    ports.currentUserId = [&container] { return signedInAccountUserId(container); };
    ports.categories = [&container](QString groupId) { return readCategories(container, std::move(groupId)); };
    ports.repository = container.read(sharedExpenseRepositoryProvider);
    return ports;
}

const Provider<SharedQueueSavePorts> sharedQueueSavePortsProvider{
    [](Ref& ref) { return std::make_shared<SharedQueueSavePorts>(SharedQueueSavePorts::fromContainer(ref.container())); },
    QStringLiteral("sharedQueueSavePortsProvider")};

// The parameters are taken by value: the coroutine uses them after suspending, when a caller's
// references might be gone.
QCoro::Task<void> SharedQueueSaveFlow::save(qint64 timestamp, BatchImageItem item, AppLanguage language,
                                            QString missingStoreText, ParsedExpenseData parsed, SharedQueueSavePorts ports) {
    const SharedLedgerAccess access = co_await ports.access();
    const QString groupId = requireGroupId(access, parsed, language);
    // An unset callback counts as no signed-in user. The other two callbacks and the repository
    // are used without such a check and must be set.
    const std::optional<QString> userId = ports.currentUserId ? ports.currentUserId() : std::nullopt;
    if (!userId || userId->trimmed().isEmpty()) throw SharedQueueSaveError(accountRequiredText().in(language));

    std::optional<SharedCategory> category;
    try {
        const QList<SharedCategory> categories = co_await ports.categories(groupId);
        category = resolveCategory(categories, parsed);
    } catch (...) {
        // A failed load ends up like a list without a match: the category stays empty and the
        // check below reports both with one text.
        category.reset();
    }
    if (!category) throw SharedQueueSaveError(categoriesUnavailableText().in(language));

    // The creation instant is taken here, after the waits for access and categories, and is
    // separate from the item's timestamp.
    SharedExpense expense = SharedQueueExpenseBuilder::build(*userId, timestamp, missingStoreText, groupId, item.imagePath,
                                                             Instant::fromDateTime(Clock::current().now()), item.ocrText,
                                                             parsed, category->id);
    const Result<qint64> saved = co_await ports.repository->saveExpense(std::move(expense));
    // A refused write arrives as a failed Result, so it is rethrown as the error type the earlier
    // steps use, carrying the repository's message.
    if (saved.isFailure()) throw SharedQueueSaveError(saved.message());
}

}  // namespace quillet
