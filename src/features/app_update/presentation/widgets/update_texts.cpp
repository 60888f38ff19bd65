/*
 * Holds the wording of the update prompts, each function passing its Korean, Japanese and English
 * text to tr3 in that order. Nothing is cached here: the text is chosen anew on each call, so a
 * widget keeps the wording it was built with until it asks again.
 */
#include "features/app_update/presentation/widgets/update_texts.h"

#include "l10n/app_language.h"

namespace quillet::updateTexts {

// Stands in when a recommended update brings no image, title or message of its own.
QString recommendedDefaultLine() {
    return tr3(QStringLiteral("새로운 버전이 출시되었어요!"), QStringLiteral("新しいバージョンがリリースされました！"), QStringLiteral("A new version is available!"));
}
QString updateNow() { return tr3(QStringLiteral("지금 업데이트 하기"), QStringLiteral("今すぐアップデートする"), QStringLiteral("Update Now")); }
// Shared by the desktop and the recommended dialog, so a change of wording shows in both.
QString later() { return tr3(QStringLiteral("나중에"), QStringLiteral("後で"), QStringLiteral("Later")); }
QString desktopDialogTitle() {
    return tr3(QStringLiteral("최신 버전이 있어요"), QStringLiteral("新しいバージョンがあります"), QStringLiteral("A new version is available"));
}
QString desktopDialogText() {
    return tr3(QStringLiteral("더 안정적인 사용을 위해 최신 데스크톱 버전으로 업데이트해 주세요."),
               QStringLiteral("より安定してご利用いただくため、最新のデスクトップ版にアップデートしてください。"),
               QStringLiteral("Update to the latest desktop version for a more stable experience."));
}
QString currentVersionLabel() { return tr3(QStringLiteral("현재 버전"), QStringLiteral("現在のバージョン"), QStringLiteral("Current version")); }
QString latestVersionLabel() { return tr3(QStringLiteral("최신 버전"), QStringLiteral("最新バージョン"), QStringLiteral("Latest version")); }
QString downloadLatest() {
    return tr3(QStringLiteral("최신 버전 다운로드"), QStringLiteral("最新バージョンをダウンロード"), QStringLiteral("Download latest version"));
}
QString forcedDefaultTitle() { return tr3(QStringLiteral("업데이트가 필요합니다"), QStringLiteral("アップデートが必要です"), QStringLiteral("Update Required")); }
// Each language carries exactly one line break, placed by hand where its sentence divides.
QString forcedDefaultMessage() {
    return tr3(QStringLiteral("더 나은 서비스를 위해\n최신 버전으로 업데이트해 주세요."),
               QStringLiteral("より良いサービスのために\n最新バージョンにアップデートしてください。"),
               QStringLiteral("Please update to the latest version\nfor a better experience."));
}
QString exitApp() { return tr3(QStringLiteral("앱 종료"), QStringLiteral("アプリを終了"), QStringLiteral("Exit App")); }

}  // namespace quillet::updateTexts
