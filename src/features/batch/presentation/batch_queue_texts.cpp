/*
 * Builds the queue page's texts that contain a number. Apart from copyFailures(), each function
 * turns the count into digits once, sets it into a Korean, a Japanese and an English text, and
 * passes all three to pick(), which leaves the choice to tr3(). copyFailures() instead appends to
 * a constant from the header. The functions keep no state and take the count as given, so zero
 * gets the same wording as larger numbers.
 */
#include "features/batch/presentation/batch_queue_texts.h"

namespace quillet::batch_queue_text {

namespace {

// The argument order is Korean, Japanese, English. All three are plain QStrings, so a swapped pair
// would still compile and show the wrong language.
QString pick(const QString& ko, const QString& ja, const QString& en) { return tr3(ko, ja, en); }

}  // namespace

QString title(int count) {
    const QString n = QString::number(count);
    // Japanese takes full-width brackets with no space before them: a count of 3 gives 支出を登録する（3）
    // there and Register expenses (3) in English.
    return pick(QStringLiteral("지출 등록하기 (") + n + QLatin1Char(')'), QStringLiteral("支出を登録する（") + n + QStringLiteral("）"),
                QStringLiteral("Register expenses (") + n + QLatin1Char(')'));
}

QString groupCount(int count) {
    const QString n = QString::number(count);
    return pick(n + QStringLiteral("건"), n + QStringLiteral("件"), n + QStringLiteral(" items"));
}

QString saveAllButton(int count) {
    const QString n = QString::number(count);
    return pick(QStringLiteral("일괄저장 (") + n + QLatin1Char(')'), QStringLiteral("一括保存 (") + n + QLatin1Char(')'),
                QStringLiteral("Save all (") + n + QLatin1Char(')'));
}

QString blockedAnalyzing(int count) {
    const QString n = QString::number(count);
    return pick(QStringLiteral("분석 중 ") + n + QStringLiteral("건"), QStringLiteral("分析中 ") + n + QStringLiteral("件"),
                QStringLiteral("Analyzing: ") + n);
}

QString blockedFailed(int count) {
    const QString n = QString::number(count);
    return pick(QStringLiteral("분석 실패 ") + n + QStringLiteral("건"), QStringLiteral("分析失敗 ") + n + QStringLiteral("件"),
                QStringLiteral("Failed: ") + n);
}

QString blockedWithoutAmount(int count) {
    const QString n = QString::number(count);
    return pick(QStringLiteral("금액 미인식 ") + n + QStringLiteral("건"), QStringLiteral("金額未認識 ") + n + QStringLiteral("件"),
                QStringLiteral("No amount: ") + n);
}

QString saveConfirmTitle(int count) {
    const QString n = QString::number(count);
    return pick(n + QStringLiteral("건 저장"), n + QStringLiteral("件保存"), QStringLiteral("Save ") + n + QStringLiteral(" items"));
}

QString savedCount(int count) {
    const QString n = QString::number(count);
    return pick(n + QStringLiteral("개 저장 완료"), n + QStringLiteral("件保存完了"), n + QStringLiteral(" saved"));
}

QString deleteSelectedQuestion(int count) {
    const QString n = QString::number(count);
    return pick(n + QStringLiteral("개 항목을 삭제하시겠습니까?"), n + QStringLiteral("件を削除しますか？"),
                QStringLiteral("Delete ") + n + QStringLiteral(" items?"));
}

// Two failures read in English: Gallery selection failed: 2 file(s) failed to copy. The constant
// supplies the colon and the space before the number.
QString copyFailures(int count) {
    // The count's explanation stays English in every language.
    return gallerySelectionFailed.current() + QString::number(count) + QStringLiteral(" file(s) failed to copy");
}

}  // namespace quillet::batch_queue_text
