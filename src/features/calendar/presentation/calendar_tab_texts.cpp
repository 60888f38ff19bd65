/*
 * Picks the calendar's weekday heads, date titles and expense counts by the current interface
 * language. The language is read on each call, so a title or count built after a language change
 * is in the new language, while a string already handed out stays as it was.
 */
#include "features/calendar/presentation/calendar_tab_texts.h"

#include "l10n/interface_date.h"

namespace quillet::calendar_text {

// The three lists are built on the first call and live until the program ends, so the returned
// reference stays valid and painting can index it for each column without building strings.
const QStringList& weekdayLabels() {
    static const QStringList korean{QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                                    QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                                    QStringLiteral("토")};
    static const QStringList japanese{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                      QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                      QStringLiteral("土")};
    static const QStringList english{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                     QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                     QStringLiteral("Sat")};
    switch (currentLanguage()) {
        case AppLanguage::Korean: return korean;
        case AppLanguage::Japanese: return japanese;
        case AppLanguage::English: break;
    }
    return english;
}

QString monthTitle(const QDate& month) {
    return formatInterfaceDate(
        month, {QStringLiteral("yyyy년 M월"), QStringLiteral("yyyy年M月"), QStringLiteral("MMMM yyyy")});
}

QString dayTitle(const QDate& day) {
    return formatInterfaceDate(
        day, {QStringLiteral("M월 d일 (E)"), QStringLiteral("M月d日(E)"), QStringLiteral("MMM d (E)")});
}

QString expenseCount(int count) {
    // English needs its own singular: 1 gives "1 expense", while 0 and 3 go through the pattern as
    // "0 expenses" and "3 expenses".
    if (count == 1 && currentLanguage() == AppLanguage::English) return QStringLiteral("1 expense");
    return tr3(QStringLiteral("%1건"), QStringLiteral("%1件"), QStringLiteral("%1 expenses")).arg(count);
}

}  // namespace quillet::calendar_text
