#pragma once

#include <QLocale>
#include <QString>

namespace quillet {

// Groups the digits of an amount field while the user types ("1234" shows
// "1,234"). Non-digits are dropped; an amount that does not fit 64 bits is
// shown as 0; the caret goes after the last character.
class ThousandsSeparatorInputFormatter {
public:
    struct Edit {
        QString text;
        int caret = 0;
    };

    ThousandsSeparatorInputFormatter();
    Edit format(const QString& newText) const;

private:
    QLocale _locale;  // created once, not per edit
};

}  // namespace quillet
