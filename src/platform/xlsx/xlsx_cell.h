#pragma once

#include <QDateTime>
#include <QString>

namespace quillet {

// One cell of a worksheet as the workbook stores it. Numbers whose style is a
// date, date-time or time format arrive already converted; formulas are not
// evaluated, their stored result is the value.
struct XlsxCell {
    enum class Kind { empty, text, number, boolean, date, dateTime, time, error };

    Kind kind = Kind::empty;
    QString text;        // text cells; the code of an error cell ("#DIV/0!")
    double number = 0;   // number cells; the serial of date and time cells
    bool boolean = false;
    QDateTime dateTime;  // date and date-time cells, in UTC (no zone of its own in the file)
    QTime time;          // time cells

    bool isEmpty() const { return kind == Kind::empty; }

    static XlsxCell ofText(QString value) {
        XlsxCell cell;
        cell.kind = Kind::text;
        cell.text = std::move(value);
        return cell;
    }
    static XlsxCell ofNumber(double value) {
        XlsxCell cell;
        cell.kind = Kind::number;
        cell.number = value;
        return cell;
    }
};

}  // namespace quillet
