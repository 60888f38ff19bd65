/*
 * Turns the text of REST query parameters into filters and sort terms, and evaluates the filters
 * against rows held as JSON. A filter is parsed once, which checks its operator and splits a list,
 * and can then be matched against many rows without changing. The filter side is text, so the JSON
 * type of the stored value decides how the two are compared. Syntax errors surface while parsing;
 * a text that is no number is noticed only when it meets a numeric column value.
 */
#include "rest_filter.h"

#include "dev_types.h"

#include <QRegularExpression>

namespace quillet::devbackend {

namespace {

// Names are matched exactly, in lower case. RestFilter::parse refuses everything else, so matches
// needs no branch for an unknown operator.
const QStringList kOperators = {QStringLiteral("eq"),   QStringLiteral("neq"),  QStringLiteral("gt"),
                                QStringLiteral("gte"),  QStringLiteral("lt"),   QStringLiteral("lte"),
                                QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("is"),
                                QStringLiteral("in")};

DevError parseError(const QString& what) {
    return DevError(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse filter (%1)\"").arg(what));
}

// The elements of "(a,"b,c",d)": quoted elements may hold commas,
// parentheses and escaped quotes.
QStringList parseList(const QString& text) {
    // Both parentheses are required: in.(1,2) parses and in.1,2 is refused. The shortest text that
    // passes is "()", so the length given to mid is never negative.
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) throw parseError(text);
    const QString inner = text.mid(1, text.size() - 2);
    QStringList elements;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (quoted) {
            // A backslash takes the next character as it stands, so an escaped quote joins the
            // element instead of ending it.
            if (c == QLatin1Char('\\') && i + 1 < inner.size()) current += inner[++i];
            else if (c == QLatin1Char('"')) quoted = false;
            else current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Stays set after the closing quote, so that the finished element keeps its own outer
            // spaces: (" a ", b ) gives " a " and "b".
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            elements << (wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (quoted) throw parseError(text);
    // Empty parentheses give no elements, so in.() matches no row and not.in.() matches every row
    // whose column is not null. A trailing comma counts: (a,) gives "a" and an empty text.
    if (!inner.isEmpty() || wasQuoted) elements << (wasQuoted ? current : current.trimmed());
    return elements;
}

QString textOf(const Json& value) {
    // A string is taken without its JSON quotes; with them, eq.abc could not equal a stored abc.
    if (value.is_string()) return fromStd(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return fromStd(value.dump());
}

// Compares a column value with the text of a filter as the column's type
// would: numerically for numbers, as text otherwise.
std::optional<int> compareWithText(const Json& value, const QString& text) {
    if (value.is_null()) return std::nullopt;
    if (value.is_number()) {
        bool ok = false;
        // Both sides become doubles, so eq.5 and eq.5.0 both match a stored 5.
        const double number = text.toDouble(&ok);
        if (!ok) throw DevError(400, QStringLiteral("22P02"), QStringLiteral("invalid input syntax for type numeric: \"%1\"").arg(text));
        const double own = value.get<double>();
        return own < number ? -1 : own > number ? 1 : 0;
    }
    if (value.is_boolean()) {
        const bool own = value.get<bool>();
        const bool other = text == QStringLiteral("true");
        // False sorts below true, so gt.false matches a stored true.
        return own == other ? 0 : own ? 1 : -1;
    }
    // Compares UTF-16 code units and heeds case, so "B" comes before "a". Timestamps written in
    // one ISO format and zone therefore compare in time order.
    const int order = QString::compare(textOf(value), text);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Builds an anchored regular expression, so the pattern must cover the whole text: a_c% becomes
// ^a.c.*$ and matches abcd but not xabcd. Other characters are escaped, so a dot in the pattern
// means a dot.
bool likeMatches(const QString& text, const QString& pattern, bool caseInsensitive) {
    QString expression = QStringLiteral("^");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*')) expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_')) expression += QLatin1Char('.');
        else expression += QRegularExpression::escape(QString(c));
    }
    expression += QLatin1Char('$');
    // Without DotMatchesEverythingOption, % and _ would stop at a line break.
    QRegularExpression regex(expression, QRegularExpression::DotMatchesEverythingOption |
                                             (caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                              : QRegularExpression::NoPatternOption));
    return regex.match(text).hasMatch();
}

}  // namespace

RestFilter RestFilter::parse(const QString& column, const QString& expression) {
    RestFilter filter;
    filter.column = column;
    QString rest = expression;
    // One leading "not." is taken off. In not.not.eq.1 the operator left over is "not", which is
    // refused below.
    if (rest.startsWith(QStringLiteral("not."))) {
        filter.negated = true;
        rest = rest.mid(4);
    }
    // The first dot alone separates, so the value may hold more of them: eq.1.5 gives the operator
    // eq and the value 1.5.
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0) throw parseError(expression);
    filter.op = rest.left(dot);
    filter.value = rest.mid(dot + 1);
    if (!kOperators.contains(filter.op)) throw parseError(expression);
    if (filter.op == QStringLiteral("in")) filter.listValues = parseList(filter.value);
    // matches relies on this check: it takes a value that is neither null nor true to mean false.
    if (filter.op == QStringLiteral("is") && !QStringList{QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false")}.contains(filter.value)) {
        throw parseError(expression);
    }
    return filter;
}

const Json& fieldOf(const Json& row, const std::string& column) {
    // Lives as long as the program, so the reference stays good for an absent column too.
    // Otherwise it points into the row and lasts only as long as the row does.
    static const Json missing;
    const auto found = row.find(column);
    return found == row.end() ? missing : *found;
}

bool RestFilter::matches(const Json& row) const {
    const Json& value = fieldOf(row, toStd(column));
    // Handled before the null test, because this operator has an answer for null: is.true on a
    // null column is false, so not.is.true is true.
    if (op == QStringLiteral("is")) {
        bool result = false;
        if (this->value == QStringLiteral("null")) result = value.is_null();
        else result = value.is_boolean() && value.get<bool>() == (this->value == QStringLiteral("true"));
        return negated ? !result : result;
    }
    if (value.is_null()) return false;  // SQL: a comparison with null is unknown, also when negated
    bool result = false;
    if (op == QStringLiteral("in")) {
        // Comparing stops at the first match, since the right side of || is then skipped.
        for (const QString& element : listValues) result = result || compareWithText(value, element) == 0;
    } else if (op == QStringLiteral("like") || op == QStringLiteral("ilike")) {
        result = likeMatches(textOf(value), this->value, op == QStringLiteral("ilike"));
    } else {
        // The result is empty only for a null value, which has already returned, so it can be
        // dereferenced.
        const int order = *compareWithText(value, this->value);
        if (op == QStringLiteral("eq")) result = order == 0;
        else if (op == QStringLiteral("neq")) result = order != 0;
        else if (op == QStringLiteral("gt")) result = order > 0;
        else if (op == QStringLiteral("gte")) result = order >= 0;
        else if (op == QStringLiteral("lt")) result = order < 0;
        else if (op == QStringLiteral("lte")) result = order <= 0;
    }
    return negated ? !result : result;
}

std::vector<RestOrder> RestOrder::parse(const QString& expression) {
    std::vector<RestOrder> orders;
    for (const QString& term : expression.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Modifiers may follow the column in any order, and unknown ones have no effect.
        // "a.desc,b" sorts by a descending with nulls first, then by b ascending with nulls last.
        const QStringList parts = term.split(QLatin1Char('.'));
        RestOrder order;
        order.column = parts[0];
        order.ascending = !parts.contains(QStringLiteral("desc"));
        // The database's default: nulls sort as the largest value.
        order.nullsFirst = !order.ascending;
        if (parts.contains(QStringLiteral("nullsfirst"))) order.nullsFirst = true;
        if (parts.contains(QStringLiteral("nullslast"))) order.nullsFirst = false;
        orders.push_back(order);
    }
    return orders;
}

int compareJson(const Json& left, const Json& right) {
    if (left.is_number() && right.is_number()) {
        const double a = left.get<double>();
        const double b = right.get<double>();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (left.is_boolean() && right.is_boolean()) return int(left.get<bool>()) - int(right.get<bool>());
    // Mixed types meet here as text: the number 10 against the string "9" compares "10" with "9"
    // and gives -1. A null would count as the text null, so nullsFirst has to be applied before
    // calling.
    const int order = QString::compare(textOf(left), textOf(right));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace quillet::devbackend
