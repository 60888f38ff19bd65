/*
 * Checks that building the image request on a worker, which puts a file's Base64 text into the
 * empty "image" field of a prepared JSON body, gives the same bytes as writing the whole body with
 * the JSON writer.
 */
#include "services/gemini_image_request.h"

#include "base/json.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

TEST(GeminiImageRequestTest, TheWorkerWritesTheSameJsonAsTheJsonWriter) {
    TempDir dir;
    const QString path = dir.path() + "/big.jpg";
    // 3 MiB divides evenly by three and the 7 extra bytes leave a remainder of one, so the Base64
    // text ends in padding.
    QByteArray bytes(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator generator(42);
    for (char& byte : bytes) byte = char(generator.bounded(256));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Json body = Json::object();
    body["type"] = "payment_vision";
    body["text"] = "";
    body["image"] = "";
    body["mimeType"] = "image/jpeg";
    body["locale"] = "ko";
    const GeminiImageRequest::Body built = awaitTask(GeminiImageRequest::buildOnWorker(path, dumpJson(body)));

    body["image"] = bytes.toBase64().toStdString();
    EXPECT_EQ(built.json, dumpJson(body));
    // Counts the bytes of the file, not the longer Base64 text.
    EXPECT_EQ(built.imageBytes, bytes.size());
    EXPECT_EQ(parseJson(built.json)["image"], body["image"]);
}

TEST(GeminiImageRequestTest, AnUnreadableFileIsAnError) {
    EXPECT_ANY_THROW(awaitTask(GeminiImageRequest::buildOnWorker("/nowhere/receipt.jpg", "{\"image\":\"\"}")));
    TempDir dir;
    QFile file(dir.path() + "/r.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // This file can be read; the error comes from the body, which has no "image" field to fill.
    EXPECT_ANY_THROW(GeminiImageRequest::build(dir.path() + "/r.jpg", "{\"text\":\"\"}"));
}

}  // namespace
}  // namespace quillet::test
