#pragma once

namespace brixol {

// The two click sounds.
class Sounds {
public:
    enum class Sound { tink, pop };
    virtual ~Sounds() = default;
    // A new voice per call, at volume 0.35; nothing when the machine has no audio output.
    virtual void play(Sound sound) = 0;
};

} // namespace brixol
