#pragma once
// Helpers shared by the image benches: a camera-like JPEG, and a run of
// some work in a child process so that its peak memory is its own.

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

// A camera-like photo: gradients and shapes, so the encoder has real work.
inline QByteArray cameraJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = qRgb((x * 255) / width, (y * 255) / height, ((x ^ y) & 0xFF));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return jpeg;
}

struct Measured {
    double ms = 0;
    long peakKb = 0;
};

// Runs `setup` and then `work` in a child process; the wall time of `work`
// and the peak resident memory of the child.
inline Measured inChild(const std::function<void()>& setup, const std::function<void()>& work) {
    std::fflush(stdout);  // else the child prints the parent's pending lines again
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (setup) setup();
        QElapsedTimer timer;
        timer.start();
        work();
        Measured measured;
        measured.ms = timer.nsecsElapsed() / 1e6;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        measured.peakKb = usage.ru_maxrss;
        [[maybe_unused]] const ssize_t written = write(pipeFds[1], &measured, sizeof measured);
        _exit(0);
    }
    close(pipeFds[1]);
    Measured measured;
    [[maybe_unused]] const ssize_t got = read(pipeFds[0], &measured, sizeof measured);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return measured;
}

inline Measured inChild(const std::function<void()>& work) { return inChild({}, work); }

// Our run above the bare baseline's, with the ratios of time and peak.
inline void report(const char* label, const Measured& ours, const char* bareLabel, const Measured& bare) {
    std::printf("%-52s %9.1f ms  peak %7ld KiB\n%-52s %9.1f ms  peak %7ld KiB\nratio time %.2fx, peak %.2fx\n\n", label, ours.ms,
                ours.peakKb, bareLabel, bare.ms, bare.peakKb, ours.ms / bare.ms, double(ours.peakKb) / double(bare.peakKb));
}

}  // namespace
