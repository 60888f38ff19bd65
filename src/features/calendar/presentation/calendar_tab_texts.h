/*
 * Holds the fixed wording shared by the calendar's grid, legend, day card and row painter, and
 * declares the functions that build its dates and counts. Each three-language text is written in
 * the order Korean, Japanese, English, and the choice is made only when `.current()` is called.
 * Widgets that store the result in a label keep that string, while the painting code asks again on
 * every repaint.
 */
#pragma once

#include "l10n/app_language.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quillet::calendar_text {

// The calendar tab's texts in the three languages; callers show `.current()`.
inline const Texts3 withinBudget{QStringLiteral("예산 내"), QStringLiteral("予算内"), QStringLiteral("Within budget")};
inline const Texts3 overBudget{QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over")};
inline const Texts3 noSpend{QStringLiteral("무지출"), QStringLiteral("無支出"), QStringLiteral("No spending")};
inline const Texts3 noSpendDay{QStringLiteral("무지출일!"), QStringLiteral("無支出デー！"),
                               QStringLiteral("No-spend day!")};
// A plain string, as the star is the same in every language. The day card shows it large, the grid
// puts it in a cell, and the legend puts it before the no-spend label, so the three stay alike.
inline const QString star = QStringLiteral("🌟");
inline const Texts3 loadFailed{QStringLiteral("로드 실패"), QStringLiteral("読み込みに失敗しました"),
                               QStringLiteral("Could not load")};
// The line break is part of the text: the day card's hint label is plain text and centred, so it
// shows two lines.
inline const Texts3 pickADay{QStringLiteral("날짜를 선택하면\n지출 내역을 볼 수 있어요"),
                             QStringLiteral("日付を選ぶと\n支出の履歴が見られます"),
                             QStringLiteral("Pick a date\nto see its expenses")};
inline const Texts3 fixedBadge{QStringLiteral("고정지출"), QStringLiteral("固定費"), QStringLiteral("Fixed")};
inline const Texts3 excludedBadge{QStringLiteral("예산제외"), QStringLiteral("予算外"), QStringLiteral("Excluded")};
inline const Texts3 edit{QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit")};
inline const Texts3 remove{QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")};
inline const Texts3 cancel{QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")};
inline const Texts3 deleteQuestion{QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다."),
                                   QStringLiteral("この支出を削除しますか？\n削除した履歴は元に戻せません。"),
                                   QStringLiteral("Delete this expense?\nA deleted expense cannot be restored.")};
// Serves both as the heading row above the incomes and as the start of the day card's income sum,
// where " +" and the amount follow it.
inline const Texts3 income{QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")};
inline const Texts3 otherIncomeCategory{QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")};

// The weekday heads, Sunday first: "일" ... "토", "日" ... "土", "Sun" ... "Sat".
const QStringList& weekdayLabels();
// "2025년 1월", "2025年1月", "January 2025".
QString monthTitle(const QDate& month);
// "1월 15일 (수)", "1月15日(水)", "Jan 15 (Wed)".
QString dayTitle(const QDate& day);
// "3건", "3件", "3 expenses".
QString expenseCount(int count);

}  // namespace quillet::calendar_text
