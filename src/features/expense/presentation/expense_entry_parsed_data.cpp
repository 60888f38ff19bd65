/*
 * Turns a parsed draft into a series of view model intents, sent one after another without waiting
 * for their results. Store and memo also go to the host's text fields, next to their intents. The
 * ledger is settled before the category, because a shared ledger takes its categories from its
 * group and the personal one from the form. Loading a shared group's categories is the only wait,
 * and after it the screen may be gone, so its lifetime is checked before the host is used again.
 */
#include "features/expense/presentation/expense_entry_parsed_data.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "l10n/app_language.h"
#include "services/category_correction_service.h"

#include <QPointer>

#include <cmath>

namespace quillet {

using namespace expense_entry;

namespace {
const QString kParsedDataTag = QStringLiteral("ExpenseEntry");

// Text made only of spaces counts as missing; anything else comes back trimmed, so later
// comparisons see no padding.
std::optional<QString> trimmedNonEmpty(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}
}  // namespace

ExpenseEntryParsedData::ExpenseEntryParsedData(ParsedDataEntryHost& host, std::shared_ptr<const CategoryCorrectionService> correction)
    : _host(host), _correction(std::move(correction)) {}

// Null while the view model is in any state other than ready. The pointer refers into the current
// state, so fetch it again rather than keep it across a state change.
const ExpenseEntryReady* ExpenseEntryParsedData::form() const {
    return std::get_if<ExpenseEntryReady>(&_host.entryViewModel().state());
}

// The task is not awaited: apply goes on without learning whether the intent succeeded.
void ExpenseEntryParsedData::send(ExpenseEntryIntent intent) {
    fireAndForget(_host.entryViewModel().onIntent(std::move(intent)), kParsedDataTag);
}

std::optional<QString> ExpenseEntryParsedData::categoryIdByName(const ExpenseEntryReady& form, const QString& name) {
    for (const Category& category : form.categories) {
        if (category.name == name) return category.id;
    }
    return std::nullopt;
}

std::optional<QString> ExpenseEntryParsedData::categoryIdByNameWithFallback(const ExpenseEntryReady& form, const QString& name) {
    if (auto id = categoryIdByName(form, name)) return id;
    const QString other = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    // The name looked for follows the current language, so an "Other" category stored under
    // another language's name is passed over and the first category is used.
    if (auto id = categoryIdByName(form, other)) return id;
    if (form.categories.isEmpty()) return std::nullopt;
    return form.categories.first().id;
}

bool ExpenseEntryParsedData::waitsBeforeItsDate(const ParsedExpenseData& data, const ExpenseEntryReady& form) {
    if (data.ledgerKind == QLatin1String("shared")) return true;
    // The same store and name test that apply makes before it consults the correction service,
    // except that apply also needs the service to be present.
    return !data.store.isEmpty() && categoryIdByName(form, data.category).has_value();
}

std::optional<QString> ExpenseEntryParsedData::resolveSharedGroupId(const ParsedExpenseData& data) const {
    const std::optional<SharedLedgerAccessReady> access = _host.routeAccess();
    if (!access) return std::nullopt;
    const std::optional<QString> wanted = trimmedNonEmpty(data.sharedLedgerId);
    // A draft that names no group takes the selected one. A named group outside the access gives
    // none instead, so the expense does not slip into a different shared ledger.
    if (!wanted) return access->selectedGroup.id;
    if (access->contains(*wanted)) return wanted;
    return std::nullopt;
}

// Both arguments are taken by value so that the coroutine owns them across its wait; references
// could dangle by the time it resumes.
QCoro::Task<std::optional<QString>> ExpenseEntryParsedData::resolveSharedCategoryId(ParsedExpenseData data, QString groupId) {
    // An id in the draft wins and spares loading the group's categories.
    if (auto id = trimmedNonEmpty(data.categoryId)) co_return id;
    try {
        const QList<SharedCategory> categories = co_await _host.sharedCategories(groupId);
        for (const SharedCategory& category : categories) {
            if (category.name == data.category) co_return category.id;
        }
    } catch (const std::exception& error) {
        // A failed load ends like a missing name: the caller gets no id and clears the category,
        // and the rest of the draft is still applied.
        log::info(kParsedDataTag, QStringLiteral("공유 카테고리 로드 실패: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> ExpenseEntryParsedData::apply(ParsedExpenseData data) {
    log::info(kParsedDataTag, QStringLiteral("파싱 데이터 적용 시작"));
    // The store, amount and date are logged; the store text never is (it can name a person).
    log::info(kParsedDataTag, QStringLiteral("amount=") + QString::number(data.amount) + QStringLiteral(", date=") + data.date);

    // Zero and negative amounts are skipped, leaving the form's amount as it was.
    if (data.amount > 0) {
        const qint64 amount = qint64(std::trunc(data.amount));
        log::info(kParsedDataTag, QStringLiteral("금액 설정: ") + QString::number(amount));
        // 12.75 is sent as 12 whole units with 12.75 as the exact value.
        send(UpdateAmount{amount, data.amount});
    }
    if (!data.store.isEmpty()) {
        _host.setStoreText(data.store);
        send(UpdateStore{data.store});
    }
    if (data.paymentMethodId && !data.paymentMethodId->isEmpty()) {
        log::info(kParsedDataTag, QStringLiteral("지출수단 설정: ") + *data.paymentMethodId);
        send(SelectPaymentMethod{*data.paymentMethodId});
        // Step numbers are those of EntryStepController: a payment method panel (4) gives way to
        // the category panel (0), now that the method is chosen. The move to the text step comes
        // only at the end.
        if (_host.activeStep() == 4) _host.setActiveStep(0);
    }

    // Stays empty for a shared draft, so its input source is later sent without an AI category.
    std::optional<QString> aiCategoryId;
    if (data.ledgerKind == QLatin1String("shared")) {
        const std::optional<QString> groupId = resolveSharedGroupId(data);
        if (!groupId) {
            log::info(kParsedDataTag, QStringLiteral("공유 그룹 해석 실패 → 기본 가계부"));
            _host.setLedger(LedgerRef::personal());
            // The empty id clears the category, as one meant for a shared group does not belong to
            // the personal ledger.
            send(SelectCategory{QString()});
            _host.notifyLedgerFallbackOnce();
        } else {
            const LedgerRef ledger = LedgerRef::shared(*groupId);
            _host.setLedger(ledger);
            // Must be taken before the wait: the QPointer turns null when the screen's object is
            // destroyed, which is how the next check notices.
            const QPointer<QObject> shown = _host.lifetime();
            const std::optional<QString> categoryId = co_await resolveSharedCategoryId(data, *groupId);
            if (!shown) co_return;
            if (!categoryId) {
                log::info(kParsedDataTag, QStringLiteral("공유 카테고리 복원 실패"));
                send(SelectCategory{QString()});
            } else {
                log::info(kParsedDataTag, QStringLiteral("공유 카테고리 설정: ") + *categoryId);
                _host.rememberCategory(ledger, *categoryId);
                send(SelectCategory{*categoryId});
            }
        }
    } else {
        const ExpenseEntryReady* current = form();
        // Kept apart from the final choice: this is the AI's own pick by name, from which the
        // correction starts and which the input source records.
        if (current) aiCategoryId = categoryIdByName(*current, data.category);
        std::optional<QString> categoryId = trimmedNonEmpty(data.categoryId);
        if (!categoryId) categoryId = aiCategoryId;
        if (!data.store.isEmpty() && aiCategoryId && _correction) {
            const QString corrected = _correction->correctCategory(*aiCategoryId, data.store);
            if (corrected != *aiCategoryId) log::info(kParsedDataTag, QStringLiteral("카테고리 로컬 보정: ") + *aiCategoryId + QStringLiteral(" → ") + corrected);
            // A consulted correction decides, even over an id in the draft: with draft id c9, name
            // match c1 and correction c2, the result is c2.
            categoryId = corrected;
        }
        if (!categoryId) {
            if (const ExpenseEntryReady* now = form()) {
                // A fallback category is selected but not remembered for the ledger, unlike one
                // the draft or the correction chose.
                if (auto fallback = categoryIdByNameWithFallback(*now, data.category)) send(SelectCategory{*fallback});
            } else {
                log::info(kParsedDataTag, QStringLiteral("경고: 상태가 Ready가 아님"));
            }
        } else {
            log::info(kParsedDataTag, QStringLiteral("카테고리 설정: ") + *categoryId);
            _host.rememberCategory(LedgerRef::personal(), *categoryId);
            send(SelectCategory{*categoryId});
        }
    }

    // A time alone is enough; the host's base moment is passed along to resolve it.
    if (!data.date.isEmpty() || data.time) {
        const qint64 at = resolveQueueExpenseTimestamp(_host.parsedDateBase(), data.date, data.time);
        send(SelectDate{QDateTime::fromMSecsSinceEpoch(at)});
    }
    if (data.purchaseItems && !data.purchaseItems->isEmpty()) {
        log::info(kParsedDataTag, QStringLiteral("구매 항목 설정: ") + QString::number(data.purchaseItems->size()) + QStringLiteral("개"));
        // Sent as Set rather than Edit, so the items do not alter the amount sent above.
        send(SetPurchaseItems{*data.purchaseItems});
    }
    send(SetInputSource{ExpenseInputSource::scan, aiCategoryId});
    // Only true is sent; a draft without the mark leaves the form's setting alone.
    if (data.isExcludedFromBudget) send(ToggleExcludedFromBudget{true});
    if (data.memo && !data.memo->isEmpty()) {
        _host.setMemoText(*data.memo);
        send(UpdateMemo{*data.memo});
    }
    _host.setActiveStep(2);
    log::info(kParsedDataTag, QStringLiteral("파싱 데이터 적용 완료"));
}

}  // namespace quillet
