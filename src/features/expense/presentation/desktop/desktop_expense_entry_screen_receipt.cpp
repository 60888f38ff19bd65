// The receipt drop, its analysis by the AI service, and filling the form
// from a read payment, of DesktopExpenseEntryScreen.
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/utils/drop_image_file.h"
#include "features/batch/domain/linked_source.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/expense/data/expense_store_category_history.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/desktop/desktop_receipt_preview_panel.h"
#include "features/expense/presentation/expense_entry_parsed_data.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/receipt/data/image_storage_service.h"
#include "features/notification/presentation/widgets/ai_refusal_dialogs.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_correction_service.h"
#include "services/gemini_exceptions.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

#include <cmath>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kDesktopExpenseEntryScreenReceiptTag = QStringLiteral("DesktopExpenseEntry");

// What the analysis ended with, decided outside the catch handlers (no
// co_await may run inside one).
enum class AnalysisOutcome { read, nothingRead, busy, rateLimited, serviceError, failed };

// A local file URL becomes a plain file system path. Another URL is passed on as its text, and
// isDropImagePath in analyzeReceiptImage then decides whether it is taken.
QString pathOfDroppedUrl(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

// The parsed category id, trimmed, when it names one of the form's categories.
std::optional<QString> userChosenCategory(const ExpenseEntryUiState& state, const ParsedExpenseData& data) {
    // A parsed id counts only against the categories of a ready form; in another state, or with an
    // id of spaces only, there is no user choice.
    const auto* form = std::get_if<ExpenseEntryReady>(&state);
    const QString id = data.categoryId.value_or(QString()).trimmed();
    if (!form || id.isEmpty()) return std::nullopt;
    // The id is checked against the live list because it may name a category that is not there.
    // Then nothing is returned and applyParsedData goes on to match by name.
    for (const Category& category : form->categories)
        if (category.id == id) return id;
    return std::nullopt;
}

}  // namespace

// Drops are taken for a new entry only, not for an edit, a detail view or a queue item. The same
// rule decides whether the preview offers a new analysis.
bool DesktopExpenseEntryScreen::acceptsReceiptDrops() const { return !_isEditMode && !_isDetailMode && !_arguments.queueEditMode; }

// ---- drop target ----

void DesktopExpenseEntryScreen::dragEnterEvent(QDragEnterEvent* event) {
    // An ignored enter event keeps Qt from delivering the later drop to this widget.
    if (!acceptsReceiptDrops() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    _isDragHovering = true;
    renderDropOverlay();
}

void DesktopExpenseEntryScreen::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    // The hover flag set on entering is cleared here or in dropEvent, as Qt ends a drag over a
    // widget with one of the two.
    _isDragHovering = false;
    renderDropOverlay();
}

void DesktopExpenseEntryScreen::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the flag is cleared here too, and before the
    // checks, so that a refused drop also takes the overlay away.
    _isDragHovering = false;
    renderDropOverlay();
    if (!acceptsReceiptDrops()) {
        event->ignore();
        return;
    }
    // The list is copied out and the path handed to the coroutine by value, since the event and
    // its mime data do not outlive this handler while the analysis does.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Only the first file counts.
    if (!urls.isEmpty()) fireAndForget(analyzeReceiptImage(pathOfDroppedUrl(urls.first())), kDesktopExpenseEntryScreenReceiptTag);
}

void DesktopExpenseEntryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is placed by hand over _body, so it must follow each resize while visible. A
    // hidden one is skipped because renderDropOverlay places it again when it is shown.
    if (_dropOverlay->isVisible()) _dropOverlay->setGeometry(_body->geometry());
}

void DesktopExpenseEntryScreen::renderDropOverlay() {
    // Hovering and analysing share one overlay. When both hold, _isAnalyzing decides the look, so
    // dragging another file over a running analysis still shows the spinner.
    const bool shown = _isDragHovering || _isAnalyzing;
    _dropOverlay->setVisible(shown);
    if (!shown) return;
    _dropOverlay->setGeometry(_body->geometry());
    _dropOverlay->raise();
    // The children are found by object name, so these names must match the ones given where the
    // overlay is built.
    _dropOverlay->findChild<QWidget*>(QStringLiteral("desktop_expense_analyzing_spinner"))->setVisible(_isAnalyzing);
    _dropOverlay->findChild<QWidget*>(QStringLiteral("desktop_expense_drop_icon"))->setVisible(!_isAnalyzing);
    // Both texts are Korean in every language.
    _dropOverlay->findChild<QLabel*>(QStringLiteral("desktop_expense_drop_text"))
        ->setText(_isAnalyzing ? QStringLiteral("영수증 분석 중...") : QStringLiteral("영수증을 놓으면 자동으로 분석합니다"));
}

void DesktopExpenseEntryScreen::setAnalyzing(bool analyzing) {
    // The flag is set before the two redraws because both read it.
    _isAnalyzing = analyzing;
    renderPreview();
    renderDropOverlay();
}

void DesktopExpenseEntryScreen::renderPreview() {
    DesktopReceiptPreviewPanel::Content content;
    // An image dropped on this screen wins over the one the screen was opened with.
    content.imagePath = _droppedImagePath ? _droppedImagePath : _arguments.imagePath;
    // A form opened with parsed data has its reading already, so no new analysis is offered for
    // it.
    content.offersReanalysis = acceptsReceiptDrops() && !_arguments.parsedData;
    content.analysing = _isAnalyzing;
    if (_arguments.hasLinkedSources()) {
        const QVariant sources = _arguments.linkedSources;
        // Sources that parse to nothing and sources that throw both end as an empty list, so bad
        // data costs only this section and not the whole preview.
        try {
            content.linkedSources = LinkedSource::listFromJson(sources.toString()).value_or(QList<LinkedSource>());
        } catch (...) {
            content.linkedSources.clear();  // unreadable sources show none
        }
    }
    content.ocrText = _arguments.ocrText;
    content.sourceType = _arguments.sourceType;
    content.notificationAppName = _arguments.notificationAppName;
    // The preview shows for an image, a recognised text or merged sources.
    const bool shown = content.imagePath || (content.ocrText && !content.ocrText->isEmpty()) || !content.linkedSources.isEmpty();
    _previewPanel->setVisible(shown);
    // A hidden panel is not updated; it gets fresh content the next time it is shown.
    if (shown) _previewPanel->setContent(content);
}

// ---- analysis ----

QCoro::Task<void> DesktopExpenseEntryScreen::analyzeReceiptImage(QString path) {
    // No co_await stands between this test and setAnalyzing(true) below, so two drops on the UI
    // thread cannot both get past it.
    if (_isAnalyzing) co_return;  // a second drop during an analysis is ignored
    // The texts of this path are Korean in every language.
    if (!isDropImagePath(path)) {
        showSnack(QStringLiteral("이미지 파일만 분석할 수 있습니다"), true);
        co_return;
    }
    // Refused before it is read: the whole file would be read and encoded.
    if (ImageStorageService::isTooLarge(path)) {
        showSnack(ImageStorageService::tooLargeMessage(), true);
        co_return;
    }
    // The user may close the screen while the service is working. The pointer turns null then, and
    // it is tested after the awaits before members are used again.
    QPointer<DesktopExpenseEntryScreen> self(this);
    setAnalyzing(true);
    // Starting with failed lets the catch-all handler below store just the exception.
    AnalysisOutcome outcome = AnalysisOutcome::failed;
    QList<ParsedPaymentData> payments;
    std::optional<RateLimitExceededInfo> rateLimit;
    QString message;
    std::exception_ptr failure;
    try {
        // The shared pointer lives in the coroutine frame and so keeps the service alive until the
        // reading ends.
        const std::shared_ptr<GeminiService> gemini = _container.read(geminiServiceProvider);
        QCoro::Task<QList<ParsedPaymentData>> reading = gemini->parsePaymentImage(path);
        payments = co_await std::move(reading);
        outcome = payments.isEmpty() ? AnalysisOutcome::nothingRead : AnalysisOutcome::read;
    } catch (const GeminiServerBusyException&) {
        outcome = AnalysisOutcome::busy;
    } catch (const GeminiApiException& error) {
        // Both the code and the details are needed: the rateLimited case dereferences rateLimit. A
        // rate limit error without details is shown as a plain service error with its message.
        if (error.error().code == ApiErrorCode::rateLimitExceeded && error.error().rateLimit) {
            outcome = AnalysisOutcome::rateLimited;
            rateLimit = error.error().rateLimit;
        } else {
            outcome = AnalysisOutcome::serviceError;
            message = error.error().error;
        }
    } catch (...) {
        // Kept for the log line at the end, which runs outside the handler.
        failure = std::current_exception();
    }
    if (!self) co_return;

    // Each case finishes on its own and returns, except failed and a read whose values could not
    // be applied: these break out to the shared error ending below the switch.
    switch (outcome) {
    case AnalysisOutcome::read: {
        // A failure while the form is filled counts as any other error.
        try {
            // Only the first payment fills the form; if the image gave three, the other two are
            // dropped.
            QCoro::Task<void> applying = applyParsedData(payments.first().toExpenseData());
            co_await std::move(applying);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) break;
        // The path is recorded only after the form was filled, so a failed analysis leaves the
        // earlier preview image in place. It must also come before setAnalyzing(false), which
        // redraws the preview from it.
        _droppedImagePath = path;
        send(SetReceiptImagePath{path});
        if (_overlayController) _overlayController->expand();
        setAnalyzing(false);
        render();
        co_return;
    }
    case AnalysisOutcome::nothingRead:
        showSnack(QStringLiteral("영수증 분석 결과를 가져올 수 없습니다"), true);
        setAnalyzing(false);
        co_return;
    case AnalysisOutcome::busy: {
        // The analysis state ends before the dialog opens, otherwise the spinner overlay would
        // cover the form for as long as the dialog waits.
        setAnalyzing(false);
        const std::shared_ptr<AiRefusalDialogs> dialogs = _container.read(aiRefusalDialogsProvider);
        QCoro::Task<bool> asked = dialogs->showServerBusy(this);
        co_await std::move(asked);  // the answer is not used; nothing is retried
        co_return;
    }
    case AnalysisOutcome::rateLimited: {
        setAnalyzing(false);
        const std::shared_ptr<AiRefusalDialogs> dialogs = _container.read(aiRefusalDialogsProvider);
        // The dereference holds because the outcome becomes rateLimited only together with a set
        // rateLimit.
        QCoro::Task<void> shown = dialogs->showRateLimit(this, *rateLimit, QStringLiteral("desktop_expense_drop"));
        co_await std::move(shown);
        co_return;
    }
    case AnalysisOutcome::serviceError:
        showSnack(message, true);
        setAnalyzing(false);
        co_return;
    case AnalysisOutcome::failed:
        break;
    }
    // Both ways to this point have stored an exception in failure: the catch-all around the
    // reading and the one around applyParsedData.
    log::warning(kDesktopExpenseEntryScreenReceiptTag, QStringLiteral("영수증 분석 실패: ") + describeException(failure));
    showSnack(QStringLiteral("영수증 분석 중 오류가 발생했습니다"), true);
    setAnalyzing(false);
}

// ---- applying a read payment ----

std::optional<QString> DesktopExpenseEntryScreen::findCategoryIdByName(const QString& name) const {
    // Names are matched against the categories of the form, so before the form is ready no id can
    // be found.
    const auto* form = std::get_if<ExpenseEntryReady>(&state());
    if (!form) return std::nullopt;
    return ExpenseEntryParsedData::categoryIdByName(*form, name);
}

// Pushes the read values into the form. Text set by code does not count as typing, so amount,
// store and memo go twice: to the panel for display and through send to the state. A missing or
// empty value leaves its field as it was.
QCoro::Task<void> DesktopExpenseEntryScreen::applyParsedData(ParsedExpenseData data) {
    // Zero or less means no amount was read. Otherwise 12.75 is sent as the whole amount 12 with
    // 12.75 as its exact value.
    if (data.amount > 0) {
        // The read amount is kept whole, cents too, until the field is edited.
        send(UpdateAmount{qint64(std::trunc(data.amount)), data.amount});
        _formPanel->setAmountText(_formPanel->amountText(data.amount));
    }
    if (!data.store.isEmpty()) {
        _formPanel->setStoreText(data.store);
        send(UpdateStore{data.store});
    }
    // The AI's own match is kept apart from the final categoryId, because SetInputSource below
    // reports it as the suggestion even when another category is selected.
    const std::optional<QString> foundId = findCategoryIdByName(data.category);
    // A category id travels only with a queue item the user corrected: that
    // choice stands over the store's history while the category exists.
    std::optional<QString> categoryId = userChosenCategory(state(), data);
    // The store history is asked only when the user made no choice and both a store and a matched
    // category exist; the correction starts from that match.
    if (!categoryId && !data.store.isEmpty() && foundId) {
        // The category the user gave this store before wins over the AI's.
        try {
            categoryId = _container.read(categoryCorrectionServiceProvider)->correctCategory(*foundId, data.store);
        } catch (...) {
            log::warning(kDesktopExpenseEntryScreenReceiptTag, QStringLiteral("카테고리 보정 실패: ") + describeException(std::current_exception()));
            categoryId = foundId;
        }
    }
    // The order of preference is the user's choice, the store's correction, the name match, and
    // last the fallback lookup, which runs only when the first three gave nothing.
    if (!categoryId) categoryId = foundId;
    if (categoryId) {
        send(SelectCategory{*categoryId});
    } else if (const auto* form = std::get_if<ExpenseEntryReady>(&state())) {
        if (const std::optional<QString> fallback = ExpenseEntryParsedData::categoryIdByNameWithFallback(*form, data.category))
            send(SelectCategory{*fallback});
    }
    if (!data.date.isEmpty() || data.time) {
        // The day and time are resolved against the moment of capture, or against now if that is
        // unknown, so one of the two may be missing.
        const QDateTime base = _arguments.capturedAt.value_or(Clock::current().now());
        send(SelectDate{QDateTime::fromMSecsSinceEpoch(resolveQueueExpenseTimestamp(base, data.date, data.time))});
    }
    if (data.purchaseItems && !data.purchaseItems->isEmpty()) send(SetPurchaseItems{*data.purchaseItems});
    if (data.paymentMethodId && !data.paymentMethodId->isEmpty()) send(SelectPaymentMethod{*data.paymentMethodId});
    // This carries foundId and not categoryId: if the AI matched Cafe and the store history chose
    // Groceries, the form holds Groceries and the suggestion stays Cafe.
    send(SetInputSource{ExpenseInputSource::scan, foundId});
    // Only true is sent, so a reading without this mark does not clear one already set.
    if (data.isExcludedFromBudget) send(ToggleExcludedFromBudget{true});
    if (data.memo && !data.memo->isEmpty()) {
        _formPanel->setMemoText(*data.memo);
        send(UpdateMemo{*data.memo});
    }
    // Nothing above suspends; this statement makes the function a coroutine that the caller can
    // await, with its exceptions arriving there.
    co_return;
}

}  // namespace quillet
