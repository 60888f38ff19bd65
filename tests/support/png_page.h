#pragma once

#include "dev_backend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace quillet::test {

// Serves one plain picture of that size and colour at `path` of the
// development backend, for screens that show an image from a web address.
inline void servePngPage(devbackend::DevBackend& backend, const QString& path, QSize size, QColor colour) {
    backend.registerPage({path, [size, colour](const devbackend::DevRequest&) {
                              QImage image(size, QImage::Format_RGB32);
                              image.fill(colour);
                              QByteArray bytes;
                              QBuffer buffer(&bytes);
                              image.save(&buffer, "PNG");
                              devbackend::DevReply reply;
                              reply.contentType = "image/png";
                              reply.body = bytes;
                              return reply;
                          }});
}

}  // namespace quillet::test
