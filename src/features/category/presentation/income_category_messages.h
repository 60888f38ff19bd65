#pragma once

#include "models/income_category.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// "이미 존재하는 카테고리 이름입니다" in the current language.
QString incomeCategoryDuplicateNameText();

// The duplicate text when another category of the list (not `exceptId`)
// has exactly that trimmed name, case included; none otherwise.
std::optional<QString> validateIncomeCategoryName(const std::optional<QList<IncomeCategory>>& shown,
                                                  const QString& name, const QString& exceptId = {});

// The user's text for a failed change: a shared ledger's refusal, a
// duplicate, or the fallback; the store's own text is never shown.
QString localizeIncomeCategoryFailure(const QString& message, const QString& fallback);

}  // namespace quillet
