/*
 * Checks JSON rows against the columns that a table declares and throws the matching DevError at
 * the first mismatch. columnsOf turns a compact text into the column list when a table is
 * registered; checkSent then tests the fields a client sent, and checkRequired tests a whole row
 * for missing values. A table without declared columns passes both checks.
 */
#include "column_check.h"

#include "rest_filter.h"

#include <QDate>
#include <QRegularExpression>

namespace quillet::devbackend {

namespace {

// The pointer leads into the definition's own list, so it is valid only while that definition
// stays unchanged.
const DevColumn* findColumn(const DevTable& definition, const std::string& name) {
    for (const DevColumn& column : definition.columns) {
        if (column.name.toStdString() == name) return &column;
    }
    return nullptr;
}

// What a timestamp column reads: an ISO 8601 date and time (a space may
// stand for the "T"), with or without a zone, or a bare date.
bool isTimestampText(const QString& text) {
    // The pattern checks only the shape, so 2024-02-30 matches and is refused by QDate below.
    // Groups 4 to 6 hold the time; an empty group 4 means a bare date, and missing seconds count
    // as 0. The zone's digits are not range-checked.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) return false;
    if (!QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid()) return false;
    if (match.captured(4).isEmpty()) return true;
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    return hour < 24 && minute < 60 && second < 60;
}

// Null fits every type here; whether a column may be null is decided by the callers through
// `required`.
bool fits(ColumnType type, const Json& value) {
    if (value.is_null()) return true;
    switch (type) {
    case ColumnType::any: return true;
    case ColumnType::text: return value.is_string();
    case ColumnType::number: return value.is_number();
    case ColumnType::timestamp: return value.is_string() && isTimestampText(jsonString(value));
    }
    return true;
}

QString typeName(ColumnType type) {
    switch (type) {
    case ColumnType::text: return QStringLiteral("text");
    case ColumnType::number: return QStringLiteral("numeric");
    case ColumnType::timestamp: return QStringLiteral("timestamp with time zone");
    case ColumnType::any: break;
    }
    return QStringLiteral("json");
}

DevError notNull(const DevTable& definition, const QString& column) {
    return DevError(400, QStringLiteral("23502"),
                    QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                        .arg(column, definition.name));
}

}  // namespace

// Reads words of the form name[:type][!], separated by spaces. "id:text!" loses its "!" and
// becomes a required column "id" of type text. "is_active" has no colon, so left(-1) keeps the
// whole word as the name and the type stays at its default.
QList<DevColumn> columnsOf(const char* list) {
    QList<DevColumn> columns;
    for (QString word : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        DevColumn column;
        column.required = word.endsWith(QLatin1Char('!'));
        if (column.required) word.chop(1);
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        column.name = word.left(colon);
        const QString type = colon < 0 ? QString() : word.mid(colon + 1);
        if (type == QLatin1String("text")) column.type = ColumnType::text;
        else if (type == QLatin1String("number")) column.type = ColumnType::number;
        else if (type == QLatin1String("timestamp")) column.type = ColumnType::timestamp;
        // Stops a debug build on a misspelt type name, which would otherwise leave the column
        // unchecked.
        Q_ASSERT(type.isEmpty() || column.type != ColumnType::any);
        columns.append(column);
    }
    return columns;
}

void ColumnCheck::checkSent(const DevTable& definition, const Json& values) {
    if (definition.columns.isEmpty()) return;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const DevColumn* column = findColumn(definition, it.key());
        if (!column) {
            throw DevError(400, QStringLiteral("PGRST204"),
                           QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                               .arg(fromStd(it.key()), definition.name));
        }
        // Must be asked before fits, which lets null through.
        if (column->required && it.value().is_null()) throw notNull(definition, column->name);
        if (!fits(column->type, it.value())) {
            const QString shown = it.value().is_string() ? jsonString(it.value()) : QString::fromUtf8(dumpJson(it.value()));
            // The two-argument arg() fills both places in one pass, so a "%1" inside the client's
            // value stays as it is. The value is cut to 200 characters.
            throw DevError(400, QStringLiteral("22P02"),
                           QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName(column->type), shown.left(200)));
        }
    }
}

// Looks only at presence, not at types, and reports the first missing column in declaration order.
void ColumnCheck::checkRequired(const DevTable& definition, const Json& row) {
    for (const DevColumn& column : definition.columns) {
        if (column.required && fieldOf(row, toStd(column.name)).is_null()) throw notNull(definition, column.name);
    }
}

}  // namespace quillet::devbackend
