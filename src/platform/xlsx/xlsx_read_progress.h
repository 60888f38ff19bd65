#pragma once

#include <QString>

#include <atomic>
#include <exception>
#include <functional>

namespace quillet {

// Watches a long read from another thread: how far it has got, and whether
// to go on. Both are looked at every few hundred rows.
struct XlsxReadProgress {
    // Called on the reading thread with the share of the sheets read, 0 to
    // 1000, whenever it grows.
    std::function<void(int permille)> report;
    // Set from any thread to stop the read; it then fails with
    // kXlsxReadCancelledMessage and builds nothing more.
    const std::atomic<bool>* cancelled = nullptr;

    bool isCancelled() const { return cancelled && cancelled->load(std::memory_order_relaxed); }
};

inline const char* const kXlsxReadCancelledMessage = "Reading the workbook was cancelled";

// Thrown inside the reader when the read was cancelled.
struct XlsxReadCancelled : std::exception {
    const char* what() const noexcept override { return kXlsxReadCancelledMessage; }
};

}  // namespace quillet
