/*
 * Sends a feedback submission to the backend function and reduces whatever comes back to a receipt
 * or a failure with a code. Answers that return normally go through parseReceiptData or
 * errorCodeFor, while a thrown FunctionError has its raw body turned into JSON first, so both
 * paths share the same code lookup. Timeouts and other exceptions become the network code.
 */
#include "features/feedback/data/feedback_remote_data_source.h"

#include "base/log.h"
#include "features/feedback/domain/feedback_error_codes.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"

#include <QDateTime>

namespace quillet {

namespace {

// A JSON value as text: a string as it stands, anything else as written.
QString feedbackJsonText(const Json& value) {
    if (value.is_null() || value.is_discarded()) return {};
    if (value.is_string()) return fromStd(value.get<std::string>());
    return fromStd(value.dump());
}

std::optional<QString> bodyCodeOf(const Json& body) {
    if (body.is_object()) {
        // An empty code does not end the search: {"code": "", "error": {"code": "rate_limited"}}
        // gives "rate_limited". The contains checks are needed because operator[] on a const Json
        // must not be given a missing key.
        if (body.contains("code")) {
            const QString code = feedbackJsonText(body["code"]);
            if (!code.isEmpty()) return code;
        }
        if (body.contains("error") && body["error"].is_object()) {
            const Json& error = body["error"];
            if (!error.contains("code")) return std::nullopt;
            const QString code = feedbackJsonText(error["code"]);
            if (!code.isEmpty()) return code;
        }
        return std::nullopt;
    }
    if (body.is_string()) {
        const QString text = fromStd(body.get<std::string>());
        // In plain text a code may stand anywhere, and the first of this list that occurs wins.
        for (const QString& code : {feedback_errors::kRateLimited, feedback_errors::kMessageTooLong, feedback_errors::kInvalidEmail})
            if (text.contains(code)) return code;
    }
    return std::nullopt;
}

Json functionErrorBody(const FunctionError& error) {
    Json body = parseJson(error.body());
    // A body that is not JSON is wrapped as a JSON string, which lets bodyCodeOf search it as
    // text.
    if (body.is_discarded()) body = toStd(QString::fromUtf8(error.body()));
    return body;
}

}  // namespace

QString FeedbackRemoteDataSource::errorCodeFor(int status, const Json& body) {
    // The body's code is passed on without checking that it is a known one. By status alone, 503
    // gives the server code and 404 the unknown one.
    if (auto code = bodyCodeOf(body)) return *code;
    if (status == 400) return feedback_errors::kEmptyMessage;
    if (status == 413) return feedback_errors::kMessageTooLong;
    if (status == 429) return feedback_errors::kRateLimited;
    if (status >= 500) return feedback_errors::kServer;
    return feedback_errors::kUnknown;
}

std::optional<FeedbackSubmissionReceipt> FeedbackRemoteDataSource::parseReceiptData(const Json& data) {
    if (!data.is_object()) return std::nullopt;
    const Json& record = data.contains("feedback") && data["feedback"].is_object() ? data["feedback"] : data;
    // A numeric id is accepted as text: 42 becomes "42".
    const QString id = record.contains("id") ? feedbackJsonText(record["id"]).trimmed() : QString();
    const QString createdAt = record.contains("created_at") ? feedbackJsonText(record["created_at"]) : QString();
    if (id.isEmpty()) return std::nullopt;
    // The time only has to be readable; it is not part of the receipt.
    if (!QDateTime::fromString(createdAt, Qt::ISODateWithMs).isValid()) return std::nullopt;
    return FeedbackSubmissionReceipt{id};
}

QCoro::Task<Result<FeedbackSubmissionReceipt>> FeedbackRemoteDataSource::submit(FeedbackSubmission submission) const {
    try {
        const FunctionResponse response =
            co_await _client->functions().invoke(kFunctionName, submission.toJson(), {}, kTimeoutMs);
        if (response.status == 200 || response.status == 201) {
            if (auto receipt = parseReceiptData(response.data)) co_return Success<FeedbackSubmissionReceipt>{*receipt};
            // A success status without a usable receipt is reported as a server failure.
            co_return Failure(feedback_errors::kServer);
        }
        co_return Failure(errorCodeFor(response.status, response.data));
    } catch (const FunctionError& error) {
        co_return Failure(errorCodeFor(error.status(), functionErrorBody(error)), std::current_exception());
    } catch (const TimeoutError&) {
        co_return Failure(feedback_errors::kNetwork, std::current_exception());
    } catch (const std::exception& error) {
        log::warning(u"Feedback", QStringLiteral("submit failed: ") + messageOf(error));
        co_return Failure(feedback_errors::kNetwork, std::current_exception());
    } catch (...) {
        log::warning(u"Feedback", QStringLiteral("submit failed: unknown error"));
        // Wrapped in a new exception, so the failure carries one derived from std::exception here
        // too.
        co_return Failure(feedback_errors::kNetwork,
                          std::make_exception_ptr(std::runtime_error("unknown error")));
    }
}

}  // namespace quillet
