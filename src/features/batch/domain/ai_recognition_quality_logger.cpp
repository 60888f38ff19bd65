/*
 * Builds the property sets of two analytics events, one for an AI reading and one for what the
 * user decided about it, and hands them to the analytics service. Both loggers use the same
 * helpers for the facts about text, image and parsed data, so the keys they share are computed
 * alike. The decision event also works out the AI's first reading of each field and passes it with
 * the current value to AiEditDelta, which reduces the pair to a coarse class. A fact that cannot
 * be determined is sent as JSON null and its key stays in the event.
 */
#include "features/batch/domain/ai_recognition_quality_logger.h"

#include "base/json.h"
#include "base/log.h"
#include "core/text/optional_text.h"
#include "features/batch/domain/ai_edit_delta.h"
#include "features/expense/domain/parsed_expense_change.h"
#include "services/analytics/analytics_buckets.h"
#include "services/analytics/analytics_service.h"
#include "services/pii_pseudonymizer.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace quillet {

namespace {

constexpr auto kTag = u"AiRecognitionQualityLogger";

template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A fact about the text, or none when there is no text to look at.
Json textMatches(const std::optional<QString>& text, const QRegularExpression& pattern) {
    return hasText(text) ? Json(pattern.match(*text).hasMatch()) : Json(nullptr);
}

// Length, its bucket, the image and what the text seems to hold, in the
// order both events list them.
void appendTextAndImageFacts(Json& properties, const std::optional<QString>& text, bool hasImage,
                             const std::optional<QString>& imagePath) {
    // The patterns are function-local statics, built at the first call and reused by later events.
    // This one needs a currency sign or word next to the digits: "12,000원" and "$4.50" match, a
    // bare "12000" does not.
    static const QRegularExpression amount(
        QStringLiteral("(₩\\s*[\\d,]+|¥\\s*[\\d,]+|\\$\\s*[\\d,]+(\\.\\d{1,2})?|[\\d,]+\\s*(만)?원|[\\d,]+\\s*円|KRW\\s*[\\d,]+|"
                       "JPY\\s*[\\d,]+|USD\\s*[\\d,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // A short form such as "3/15" or a day word is enough. The flag says that the text looks as if
    // it held a date, since the numbers are not checked against a calendar.
    static const QRegularExpression date(
        QStringLiteral("(\\d{4}[-./]\\d{1,2}[-./]\\d{1,2}|\\d{1,2}[-./]\\d{1,2}|\\d{1,2}\\s*월\\s*\\d{1,2}\\s*일|어제|오늘|昨日|今日|"
                       "yesterday|today)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression time(
        QStringLiteral("(\\d{1,2}:\\d{2}|오전\\s*\\d{1,2}|오후\\s*\\d{1,2}|AM\\s*\\d{1,2}|PM\\s*\\d{1,2})"),
        QRegularExpression::CaseInsensitiveOption);

    // An absent text counts as length 0, while the three pattern flags become null for it. That
    // keeps "no text" apart from "text without a match", which gives false.
    const qint64 length = text ? text->size() : 0;
    properties["text_length"] = length;
    properties["text_length_bucket"] = lengthBucket(length);
    properties["has_image"] = hasImage;
    properties["has_amount_pattern"] = textMatches(text, amount);
    properties["has_date_in_text"] = textMatches(text, date);
    properties["has_time_in_text"] = textMatches(text, time);

    // Stays null when there is no path or the file cannot be read. Otherwise the size is rounded
    // to the nearest KB: 1,536 bytes give 2, and 500 bytes give 0.
    Json imageSizeKb = nullptr;
    if (hasText(imagePath)) {
        // A synchronous look at the file system: one stat per event.
        const QFileInfo file(*imagePath);
        if (file.isFile() && file.isReadable()) imageSizeKb = std::llround(double(file.size()) / 1024.0);
    }
    properties["image_size_kb"] = imageSizeKb;
}

// Sends the magnitude of the amount without the amount: 12,500 gives 5, and 99.6 is rounded to 100
// first and gives 3. The test is written as a negated "greater than" so that NaN ends up as null
// too, together with zero and negative amounts.
Json amountDigits(const ParsedExpenseData* data) {
    if (!data || !(data->amount > 0)) return nullptr;
    return QString::number(std::llround(data->amount)).size();
}

Json setOrNull(const std::optional<QString>& value) {
    return hasText(value) ? Json("set") : Json(nullptr);
}

// What the parsed data holds, without any of its values.
void appendParsedFacts(Json& properties, const ParsedExpenseData* data) {
    properties["ai_amount_digits"] = amountDigits(data);
    properties["ai_store_length"] = data ? Json(data->store.size()) : Json(nullptr);
    properties["ai_store_encrypted"] = nullptr;  // never sent in these events
    properties["ai_category"] = data ? setOrNull(data->category) : Json(nullptr);
    properties["ai_parsed_date"] = data ? setOrNull(data->date) : Json(nullptr);
    properties["ai_parsed_time"] = data ? setOrNull(data->time) : Json(nullptr);
    properties["date_from_captured_at_fallback"] = data ? Json(data->dateFromCapture) : Json(nullptr);
}

// The redacted text with its truncation flag; nothing when the text is left
// out or redacts to nothing.
void appendAnonymizedText(Json& properties, const std::optional<QString>& text, bool include,
                          const std::optional<QString>& knownStore) {
    Json anonymized = nullptr;
    bool truncated = false;
    if (include && hasText(text)) {
        // Redaction sees the whole text before the cut. Cutting first could split a number or name
        // at the limit and leave a piece the redactor no longer recognises.
        QString redacted = PiiPseudonymizer::redactForAnalytics(*text, knownStore);
        // The flag is set only when something was cut: 2,000 characters pass whole, 2,001 lose one
        // and are marked as truncated. The length meant here is that of the redacted text, so it
        // can differ from text_length.
        if (redacted.size() > AiRecognitionQualityLogger::kMaxAnonymizedTextLength) {
            redacted.truncate(AiRecognitionQualityLogger::kMaxAnonymizedTextLength);
            truncated = true;
        }
        if (!redacted.isEmpty()) anonymized = redacted;
    }
    properties["anonymized_text"] = anonymized;
    properties["anonymized_text_truncated"] = truncated;
}

std::optional<QString> storeOf(const ParsedExpenseData* data) {
    return data ? std::optional<QString>(data->store) : std::nullopt;
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Decisions that leave a value to compare with the AI's reading. For any other one, such as
// "deleted", the AI side handed to AiEditDelta stays empty. A new decision that saves a value has
// to be added here to get its first reading looked up.
bool commitsUserValue(const QString& decision) {
    return decision == QLatin1String("saved_as_is") || decision == QLatin1String("saved_after_edit") ||
           decision == QLatin1String("manual_saved") || decision == QLatin1String("edited");
}

// The AI's first reading of one field: the value kept on the item, else the
// data before the edit, else (when nothing was edited) the data itself.
template <typename T>
std::optional<T> firstReading(const std::optional<T>& kept, const std::optional<T>& previous, bool edited,
                              const std::optional<T>& current) {
    // The kept value comes first because the previous data may already contain an earlier edit.
    // With 12,000 kept, 15,000 before this edit and 18,000 now, the result is 12,000, so the whole
    // distance from the AI's reading is measured.
    if (kept) return kept;
    if (previous) return previous;
    if (!edited) return current;
    // The data was edited and no earlier state is known, so the current value may be the user's
    // own. Returning none avoids passing it off as the AI's.
    return std::nullopt;
}

std::optional<double> amountOf(const ParsedExpenseData* data) { return data ? std::optional(data->amount) : std::nullopt; }
std::optional<QString> dateOf(const ParsedExpenseData* data) { return data ? std::optional(data->date) : std::nullopt; }
std::optional<QString> timeOf(const ParsedExpenseData* data) { return data ? data->time : std::nullopt; }

// Changed unless both sides are present and equal; none when either is absent.
Json changedOrNull(const std::optional<QString>& before, const std::optional<QString>& after) {
    // A category that the edit added or removed is therefore null and not true; only a step from
    // one present value to a different one counts as a change.
    if (!before || !after) return nullptr;
    return *before != *after;
}


// Compares the states before and after one edit, so it needs both. With either missing, all five
// flags are null, which is distinct from false for "compared and equal".
void appendChanges(Json& properties, const ParsedExpenseData* previous, const ParsedExpenseData* updated) {
    const bool both = previous && updated;
    properties["changed_amount"] = both ? Json(!(previous->amount == updated->amount)) : Json(nullptr);
    properties["changed_store"] = both ? changedOrNull(previous->store, updated->store) : Json(nullptr);
    properties["changed_category"] = both ? changedOrNull(previous->category, updated->category) : Json(nullptr);
    properties["changed_date"] = both ? changedOrNull(nonEmptyTextOrNone(previous->date), nonEmptyTextOrNone(updated->date)) : Json(nullptr);
    properties["changed_time"] = both ? changedOrNull(previous->time, updated->time) : Json(nullptr);
}

}  // namespace

QString AiRecognitionQualityLogger::requestTypeForSource(PaymentSourceType sourceType, bool directVision) {
    // The direct-vision flag outranks the source: an image sent whole is "payment_vision" even
    // when it came with a notification. Decision events leave the flag at its default of false.
    if (directVision) return QStringLiteral("payment_vision");
    if (sourceType == PaymentSourceType::autoNotification) return QStringLiteral("notification_parse");
    return QStringLiteral("payment_parse");
}

void AiRecognitionQualityLogger::logAnalysisResult(const AiAnalysisOutcome& outcome) {
    try {
        // Borrowed from the outcome's shared_ptr and used only during this call. Null is a normal
        // case, for instance after a failed reading, and turns the parsed facts into null.
        const ParsedExpenseData* data = outcome.parsedData.get();
        // An accepted notification payment is the user's own message: its
        // text stays on the machine unless the caller asks for it.
        const bool includeText = outcome.forceIncludeText || outcome.sourceType != PaymentSourceType::autoNotification ||
                                 !outcome.success || outcome.aiReturnedEmpty;
        Json properties = Json::object();
        properties["trace_id"] = outcome.traceId;
        properties["source_type"] = paymentSourceTypeName(outcome.sourceType);
        properties["request_type"] = outcome.requestType;
        properties["outcome"] = outcome.outcome;
        properties["success"] = outcome.success;
        properties["ai_returned_empty"] = outcome.aiReturnedEmpty;
        properties["auto_discarded"] = outcome.autoDiscarded;
        appendTextAndImageFacts(properties, outcome.ocrText, outcome.hasImage, outcome.imagePath);
        properties["ai_result_count"] = outcome.resultCount;
        appendParsedFacts(properties, data);
        properties["prompt_version"] = "v1";
        properties["error_code"] = orNull(outcome.errorCode);
        // The text is held back only when all of these meet: a notification source, success, a
        // non-empty reply and no request to force it. Its length and pattern flags are sent even
        // then.
        appendAnonymizedText(properties, outcome.ocrText, includeText, storeOf(data));
        AnalyticsService::instance().logAiRecognitionQuality(properties);
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("logAnalysisResult 실패(무시): ") + errorText(error));
    } catch (...) {
        log::warning(kTag, QStringLiteral("logAnalysisResult 실패(무시): unknown error"));
    }
}

void AiRecognitionQualityLogger::logUserDecision(const QString& actionSource, const QString& decision,
                                                 const BatchImageItem& item, const AiDecisionDetails& details) {
    try {
        const ParsedExpenseData* previous = details.previousData.get();
        const ParsedExpenseData* updated = details.updatedData.get();
        // The state after the edit wins over the item's own data, because the item passed in may
        // still hold the older reading. The parsed facts and the saved side of each comparison
        // below come from this one choice.
        const ParsedExpenseData* data = updated ? updated : item.parsedData.get();

        // The caller's explicit answer is final, even a false one for an item marked as edited.
        // Without it the item's mark decides, and the two states are compared only when neither
        // settles it.
        bool edited = false;
        if (details.wasUserEdited) edited = *details.wasUserEdited;
        else if (item.isUserEdited) edited = true;
        else if (previous && updated) edited = hasParsedExpenseChanged(*previous, *updated);

        std::optional<double> aiAmount;
        std::optional<QString> aiDate;
        std::optional<QString> aiTime;
        std::optional<QString> aiStore;
        if (commitsUserValue(decision)) {
            // The current data can stand in for the first reading only while nothing was edited.
            // An item saved as it is, with no kept amount and no previous data, is thus compared
            // with itself.
            aiAmount = firstReading(item.aiOriginalAmount, amountOf(previous), edited, amountOf(data));
            aiDate = firstReading(item.aiOriginalDate, dateOf(previous), edited, dateOf(data));
            aiTime = firstReading(item.aiOriginalTime, timeOf(previous), edited, timeOf(data));
            aiStore = firstReading(item.aiOriginalStore, storeOf(previous), edited, storeOf(data));
        }
        // Every string other than these three counts as final, an unknown one included, so a new
        // intermediate step has to be added here.
        const bool isFinal = decision != QLatin1String("edited") && decision != QLatin1String("retry") &&
                             decision != QLatin1String("manual_entry");
        const int linkedCount = int(item.linkedSources.size());

        Json properties = Json::object();
        // The quality event of an image reading uses its result's id as trace id, and the first
        // payment's result has the item's id. The two events can be joined on it.
        properties["trace_id"] = item.id;
        properties["source_type"] = paymentSourceTypeName(item.sourceType);
        properties["request_type"] = requestTypeForSource(item.sourceType);
        properties["decision"] = decision;
        properties["status"] = batchImageStatusName(item.status);
        properties["action_source"] = actionSource;
        properties["is_final_decision"] = isFinal;
        properties["was_user_edited"] = edited;
        // Without a count from the caller the item itself is added to its linked sources: two
        // linked sources give 3, none gives 1.
        properties["merge_count"] = details.mergeCount.value_or(linkedCount + 1);
        properties["linked_source_count"] = linkedCount;
        appendTextAndImageFacts(properties, item.ocrText, hasText(item.imagePath), item.imagePath);
        appendParsedFacts(properties, data);
        appendChanges(properties, previous, updated);
        properties["amount_edit_kind"] = orNull(AiEditDelta::amountEditKind(aiAmount, amountOf(data)));
        properties["date_edit_days_bucket"] = orNull(AiEditDelta::dateEditDaysBucket(aiDate, dateOf(data)));
        properties["time_edit_minutes_bucket"] = orNull(AiEditDelta::timeEditMinutesBucket(aiTime, timeOf(data)));
        properties["store_edit_kind"] = orNull(AiEditDelta::storeEditKind(aiStore, storeOf(data)));
        properties["prompt_version"] = "v1";
        appendAnonymizedText(properties, item.ocrText, /*include=*/true, storeOf(data));
        AnalyticsService::instance().logAiRecognitionDecision(properties);
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("logUserDecision 실패(무시): ") + errorText(error));
    } catch (...) {
        log::warning(kTag, QStringLiteral("logUserDecision 실패(무시): unknown error"));
    }
}

}  // namespace quillet
