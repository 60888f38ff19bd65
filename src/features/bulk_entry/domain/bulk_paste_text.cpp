#include "features/bulk_entry/domain/bulk_paste_text.h"

namespace quillet {

namespace {

bool endsCell(const QString& text, qsizetype at) {
    return at >= text.size() || text[at] == QLatin1Char('\t') || text[at] == QLatin1Char('\n') ||
           text[at] == QLatin1Char('\r');
}

// The quoted cell starting at `at` (on its opening quote): its text and the
// index after the closing quote, or a negative index when the quote closes
// nowhere a cell could end.
std::pair<QString, qsizetype> readQuotedCell(const QString& text, qsizetype at) {
    QString cell;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('"')) {
            cell += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            cell += QLatin1Char('"');
            ++i;
        } else {
            return endsCell(text, i + 1) ? std::pair{cell, i + 1} : std::pair{QString(), qsizetype(-1)};
        }
    }
    return {QString(), -1};
}

}  // namespace

QList<QStringList> splitPastedCells(const QString& text) {
    QList<QStringList> lines;
    QStringList line;
    QString lineText;  // what the line holds, to tell blank lines
    qsizetype at = 0;
    const auto endLine = [&] {
        if (!lineText.trimmed().isEmpty()) lines.append(line);
        line.clear();
        lineText.clear();
    };
    while (at <= text.size()) {
        QString cell;
        bool quoted = false;
        if (at < text.size() && text[at] == QLatin1Char('"')) {
            auto [content, next] = readQuotedCell(text, at);
            if (next >= 0) {
                cell = content;
                at = next;
                quoted = true;
            }
        }
        if (!quoted) {
            qsizetype end = at;
            while (end < text.size() && text[end] != QLatin1Char('\t') && text[end] != QLatin1Char('\n')) ++end;
            cell = text.mid(at, end - at);
            at = end;
        } else {
            // A quoted cell may be followed by the carriage return of its line.
            while (at < text.size() && text[at] == QLatin1Char('\r')) ++at;
        }
        line.append(cell);
        lineText += cell;
        if (at >= text.size()) {
            endLine();
            break;
        }
        if (text[at] == QLatin1Char('\n')) endLine();
        ++at;  // past the tab or the line feed
    }
    return lines;
}

}  // namespace quillet
