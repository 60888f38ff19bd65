#pragma once

#include <QString>

// The texts of the data management page in the interface language.
namespace quillet::data_management_texts {

QString pageTitle();
QString syncSectionTitle();
QString alwaysOnTitle();
QString alwaysOnExplanation();
QString lastSynced();  // followed by the formatted time
QString neverSynced();
QString linkAccountSubtitle();
QString syncNow();
QString importSectionTitle();
QString downloadTemplate();
QString downloadTemplateSubtitle();
QString importExcel();
QString importExcelSubtitle();
QString migrationTitle();
QString migrationText();  // two lines
QString exportSectionTitle();
QString exportExcel();
QString exportExcelSubtitle();
QString dangerSectionTitle();
QString resetTitle();
QString resetSubtitle();
QString statusCreatingTemplate();
QString statusImporting();
QString statusAnalysing();
QString statusExporting();
QString statusExportingRows(int written, int total);
QString cancelExport();
QString exportCancelled();
QString statusDeleting();
QString saveTemplateDialog();
QString saveExcelDialog();
QString templateSaved();
QString templateFailed();  // followed by the error
QString importError();     // followed by the error
QString exportComplete();
QString exportFailed();  // followed by the error
QString syncComplete();
QString syncFailed();
QString resetDone();
QString resetFailed();  // followed by the error
QString importComplete();
QString importFailed();
QString errorLabel();
QString undo();
QString confirm();
QString unrecognisedTitle();
QString unrecognisedText();
QString ok();
QString accountNeededTitle();
QString accountNeededText();
QString cancel();
QString linkAccount();
QString resetWillDelete();
QString resetExpenseRecords();
QString resetNoSpendRecords();
QString resetMonthlyHistory();
QString resetCannotBeUndone();
QString continueText();
QString areYouSure();
QString finalConfirmation();  // two lines
QString deleteText();
QString reverted(int count);
QString splitLine(int expenses, int incomes);
QString moreErrors(int count);

}  // namespace quillet::data_management_texts
