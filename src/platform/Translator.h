#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace brixol {

// Translation between two languages ("en", "ar") by an engine on this computer.
class Translator {
public:
    enum class Availability { installed, downloadable, unsupported };
    // Called once on the main thread: the translation, or none when it failed.
    using Done = std::function<void(std::optional<QString> translation)>;

    virtual ~Translator() = default;
    virtual Availability availability(const QString& source, const QString& target) = 0;
    // Nothing is called once `owner` is gone.
    virtual void translate(const QString& text, const QString& source, const QString& target, QObject* owner,
                           Done done) = 0;
};

} // namespace brixol
