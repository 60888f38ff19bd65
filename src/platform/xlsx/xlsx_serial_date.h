#pragma once

#include <QDateTime>

#include <optional>

namespace quillet {

// The date and time of a spreadsheet serial number, in UTC. The 1900
// system counts a 29 February 1900 that never was (serial 60, read as the
// 28th); the 1904 system starts on 1 January 1904. None for a negative or
// absurd serial.
std::optional<QDateTime> xlsxSerialToDateTime(double serial, bool date1904);

}  // namespace quillet
