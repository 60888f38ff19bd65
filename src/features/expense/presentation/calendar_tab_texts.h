#pragma once

#include "l10n/app_language.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quillet::calendar_text {

// The calendar tab speaks fixed Korean in every language, except the income
// label and the name of an income without category.
inline const QString withinBudget = QStringLiteral("예산 내");
inline const QString overBudget = QStringLiteral("초과");
inline const QString noSpend = QStringLiteral("무지출");
inline const QString noSpendDay = QStringLiteral("무지출일!");
inline const QString star = QStringLiteral("🌟");
inline const QString loadFailed = QStringLiteral("로드 실패");
inline const QString pickADay = QStringLiteral("날짜를 선택하면\n지출 내역을 볼 수 있어요");
inline const QString fixedBadge = QStringLiteral("고정지출");
inline const QString excludedBadge = QStringLiteral("예산제외");
inline const QString edit = QStringLiteral("수정");
inline const QString remove = QStringLiteral("삭제");
inline const QString cancel = QStringLiteral("취소");
inline const QString deleteQuestion = QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다.");
inline const Texts3 income{QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")};
inline const Texts3 otherIncomeCategory{QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")};

// "일" ... "토", Sunday first.
const QStringList& weekdayLabels();
// "2025년 1월".
QString monthTitle(const QDate& month);
// "1월 15일 (수)", in Korean whatever the language.
QString dayTitle(const QDate& day);
// "3건".
QString expenseCount(int count);

}  // namespace quillet::calendar_text
