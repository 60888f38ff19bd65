/*
 * Supplies the wording of the feedback page in Korean, Japanese and English. Nearly all of it goes
 * through tr3, whose arguments are passed in that order, and no text is cached, so a function
 * picks the wording again at each call. Apart from the fixed labels, typeLabel maps a feedback
 * type and errorText maps an error code to words.
 */
#include "features/feedback/presentation/feedback_texts.h"

#include "features/feedback/domain/feedback_error_codes.h"
#include "l10n/app_language.h"

namespace quillet::feedback_texts {

// The three arguments must keep this order here and below; swapping two would still compile and
// show the wrong language.
QString pageTitle() { return tr3(QStringLiteral("개선 제안"), QStringLiteral("改善提案"), QStringLiteral("Feedback")); }

QString introduction() {
    return tr3(QStringLiteral("사용 중 불편했던 점이나 원하는 기능을 알려주세요. 보내주신 의견은 앱 개선에 직접 참고하겠습니다."),
               QStringLiteral("使っていて不便だった点やほしい機能を教えてください。いただいたご意見はアプリ改善の参考にします。"),
               QStringLiteral("Tell us what felt inconvenient or what features you would like. Your feedback helps us improve the app."));
}

QString typeHeading() { return tr3(QStringLiteral("제안 종류"), QStringLiteral("提案の種類"), QStringLiteral("Feedback type")); }

// The switch has no default, so compilers that warn about unhandled enumerators can point here
// when a type is added.
QString typeLabel(AppFeedbackType type) {
    switch (type) {
    case AppFeedbackType::feature: return tr3(QStringLiteral("기능 제안"), QStringLiteral("機能提案"), QStringLiteral("Feature idea"));
    case AppFeedbackType::improvement:
        return tr3(QStringLiteral("개선 요청"), QStringLiteral("改善要望"), QStringLiteral("Improvement"));
    case AppFeedbackType::bug: return tr3(QStringLiteral("오류 제보"), QStringLiteral("不具合報告"), QStringLiteral("Bug report"));
    }
    // An unmatched value gets an empty label.
    return {};
}

QString messageLabel() { return tr3(QStringLiteral("의견 내용"), QStringLiteral("内容"), QStringLiteral("Your feedback")); }

QString messageHint() {
    return tr3(QStringLiteral("어떤 기능이 필요하거나 어떤 점이 불편했는지 적어주세요."),
               QStringLiteral("必要な機能や不便だった点を入力してください。"),
               QStringLiteral("Describe the feature you need or what felt inconvenient."));
}

QString emailLabel() {
    return tr3(QStringLiteral("답변 받을 이메일 (선택)"), QStringLiteral("返信用メール（任意）"), QStringLiteral("Reply email (optional)"));
}

// The same in every language, so it skips tr3. The form uses it as placeholder text, so it is
// never sent as an address.
QString emailHint() { return QStringLiteral("name@example.com"); }

QString consent() {
    return tr3(QStringLiteral("답변을 위해 이메일을 함께 보내는 데 동의합니다."),
               QStringLiteral("返信のためにメールアドレスを送信することに同意します。"),
               QStringLiteral("I agree to send my email so you can reply."));
}

QString privacyNotice() {
    // Adjacent literals are joined exactly as written. The first Korean and English pieces
    // therefore end in a space, while the Japanese one breaks inside a sentence that needs none.
    return tr3(QStringLiteral("카드번호, 계좌번호, 비밀번호, 상세 결제 내역 같은 민감정보는 입력하지 마세요. 제안 내용은 기능 개선과 오류 대응 목적으로만 "
                              "사용됩니다."),
               QStringLiteral("カード番号、口座番号、パスワード、詳細な決済内容などの機密情報は入力しないでください。提案内容は機能改善と不具合対応の目的で"
                              "のみ使用します。"),
               QStringLiteral("Please do not include sensitive information such as card numbers, account numbers, passwords, or detailed "
                              "payment records. Feedback is used only for product improvement and issue response."));
}

QString sendButton() { return tr3(QStringLiteral("제안 보내기"), QStringLiteral("送信する"), QStringLiteral("Send feedback")); }
// Replaces sendButton on the same button while a send is running.
QString sendingButton() { return tr3(QStringLiteral("보내는 중..."), QStringLiteral("送信中..."), QStringLiteral("Sending...")); }

QString thankYouTitle() {
    return tr3(QStringLiteral("의견이 접수됐어요"), QStringLiteral("ご意見を受け付けました"), QStringLiteral("Feedback received"));
}

QString thankYouText() {
    return tr3(QStringLiteral("소중한 제안 감사합니다. 더 나은 Quillet을 만드는 데 참고하겠습니다."),
               QStringLiteral("貴重なご提案ありがとうございます。より良いQuilletづくりの参考にします。"),
               QStringLiteral("Thank you for your suggestion. We will use it to make Quillet better."));
}

QString doneButton() { return tr3(QStringLiteral("완료"), QStringLiteral("完了"), QStringLiteral("Done")); }
QString sendAnother() { return tr3(QStringLiteral("다른 의견 보내기"), QStringLiteral("別の意見を送る"), QStringLiteral("Send another")); }

// Turns a code into a sentence for the user. The first four codes are the ones validate returns
// and appear beside their fields; the rest appear in the form's general error line.
QString errorText(const QString& code) {
    namespace e = feedback_errors;
    if (code == e::kEmptyMessage)
        return tr3(QStringLiteral("의견 내용을 입력해주세요."), QStringLiteral("内容を入力してください。"), QStringLiteral("Please enter your feedback."));
    // The figure 2,000 is part of the wording in all three languages and is not taken from
    // kMaxMessageLength, so a change to that limit has to be made here as well.
    if (code == e::kMessageTooLong)
        return tr3(QStringLiteral("의견은 2,000자 이내로 입력해주세요."), QStringLiteral("内容は2,000文字以内で入力してください。"),
                   QStringLiteral("Please keep feedback within 2,000 characters."));
    if (code == e::kInvalidEmail)
        return tr3(QStringLiteral("이메일 형식을 확인해주세요."), QStringLiteral("メールアドレスの形式を確認してください。"),
                   QStringLiteral("Please check the email format."));
    // Comes up only when an address was entered: validate accepts a missing or blank one without
    // consent.
    if (code == e::kContactConsentRequired)
        return tr3(QStringLiteral("이메일로 답변을 받으려면 동의가 필요합니다."), QStringLiteral("メールで返信を受け取るには同意が必要です。"),
                   QStringLiteral("Consent is required if you want a reply by email."));
    // This code and the next two are never returned by validate, so they do not stem from the
    // local rules. Each text tells the user to try again, as the message itself need not change.
    if (code == e::kRateLimited)
        return tr3(QStringLiteral("짧은 시간에 너무 많이 보냈어요. 잠시 후 다시 시도해주세요."),
                   QStringLiteral("短時間に送信しすぎています。しばらくしてから再度お試しください。"),
                   QStringLiteral("Too many submissions in a short time. Please try again later."));
    if (code == e::kNetwork)
        return tr3(QStringLiteral("네트워크 연결을 확인한 뒤 다시 시도해주세요."), QStringLiteral("ネットワーク接続を確認してから再度お試しください。"),
                   QStringLiteral("Please check your network connection and try again."));
    if (code == e::kServer)
        return tr3(QStringLiteral("서버에 일시적인 문제가 있어요. 잠시 후 다시 시도해주세요."),
                   QStringLiteral("サーバーに一時的な問題があります。しばらくしてから再度お試しください。"),
                   QStringLiteral("The server is temporarily unavailable. Please try again later."));
    // The fallback for a code not listed above, so a new or unknown code still gives the user a
    // sentence and never shows up raw.
    return tr3(QStringLiteral("제안을 보내지 못했어요. 다시 시도해주세요."), QStringLiteral("送信できませんでした。もう一度お試しください。"),
               QStringLiteral("Could not send feedback. Please try again."));
}

}  // namespace quillet::feedback_texts
