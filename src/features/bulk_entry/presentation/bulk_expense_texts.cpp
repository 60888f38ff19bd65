#include "features/bulk_entry/presentation/bulk_expense_texts.h"

#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"

namespace quillet::bulk_texts {

QString title() { return QStringLiteral("엑셀 일괄등록"); }

QString hint() {
#ifdef Q_OS_MACOS
    const QString keys = QStringLiteral("Cmd+V");
#else
    const QString keys = QStringLiteral("Ctrl+V");
#endif
    return QStringLiteral("엑셀에서 복사한 데이터를 붙여넣기(") + keys +
           QStringLiteral(")하거나, 파일을 가져오거나, 직접 입력하세요. 날짜 형식: yyyy-MM-dd 또는 yyyy.MM.dd HH:mm · "
                          "수입은 행의 구분을 '수입'으로 바꾸거나 템플릿의 수입내역 시트로 가져오세요");
}

QString clipboardEmpty() { return QStringLiteral("클립보드에 데이터가 없습니다"); }
QString nothingToSave() { return QStringLiteral("저장할 유효한 데이터가 없습니다"); }
QString categoriesUnavailable() { return QStringLiteral("카테고리 목록을 불러올 수 없습니다"); }
QString noImportableData() { return QStringLiteral("유효한 데이터가 없습니다"); }
QString unreadableFile() { return QStringLiteral("파일을 읽을 수 없습니다. 올바른 XLSX 파일인지 확인해주세요."); }
QString templateSaved() { return QStringLiteral("템플릿이 저장되었습니다"); }
QString templateFailed() { return QStringLiteral("템플릿 생성에 실패했습니다. 다시 시도해주세요."); }
QString templateDialogTitle() { return QStringLiteral("템플릿 파일 저장"); }
QString savingProgress(int savedSoFar) { return QString::number(savedSoFar) + QStringLiteral("건 저장 중..."); }

QString columnName(int column) {
    static const QString names[] = {QStringLiteral("날짜"), QStringLiteral("금액"), QStringLiteral("카테고리"),
                                    QStringLiteral("사용처"), QStringLiteral("메모")};
    return column >= 0 && column < 5 ? names[column] : QString();
}

QString pasted(int lineCount, int startRow, int startColumn) {
    return QString::number(lineCount) + QStringLiteral("건을 ") + QString::number(startRow + 1) + QStringLiteral("행 ") +
           columnName(startColumn) + QStringLiteral(" 열부터 붙여넣었습니다");
}

QString saveSummary(const BulkSaveOutcome& outcome) {
    QString text;
    if (outcome.incomesSaved == 0) {
        text = QString::number(outcome.saved) + QStringLiteral("건 저장 완료");
    } else {
        text = QStringLiteral("지출 ") + QString::number(outcome.saved - outcome.incomesSaved) + QStringLiteral("건·수입 ") +
               QString::number(outcome.incomesSaved) + QStringLiteral("건 저장 완료");
    }
    if (outcome.failed >= 1) text += QStringLiteral(", ") + QString::number(outcome.failed) + QStringLiteral("건 실패");
    return text;
}

QString rowNotSaved(int rowNumber, const QString& reason) {
    const QString row = QString::number(rowNumber);
    return tr3(row + QStringLiteral("행 저장 실패: "), row + QStringLiteral("行目を保存できませんでした: "),
               QStringLiteral("Row ") + row + QStringLiteral(" not saved: ")) +
           reason;
}

QString moreRowsNotSaved(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("외 ") + n + QStringLiteral("건 실패"), QStringLiteral("ほか") + n + QStringLiteral("件が失敗"),
               QStringLiteral("and ") + n + QStringLiteral(" more not saved"));
}

QString invalidRowsKept(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("입력이 올바르지 않은 ") + n + QStringLiteral("개 행은 저장하지 않았어요. 고친 뒤 다시 저장하세요."),
               QStringLiteral("入力が正しくない") + n + QStringLiteral("行は保存していません。直してからもう一度保存してください。"),
               count == 1 ? QStringLiteral("1 row with invalid input was not saved. Fix it and save again.")
                          : n + QStringLiteral(" rows with invalid input were not saved. Fix them and save again."));
}

QString imported(int expenseCount, int incomeCount) {
    if (incomeCount == 0) return QString::number(expenseCount) + QStringLiteral("건의 데이터를 가져왔습니다");
    return QStringLiteral("지출 ") + QString::number(expenseCount) + QStringLiteral("건·수입 ") +
           QString::number(incomeCount) + QStringLiteral("건을 가져왔습니다");
}

QString skippedSheets(int count) {
    return QStringLiteral("데이터 시트 ") + QString::number(count) +
           QStringLiteral("개는 가져오지 않았습니다 (지출내역·수입내역 시트만 읽습니다)");
}

QString templateFileName() {
    return QStringLiteral("davivirevur_udoredor_") + Clock::current().now().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".xlsx");
}

}  // namespace quillet::bulk_texts
