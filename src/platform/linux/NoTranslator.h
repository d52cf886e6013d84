#pragma once

#include "platform/Translator.h"

namespace brixol {

// Debian packages no offline engine between English and Arabic, so every pair is unsupported and
// every request fails at once; nothing is sent off the computer.
class NoTranslator final : public Translator {
public:
    Availability availability(const QString&, const QString&) override { return Availability::unsupported; }
    void translate(const QString&, const QString&, const QString&, QObject*, Done done) override { done(std::nullopt); }
};

} // namespace brixol
