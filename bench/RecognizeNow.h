#pragma once
// Runs one recognition job and waits for it in a local event loop: the benchmarks time a job
// from its request to its result, as the program sees it.

#include "platform/TextRecognizer.h"

#include <QEventLoop>
#include <QImage>
#include <QObject>

#include <optional>

namespace brixol {

inline Recognition recognizeNow(TextRecognizer& recognizer, const QImage& image)
{
    QObject owner;
    std::optional<Recognition> result;
    QEventLoop loop;
    recognizer.recognize(image, &owner, [&](Recognition r) {
        result = std::move(r);
        loop.quit();
    });
    loop.exec();
    return result.value_or(Recognition{});
}

} // namespace brixol
