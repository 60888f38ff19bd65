#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace quillet::test {

// Writes a workbook with libxlsxwriter, as a spreadsheet program would save
// it, for the reader and the import to decode. Rows and columns count from 0.
class XlsxTestWorkbook {
public:
    XlsxTestWorkbook();
    ~XlsxTestWorkbook();
    XlsxTestWorkbook(const XlsxTestWorkbook&) = delete;
    XlsxTestWorkbook& operator=(const XlsxTestWorkbook&) = delete;

    // Adds a sheet; the cells written next go to it.
    XlsxTestWorkbook& sheet(const QString& name);
    XlsxTestWorkbook& text(int row, int column, const QString& value);
    XlsxTestWorkbook& number(int row, int column, double value);
    XlsxTestWorkbook& date(int row, int column, const QDate& value);
    XlsxTestWorkbook& dateTime(int row, int column, const QDateTime& value);
    XlsxTestWorkbook& time(int row, int column, const QTime& value);
    XlsxTestWorkbook& boolean(int row, int column, bool value);
    // A string of runs with alternating bold and plain formats.
    XlsxTestWorkbook& richText(int row, int column, const QStringList& runs);
    XlsxTestWorkbook& formula(int row, int column, const QString& formula, double storedResult);
    // One row of texts from column A on.
    XlsxTestWorkbook& row(int row, const QStringList& texts);

    // Closes the workbook and gives its bytes.
    QByteArray bytes();

private:
    QString _path;
    lxw_workbook* _workbook = nullptr;
    lxw_worksheet* _sheet = nullptr;
    lxw_format* _dateFormat = nullptr;
    lxw_format* _dateTimeFormat = nullptr;
    lxw_format* _timeFormat = nullptr;
    lxw_format* _bold = nullptr;
    QByteArray _bytes;
};

}  // namespace quillet::test
