/*
 * Sends analysis outcomes and user decisions through AiRecognitionQualityLogger and inspects the
 * analytics events that come out. RecordedAnalytics is created before the first log call in each
 * test and then queried by event name, in the order of logging. The builders supply one consistent
 * receipt, whose text, parsed data and item agree with each other, so each test changes only the
 * facts it is about. Beside the values, the tests pin down which keys are present, their order,
 * and that no receipt text leaks in clear.
 */
#include "features/batch/domain/ai_recognition_quality_logger.h"

#include "services/pii_pseudonymizer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// 58 characters long, so it falls into the 51-200 bucket. It holds an amount, a date and a time,
// which turns on all three pattern facts, and a card number that must not appear in an event.
const QString kReceiptText = QStringLiteral("스타벅스 강남점 5,600원 승인 2024-03-01 14:22 카드 1234-5678-9012-3456");

// Returns a new object on each call, so a test can copy and change it without touching another
// item's data.
std::shared_ptr<const ParsedExpenseData> starbucks() {
    auto data = std::make_shared<ParsedExpenseData>();
    data->store = "스타벅스 강남점";
    data->amount = 5600;
    data->category = "카페";
    data->date = "2024-03-01";
    data->time = "14:22";
    return data;
}

// A successful gallery outcome without an image; tests switch on the other cases field by field.
AiAnalysisOutcome outcome(const std::optional<QString>& text) {
    AiAnalysisOutcome o;
    o.traceId = "item-1";
    o.sourceType = PaymentSourceType::gallery;
    o.requestType = "payment_parse";
    o.outcome = "ai_success";
    o.success = true;
    o.resultCount = 1;
    o.ocrText = text;
    o.parsedData = starbucks();
    return o;
}

// The event's own keys, without the common ones the analytics path adds.
QStringList keysOf(const Json& properties) {
    QStringList keys;
    for (const auto& [key, value] : properties.items()) {
        const QString name = QString::fromStdString(key);
        // Drops the common keys so that the lists below only change when the event's own facts do.
        if (name != "platform" && name != "screen" && !name.startsWith('$')) keys << name;
    }
    return keys;
}

// No value of any property holds one of the texts in the clear.
void expectNothingInClear(const Json& properties, const QStringList& secrets) {
    // Searches the whole dump, keys included, so a text nested or embedded in a longer value is
    // found as well.
    const QString dumped = QString::fromUtf8(dumpJson(properties));
    for (const QString& secret : secrets) EXPECT_FALSE(dumped.contains(secret)) << secret.toStdString() << " in " << dumped.toStdString();
}

TEST(AiRecognitionQualityLoggerTest, TheQualityEventListsItsFactsInOrderAndNoValueInClear) {
    RecordedAnalytics analytics;
    TempDir dir;
    const QString image = dir.path() + "/receipt.jpg";
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2560, 'x'));  // 2.5 KB rounds to 3
    // Closing flushes the bytes, so the size on disk is complete before the logger looks at the
    // file.
    file.close();

    AiAnalysisOutcome o = outcome(kReceiptText);
    o.hasImage = true;
    o.imagePath = image;
    AiRecognitionQualityLogger::logAnalysisResult(o);

    const auto events = analytics.named("ai_recognition_quality");
    ASSERT_EQ(events.size(), 1u);
    const Json& p = events[0];
    // The names are joined in iteration order, so this also fails when a key moves, not just when
    // one is added or lost. It relies on Json keeping insertion order.
    EXPECT_EQ(keysOf(p).join(','),
              "trace_id,source_type,request_type,outcome,success,ai_returned_empty,auto_discarded,text_length,"
              "text_length_bucket,has_image,has_amount_pattern,has_date_in_text,has_time_in_text,image_size_kb,ai_result_count,"
              "ai_amount_digits,ai_store_length,ai_category,ai_parsed_date,ai_parsed_time,date_from_captured_at_fallback,"
              "prompt_version,anonymized_text,anonymized_text_truncated");
    EXPECT_EQ(p["source_type"], "gallery");
    EXPECT_EQ(p["text_length"], kReceiptText.size());
    EXPECT_EQ(p["text_length_bucket"], "51-200");
    EXPECT_EQ(p["has_amount_pattern"], true);
    EXPECT_EQ(p["has_date_in_text"], true);
    EXPECT_EQ(p["has_time_in_text"], true);
    EXPECT_EQ(p["image_size_kb"], 3);
    // Amount and store go out as sizes only: 5600 has 4 digits, and the store name is 4 + 1 + 3 =
    // 8 characters with its space.
    EXPECT_EQ(p["ai_amount_digits"], 4);
    EXPECT_EQ(p["ai_store_length"], 8);
    EXPECT_EQ(p["ai_category"], "set");
    EXPECT_EQ(p["ai_parsed_date"], "set");
    EXPECT_EQ(p["ai_parsed_time"], "set");
    EXPECT_EQ(p["date_from_captured_at_fallback"], false);
    EXPECT_EQ(p["prompt_version"], "v1");
    // The store name is passed to the redaction as well, so the expected text has to be built with
    // the same second argument as the logger uses.
    EXPECT_EQ(jsonString(p["anonymized_text"]), PiiPseudonymizer::redactForAnalytics(kReceiptText, starbucks()->store));
    EXPECT_EQ(p["anonymized_text_truncated"], false);
    // The amount is looked for with and without its comma, since the text and the parsed data
    // write it differently.
    expectNothingInClear(p, {"스타벅스", "강남점", "5,600", "5600", "1234", "카페", "2024-03-01", "14:22"});
}

TEST(AiRecognitionQualityLoggerTest, LengthBucketsAndTheTextCap) {
    RecordedAnalytics analytics;
    struct Case {
        std::optional<QString> text;
        qint64 length;
        const char* bucket;
    };
    // Both edges of each bucket are listed: 50 still belongs to "1-50" and 51 opens the next one,
    // and so on up to 2001. A missing text counts as length 0.
    const Case cases[] = {
        {std::nullopt, 0, "0"},
        {QString(1, 'a'), 1, "1-50"},
        {QString(50, 'a'), 50, "1-50"},
        {QString(51, 'a'), 51, "51-200"},
        {QString(200, 'a'), 200, "51-200"},
        {QString(201, 'a'), 201, "201-500"},
        {QString(500, 'a'), 500, "201-500"},
        {QString(501, 'a'), 501, "501-1000"},
        {QString(1000, 'a'), 1000, "501-1000"},
        {QString(1001, 'a'), 1001, "1001-2000"},
        {QString(2000, 'a'), 2000, "1001-2000"},
        {QString(2001, 'a'), 2001, "2000+"},
    };
    for (const Case& c : cases) AiRecognitionQualityLogger::logAnalysisResult(outcome(c.text));
    auto events = analytics.named("ai_recognition_quality");
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events[i]["text_length"], cases[i].length) << i;
        EXPECT_EQ(events[i]["text_length_bucket"], cases[i].bucket) << i;
    }
    // Without a text there is nothing to look at: the pattern facts are left out.
    EXPECT_FALSE(events[0].contains("has_amount_pattern"));
    EXPECT_FALSE(events[0].contains("anonymized_text"));
    EXPECT_EQ(events[0]["anonymized_text_truncated"], false);

    // Dots survive the redaction as they are, so the redacted length is known.
    const QString exactly = QStringLiteral("결제") + QString(1998, '.');
    // Two Hangul characters plus 1999 dots make 2001, one over the cap; the text before it is
    // exactly 2000 long.
    const QString longer = QStringLiteral("결제") + QString(1999, '.');
    // Guards the premise: if the redaction changed the length, the cap checks below would test
    // something else.
    ASSERT_EQ(PiiPseudonymizer::redactForAnalytics(exactly).size(), 2000);
    ASSERT_EQ(PiiPseudonymizer::redactForAnalytics(longer).size(), 2001);
    AiRecognitionQualityLogger::logAnalysisResult(outcome(exactly));
    AiRecognitionQualityLogger::logAnalysisResult(outcome(longer));
    // Fetched again, since the list taken earlier lacks the two events just logged. The references
    // below point into this list and are bound only after it is replaced.
    events = analytics.named("ai_recognition_quality");
    const Json& whole = events[events.size() - 2];
    const Json& cut = events.back();
    EXPECT_EQ(jsonString(whole["anonymized_text"]), exactly);
    EXPECT_EQ(whole["anonymized_text_truncated"], false);
    // The cut falls at 2000 characters of the redacted text, with no ellipsis or other mark added.
    EXPECT_EQ(jsonString(cut["anonymized_text"]), longer.left(2000));
    EXPECT_EQ(cut["anonymized_text_truncated"], true);
}

TEST(AiRecognitionQualityLoggerTest, AnAcceptedNotificationPaymentKeepsItsText) {
    RecordedAnalytics analytics;
    struct Case {
        const char* name;
        PaymentSourceType source;
        bool success;
        bool aiReturnedEmpty;
        bool force;
        bool textSent;
    };
    // The text is left out only when all four conditions meet: a notification, a success, a
    // non-empty reading and no force flag. Each further row changes one of them and gets the text
    // back.
    const Case cases[] = {
        {"accepted notification", PaymentSourceType::autoNotification, true, false, false, false},
        {"discarded notification, forced", PaymentSourceType::autoNotification, true, false, true, true},
        {"failed notification", PaymentSourceType::autoNotification, false, false, false, true},
        {"notification read as nothing", PaymentSourceType::autoNotification, true, true, false, true},
        {"accepted screenshot", PaymentSourceType::gallery, true, false, false, true},
    };
    for (const Case& c : cases) {
        AiAnalysisOutcome o = outcome(kReceiptText);
        o.sourceType = c.source;
        o.success = c.success;
        o.aiReturnedEmpty = c.aiReturnedEmpty;
        o.forceIncludeText = c.force;
        AiRecognitionQualityLogger::logAnalysisResult(o);
        // Looks at the newest event, since all the cases log into the same recorder.
        EXPECT_EQ(analytics.named("ai_recognition_quality").back().contains("anonymized_text"), c.textSent) << c.name;
    }
}

// Carries no kept first reading and no edited flag; the test that needs them sets them itself.
BatchImageItem editedItem() {
    BatchImageItem item{.id = "item-1", .imagePath = QStringLiteral("/nowhere/receipt.jpg"),
                        .capturedAt = QDateTime(QDate(2024, 3, 1), QTime(14, 30)), .status = BatchImageStatus::completed,
                        .parsedData = starbucks(), .ocrText = kReceiptText, .sourceType = PaymentSourceType::gallery};
    return item;
}

TEST(AiRecognitionQualityLoggerTest, DecisionsCarryChangesAndEditMeasuresOnlyWhenTheyCommitAValue) {
    RecordedAnalytics analytics;
    // Changes four of the five compared fields and leaves the category alone, so that one changed_
    // fact comes out false.
    auto updated = std::make_shared<ParsedExpenseData>(*starbucks());
    updated->amount = 56000;
    updated->store = "스타벅스";
    updated->date = "2024-02-28";
    updated->time = "15:00";

    // The item keeps no first reading, and its parsed data equals previousData, so the edit
    // measures start from the receipt: 5600 to 56000.
    AiRecognitionQualityLogger::logUserDecision("desktop_queue_edit", "edited", editedItem(),
                                                {.previousData = starbucks(), .updatedData = updated});
    AiRecognitionQualityLogger::logUserDecision("desktop_single_delete", "deleted", editedItem());

    const auto events = analytics.named("ai_recognition_decision");
    ASSERT_EQ(events.size(), 2u);
    const Json& edited = events[0];
    EXPECT_EQ(keysOf(edited).join(','),
              "trace_id,source_type,request_type,decision,status,action_source,is_final_decision,was_user_edited,"
              "merge_count,linked_source_count,text_length,text_length_bucket,has_image,has_amount_pattern,has_date_in_text,"
              "has_time_in_text,ai_amount_digits,ai_store_length,ai_category,ai_parsed_date,ai_parsed_time,"
              "date_from_captured_at_fallback,changed_amount,changed_store,changed_category,changed_date,changed_time,"
              "amount_edit_kind,date_edit_days_bucket,time_edit_minutes_bucket,store_edit_kind,prompt_version,anonymized_text,"
              "anonymized_text_truncated");
    EXPECT_EQ(edited["request_type"], "payment_parse");
    EXPECT_EQ(edited["status"], "completed");
    EXPECT_EQ(edited["is_final_decision"], false);
    EXPECT_EQ(edited["was_user_edited"], true);  // from the change of the data
    EXPECT_EQ(edited["merge_count"], 1);
    EXPECT_EQ(edited["has_image"], true);        // a path, even of a file that is gone
    EXPECT_FALSE(edited.contains("image_size_kb"));
    EXPECT_EQ(edited["ai_amount_digits"], 5);    // of the saved data
    EXPECT_EQ(edited["changed_amount"], true);
    EXPECT_EQ(edited["changed_store"], true);
    EXPECT_EQ(edited["changed_category"], false);
    EXPECT_EQ(edited["changed_date"], true);
    EXPECT_EQ(edited["changed_time"], true);
    EXPECT_EQ(edited["amount_edit_kind"], "x10_up");
    // 1 March back to 28 February is two days in the leap year 2024, and the direction does not
    // matter.
    EXPECT_EQ(edited["date_edit_days_bucket"], "2-7");
    // 14:22 to 15:00 is 38 minutes.
    EXPECT_EQ(edited["time_edit_minutes_bucket"], "6-60");
    EXPECT_EQ(edited["store_edit_kind"], "similar");
    expectNothingInClear(edited, {"스타벅스", "강남점", "5,600", "56000", "1234"});

    const Json& deleted = events[1];
    EXPECT_EQ(deleted["is_final_decision"], true);
    EXPECT_EQ(deleted["was_user_edited"], false);
    // A deletion saves no value to compare with, so these keys must be absent rather than false or
    // empty.
    for (const char* key : {"changed_amount", "amount_edit_kind", "date_edit_days_bucket", "time_edit_minutes_bucket",
                            "store_edit_kind"})
        EXPECT_FALSE(deleted.contains(key)) << key;
    EXPECT_TRUE(deleted.contains("anonymized_text"));
}

// The kept values take the place of the current data as the AI side, while the item's parsed data
// is the saved side because no updated data is passed.
TEST(AiRecognitionQualityLoggerTest, ADecisionComparesWithTheKeptFirstReading) {
    RecordedAnalytics analytics;
    BatchImageItem item = editedItem();
    item.isUserEdited = true;
    // Compared with the saved 5600. That is 11.2 times as much and still counts as "x10_up", so
    // the kind does not ask for an exact factor of ten.
    item.aiOriginalAmount = 500;
    // Differs from the saved name only by the company marker, which the comparison drops, so the
    // store counts as unchanged.
    item.aiOriginalStore = "(주)스타벅스 강남점";
    item.aiOriginalDate = "2024-03-01";
    // The same moment as the saved 14:22 in 12-hour form, hence a difference of 0 minutes.
    item.aiOriginalTime = "오후 2:22";
    item.linkedSources.append(LinkedSource{.sourceType = PaymentSourceType::gallery});
    // Overrides the gallery source; the request type follows it even though the item has an image
    // path.
    item.sourceType = PaymentSourceType::autoNotification;

    AiRecognitionQualityLogger::logUserDecision("desktop_bulk_save", "saved_after_edit", item);
    const Json p = analytics.named("ai_recognition_decision").back();
    EXPECT_EQ(p["request_type"], "notification_parse");
    EXPECT_EQ(p["was_user_edited"], true);
    // The item itself plus its one linked source.
    EXPECT_EQ(p["merge_count"], 2);
    EXPECT_EQ(p["linked_source_count"], 1);
    EXPECT_EQ(p["amount_edit_kind"], "x10_up");
    EXPECT_EQ(p["store_edit_kind"], "none");
    EXPECT_EQ(p["date_edit_days_bucket"], "0");
    EXPECT_EQ(p["time_edit_minutes_bucket"], "0");
    EXPECT_FALSE(p.contains("changed_amount"));  // no previous and updated data
}

TEST(AiRecognitionQualityLoggerTest, RequestTypeForSource) {
    EXPECT_EQ(AiRecognitionQualityLogger::requestTypeForSource(PaymentSourceType::gallery), "payment_parse");
    EXPECT_EQ(AiRecognitionQualityLogger::requestTypeForSource(PaymentSourceType::autoNotification), "notification_parse");
    // With the second argument true the source no longer decides: even a notification becomes a
    // vision request.
    EXPECT_EQ(AiRecognitionQualityLogger::requestTypeForSource(PaymentSourceType::autoNotification, true), "payment_vision");
}

}  // namespace
}  // namespace quillet::test
