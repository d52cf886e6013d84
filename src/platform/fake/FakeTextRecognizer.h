#pragma once

// A text recogniser whose answers the test gives, job by job.

#include "platform/TextRecognizer.h"

#include <QPointer>

#include <vector>

namespace brixol {

class FakeTextRecognizer final : public TextRecognizer {
public:
    struct Job {
        QImage image;
        QString path;
        QPointer<QObject> owner;
        Done done;
        bool answered = false;
    };

    void recognize(QImage image, QObject* owner, Done done) override
    {
        jobs.push_back({std::move(image), {}, owner, std::move(done)});
    }
    void recognizeFile(QString path, QObject* owner, Done done) override
    {
        jobs.push_back({{}, std::move(path), owner, std::move(done)});
    }

    // Job `i` finishes with `result`; it reaches its caller only while the owner lives.
    void answer(std::size_t i, Recognition result)
    {
        Job& job = jobs.at(i);
        job.answered = true;
        if (job.owner && job.done)
            job.done(std::move(result));
    }
    // One line of words laid side by side in its box, left to right as given.
    static RecognizedLine line(const QStringList& words, Rect box)
    {
        RecognizedLine l{words.join(' '), box, {}};
        const double w = box.width / std::max<qsizetype>(1, words.size());
        for (qsizetype i = 0; i < words.size(); ++i)
            l.words.push_back({words[i], {box.x + double(i) * w, box.y, w * 0.9, box.height}, 90});
        return l;
    }

    std::vector<Job> jobs;
};

} // namespace brixol
