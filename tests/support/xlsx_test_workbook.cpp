/*
 * Builds a real .xlsx file in the temp folder through libxlsxwriter and hands back its bytes. The
 * constructor opens the workbook and makes the shared formats, sheet() chooses the worksheet that
 * the cell writers then fill, and bytes() closes the workbook and reads the file. Each writer
 * returns the object, so calls can be chained. A sheet must be added before the first cell, and
 * cells must be written before bytes(), because closing frees the workbook with its sheets and
 * formats.
 */
#include "support/xlsx_test_workbook.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <xlsxwriter.h>

#include <vector>

namespace quillet::test {

namespace {

// Milliseconds become a fraction of the seconds field: 30 s and 250 ms give 30.25.
lxw_datetime toLxw(const QDate& date, const QTime& time) {
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

}  // namespace

// The random UUID in the name keeps workbooks made at the same time, also by other test processes,
// from writing to one file.
XlsxTestWorkbook::XlsxTestWorkbook()
    : _path(QDir::temp().filePath(QStringLiteral("xlsx_test_") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                  QStringLiteral(".xlsx"))) {
    _workbook = workbook_new(QFile::encodeName(_path).constData());
    // A date cell in a workbook is only a number, and its number format is what marks it as a date
    // or time. The formats belong to the workbook, so they are never freed here.
    _dateFormat = workbook_add_format(_workbook);
    format_set_num_format(_dateFormat, "yyyy-mm-dd");
    _dateTimeFormat = workbook_add_format(_workbook);
    format_set_num_format(_dateTimeFormat, "yyyy-mm-dd hh:mm");
    _timeFormat = workbook_add_format(_workbook);
    format_set_num_format(_timeFormat, "hh:mm:ss");
    _bold = workbook_add_format(_workbook);
    format_set_bold(_bold);
}

XlsxTestWorkbook::~XlsxTestWorkbook() {
    // Closes the workbook if no test asked for its bytes. It has to come before the removal, since
    // closing is what writes the file.
    bytes();
    QFile::remove(_path);
}

XlsxTestWorkbook& XlsxTestWorkbook::sheet(const QString& name) {
    _sheet = workbook_add_worksheet(_workbook, name.toUtf8().constData());
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::text(int row, int column, const QString& value) {
    worksheet_write_string(_sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), nullptr);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::number(int row, int column, double value) {
    worksheet_write_number(_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::date(int row, int column, const QDate& value) {
    // Midnight gives the stored day number no fraction.
    lxw_datetime when = toLxw(value, QTime(0, 0));
    worksheet_write_datetime(_sheet, lxw_row_t(row), lxw_col_t(column), &when, _dateFormat);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::dateTime(int row, int column, const QDateTime& value) {
    lxw_datetime when = toLxw(value.date(), value.time());
    worksheet_write_datetime(_sheet, lxw_row_t(row), lxw_col_t(column), &when, _dateTimeFormat);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::time(int row, int column, const QTime& value) {
    // With year, month and day at 0 the cell holds only the fraction of a day, so 12:00:00 is
    // stored as 0.5. Milliseconds are dropped here, unlike in toLxw.
    lxw_datetime when{0, 0, 0, value.hour(), value.minute(), double(value.second())};
    worksheet_write_datetime(_sheet, lxw_row_t(row), lxw_col_t(column), &when, _timeFormat);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::boolean(int row, int column, bool value) {
    worksheet_write_boolean(_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::richText(int row, int column, const QStringList& runs) {
    // The tuples point into these UTF-8 buffers, so all of them are filled before the first
    // pointer is taken and live until the write.
    std::vector<QByteArray> texts;
    for (const QString& run : runs) texts.push_back(run.toUtf8());
    // Sized once up front: growing it later would move the tuples and break the addresses kept in
    // `pointers`.
    std::vector<lxw_rich_string_tuple> tuples(texts.size());
    std::vector<lxw_rich_string_tuple*> pointers;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Even runs are bold, so three runs come out bold, plain, bold.
        tuples[i] = {i % 2 == 0 ? _bold : nullptr, const_cast<char*>(texts[i].constData())};
        pointers.push_back(&tuples[i]);
    }
    // The library finds the end of the list by this null.
    pointers.push_back(nullptr);
    worksheet_write_rich_string(_sheet, lxw_row_t(row), lxw_col_t(column), pointers.data(), nullptr);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::formula(int row, int column, const QString& formula, double storedResult) {
    // libxlsxwriter doesn't calculate formulas; the given result is stored beside the formula as
    // its cached value.
    worksheet_write_formula_num(_sheet, lxw_row_t(row), lxw_col_t(column), formula.toUtf8().constData(), nullptr,
                                storedResult);
    return *this;
}

XlsxTestWorkbook& XlsxTestWorkbook::row(int row, const QStringList& texts) {
    // An empty text leaves its cell out of the file but still uses up its column: {"a", "", "c"}
    // writes A and C.
    for (int column = 0; column < texts.size(); ++column)
        if (!texts[column].isEmpty()) text(row, column, texts[column]);
    return *this;
}

QByteArray XlsxTestWorkbook::bytes() {
    // Only the first call closes and reads; later calls, the destructor's among them, return the
    // kept bytes. They stay empty if the file can't be opened.
    if (_workbook) {
        workbook_close(_workbook);
        _workbook = nullptr;
        QFile file(_path);
        if (file.open(QIODevice::ReadOnly)) _bytes = file.readAll();
    }
    return _bytes;
}

}  // namespace quillet::test
