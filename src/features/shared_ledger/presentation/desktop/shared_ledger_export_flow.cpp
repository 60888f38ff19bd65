/*
 * Exports one separate ledger to an .xlsx file, from building the workbook to the closing message.
 * The bytes are produced first, with progress for larger ledgers, and the user is asked for a file
 * name only after that. A name that gained its extension may need a second confirmation before
 * anything is written. Failures from building or saving meet in one handler that shows them. The
 * screen can disappear at each wait, so it is held through a guarded pointer and checked again
 * afterwards.
 */
#include "features/shared_ledger/presentation/shared_ledger_export_flow.h"

#include "base/error.h"
#include "base/result.h"
#include "data/expense_database.h"
#include "features/expense_search/data/expense_export_workbook.h"
#include "features/shared_ledger/domain/shared_ledger_export_service.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/confirm_overlay.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_message.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kSharedExportSnackMs = 4000;

// The dialog may hand back a name without the extension; the file then gets
// it, compared without regard to case (".XLSX" stays).
QString ensureXlsxExtension(const QString& path) {
    // Any other ending is kept and extended: "home.xls" becomes "home.xls.xlsx".
    return path.toLower().endsWith(QStringLiteral(".xlsx")) ? path : path + QStringLiteral(".xlsx");
}

QString sharedExportFailedText(const QString& error) {
    return tr3(QStringLiteral("별도 가계부를 내보내지 못했어요: "), QStringLiteral("サブ家計簿をエクスポートできませんでした: "),
               QStringLiteral("Could not export the separate ledger: ")) +
           error;
}

QString sharedExportProgressText(int written, int total) {
    // Widened before multiplying, because 30,000,000 rows times 100 would overflow an int. 500 of
    // 1500 gives 33, and an empty total counts as 100 instead of dividing by zero.
    const int percent = total > 0 ? int(qint64(written) * 100 / total) : 100;
    return tr3(QStringLiteral("별도 가계부 내보내는 중… %1%"), QStringLiteral("サブ家計簿をエクスポート中… %1%"),
               QStringLiteral("Exporting the separate ledger… %1%"))
        .arg(percent);
}

// The dialog's own question covers the name it returns; a name that gained
// the extension afterwards may hit another file, so the user is asked here.
QCoro::Task<bool> confirmSharedExportReplace(QWidget* screen, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return ConfirmOverlay::ask(
        screen, {.objectName = QStringLiteral("shared_export_replace_dialog"),
                 .title = tr3(QStringLiteral("파일 바꾸기"), QStringLiteral("ファイルの置き換え"), QStringLiteral("Replace file")),
                 .message = tr3(QStringLiteral("'%1' 파일이 이미 있어요. 바꿀까요?"),
                                QStringLiteral("「%1」は既に存在します。置き換えますか？"),
                                QStringLiteral("\"%1\" already exists. Replace it?"))
                                .arg(name),
                 .cancelText = tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                 .confirmText = tr3(QStringLiteral("바꾸기"), QStringLiteral("置き換える"), QStringLiteral("Replace")),
                 .confirmColour = AppColors::danger});
}

}  // namespace

// Strings are taken by value because the coroutine outlives the caller's arguments. `container` is
// a reference and is used only before the first wait.
QCoro::Task<void> exportSharedLedgerFlow(QWidget* screen, ProviderContainer& container, QString groupId,
                                         QString groupName, bool includeDeleted) {
    QPointer<QWidget> self(screen);
    if (!self) co_return;
    const std::shared_ptr<FileDialogs> dialogs = container.read(fileDialogsProvider);
    QPointer<SnackMessage> progressSnack;
    QString shownProgress;
    // Takes the progress line away unless another message replaced it.
    auto endProgress = [&progressSnack, &shownProgress] {
        // The text comparison tells whether the visible message is still the one this export wrote
        // last.
        if (progressSnack && progressSnack->text() == shownProgress) progressSnack->hide();
        progressSnack.clear();
    };
    try {
        const SharedLedgerExportLocalizedStrings labels =
            buildSharedLedgerExportLocalizedStrings(*AppLocalizations::current());
        const SharedLedgerExportService service(ExpenseDatabase::instance());
        // Only a ledger that takes more than one step shows its progress.
        const SharedLedgerExportService::Progress progress = [self, &progressSnack, &shownProgress](int written,
                                                                                                 int total) {
            if (!self || total <= SharedLedgerExportService::kRowsPerStep) return;
            if (!progressSnack) progressSnack = SnackMessage::of(self->window());
            shownProgress = sharedExportProgressText(written, total);
            // The minute is only an upper limit: each step replaces the line, and `endProgress()`
            // removes it.
            progressSnack->showMessage(shownProgress, 60 * 1000);
        };
        QByteArray bytes;
        try {
            bytes = co_await service.exportToBytes(groupId, groupName, includeDeleted, labels, progress);
        } catch (...) {
            // The progress line goes away before the exception reaches the outer handler, which
            // then shows the error.
            endProgress();
            throw;
        }
        endProgress();
        // If the page was closed during the export, the bytes are dropped without a file or a
        // message.
        if (!self) co_return;

        const QString chosen = dialogs->saveFile(
            self, tr3(QStringLiteral("별도 가계부 내보내기 파일 저장"), QStringLiteral("サブ家計簿のエクスポートを保存"),
                      QStringLiteral("Save separate ledger export")),
            SharedLedgerExportService::buildFileName(groupName), {QStringLiteral("xlsx")});
        // An empty name means no file was chosen, which ends the export silently and is not an
        // error.
        if (!self || chosen.isEmpty()) co_return;
        const QString path = ensureXlsxExtension(chosen);
        // Only a changed name needs this check. Choosing "home" writes "home.xlsx", a file the
        // dialog was not asked about.
        if (path != chosen && QFileInfo::exists(path)) {
            const bool replace = co_await confirmSharedExportReplace(self, path);
            if (!self || !replace) co_return;
        }

        const Result<void> saved = saveExportFile(path, bytes);
        // Turns a failed save into an exception, so it is reported the same way as a failed
        // export.
        if (saved.isFailure()) throw Error(saved.message());
        // Reached only after the file has been written, so cancelled and failed exports are not
        // counted.
        AnalyticsService::instance().logExportData(QStringLiteral("shared_xlsx"));
        if (self)
            SnackMessage::of(self->window())
                ->showMessage(tr3(QStringLiteral("별도 가계부 내보내기 파일을 저장했어요."),
                                  QStringLiteral("サブ家計簿のエクスポートファイルを保存しました。"),
                                  QStringLiteral("Separate ledger export file saved.")),
                              kSharedExportSnackMs, AppColors::success);
    } catch (...) {
        const QString error = describeException(std::current_exception());
        if (self)
            SnackMessage::of(self->window())->showMessage(sharedExportFailedText(error), kSharedExportSnackMs, AppColors::danger);
    }
}

}  // namespace quillet
