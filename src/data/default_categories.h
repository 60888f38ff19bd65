#pragma once

#include <QList>
#include <QString>

namespace quillet {

// A seed row: the same ids, icons and orders in every language, only the
// names differ.
struct DefaultCategory {
    QString id;
    QString name;
    QString iconName;
    int sortOrder = 0;
    bool isDefault = false;
};

namespace DefaultCategories {

// The seven expense categories of "ko", "ja", or English for anything else.
QList<DefaultCategory> expenseCategories(const QString& languageCode);
// The four income categories, all with the icon "payments".
QList<DefaultCategory> incomeCategories(const QString& languageCode);

// "ko", "ja" or "en" from a platform locale name such as "ja_JP.UTF-8" or
// "ko-KR"; anything else gives "en".
QString detectLanguageCode(const QString& localeName);
// The same for this machine's locale.
QString detectLanguageCode();

}  // namespace DefaultCategories

}  // namespace quillet
