#include "core/time/date_pattern.h"

namespace quillet {

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// One run of the same pattern letter in Qt's letters; letters we do not
// support are kept as literal text rather than guessed at.
QString qtFieldOf(QChar letter, qsizetype count) {
    switch (letter.unicode()) {
        case u'y': return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        case u'M':
        case u'L': return QString(qMin<qsizetype>(count, 4), u'M');
        case u'd': return QString(qMin<qsizetype>(count, 2), u'd');
        case u'E': return count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        default: return QLatin1Char('\'') + QString(count, letter) + QLatin1Char('\'');
    }
}

}  // namespace

QString qtDateFormatOf(const QString& pattern) {
    QString format;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Quoted text (and '' for a quote) means the same in both notations.
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            format += pattern.mid(i, stop - i);
            i = stop;
        } else if (isAsciiLetter(c)) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern.at(i + run) == c) ++run;
            format += qtFieldOf(c, run);
            i += run;
        } else {
            format += c;
            ++i;
        }
    }
    return format;
}

QString formatDatePattern(const QDate& date, const QString& pattern, const QLocale& locale) {
    return locale.toString(date, qtDateFormatOf(pattern));
}

}  // namespace quillet
