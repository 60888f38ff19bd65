#pragma once

#include "platform/xlsx/xlsx_reader.h"
#include "support/xlsx_test_workbook.h"

#include <gtest/gtest.h>

namespace quillet::test {

// The workbook as the import sees it: written by libxlsxwriter, read back.
inline XlsxWorkbook decodedRecipeWorkbook(XlsxTestWorkbook& writer) {
    const Result<XlsxWorkbook> workbook = XlsxReader::read(writer.bytes());
    EXPECT_TRUE(workbook.isSuccess()) << workbook.message().toStdString();
    return workbook.valueOr({});
}

}  // namespace quillet::test
