#pragma once

#include "core/Geometry.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace brixol {

// Boxes are normalised to the image: x and width over its width, y and height over its height,
// with the origin at the bottom-left corner. How the recogniser scaled the picture never shows.
struct RecognizedWord {
    QString text;
    Rect box;
    double confidence = 0; // 0 to 100
};

struct RecognizedLine {
    QString text;                      // the words in reading order, one space apart
    Rect box;                          // the whole line
    std::vector<RecognizedWord> words; // in reading order
};

struct Recognition {
    std::vector<RecognizedLine> lines; // top line first
    // Set when nothing could be read at all (for the log): no engine, or a file that is not an
    // image.
    std::optional<QString> error;
    bool notAnImage = false; // the file could not be loaded as a picture
};

// Reads the Arabic and English text of pictures, off the main thread. Jobs run one after another
// in the order they were given; each result reaches the main thread only while its owner lives.
class TextRecognizer {
public:
    using Done = std::function<void(Recognition)>;

    virtual ~TextRecognizer() = default;
    virtual void recognize(QImage image, QObject* owner, Done done) = 0;
    // The picture stored in `path`, loaded off the main thread with a bound on its size. A file
    // that is not an image gives an error.
    virtual void recognizeFile(QString path, QObject* owner, Done done) = 0;
};

} // namespace brixol
