#pragma once

#include "features/bulk_entry/domain/bulk_expense_row.h"

#include <QString>

namespace quillet {

struct BulkSaveOutcome;

// The texts of the bulk-entry grid in the interface language; the paste keys
// follow the platform. Only what the grid shows goes through here: the
// sheet names an import matches and what a save stores stay as they are.
namespace bulk_texts {

QString title();
QString hint();  // names the platform's paste keys
QString templateButton();
QString importButton();
QString pasteButton();
QString saveButton();
QString addRows(int count);         // "5행 추가"
QString typeName(BulkEntryType type);  // the type column: "지출", "수입"
QString gridHeader(int column);     // the grid's columns, "#" .. "메모", empty past them
QString categoryPlaceholder(bool hasOptions);  // "선택" with a list to choose from, else "카테고리"
QString clipboardEmpty();
QString nothingToSave();
QString categoriesUnavailable();
QString noImportableData();
QString unreadableFile();
QString templateSaved();
QString templateFailed();
QString templateDialogTitle();
QString importDialogTitle();
QString savingProgress(int savedSoFar);  // "20건 저장 중..."
QString importProgress(int percent);     // "파일 읽는 중... 40%"
QString cancelImport();
QString importCancelled();
QString columnName(int column);          // 0 date .. 4 memo

// "3건을 2행 금액 열부터 붙여넣었습니다"
QString pasted(int lineCount, int startRow, int startColumn);
// "25건 저장 완료", "지출 1건·수입 2건 저장 완료", "..., 1건 실패"
QString saveSummary(const BulkSaveOutcome& outcome);
// What was not saved: "3행 저장 실패: " and the store's message, "외 2건
// 실패", and the count of rows kept because their input is not valid.
QString rowNotSaved(int rowNumber, const QString& reason);
QString moreRowsNotSaved(int count);
QString invalidRowsKept(int count);
// "12건의 데이터를 가져왔습니다" or "지출 3건·수입 1건을 가져왔습니다"
QString imported(int expenseCount, int incomeCount);
// "데이터 시트 2개는 가져오지 않았습니다 (지출내역·수입내역 시트만 읽습니다)"
QString skippedSheets(int count);
// "davivirevur_udoredor_20250115_103000.xlsx"
QString templateFileName();

}  // namespace bulk_texts

}  // namespace quillet
