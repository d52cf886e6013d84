#pragma once

#include "platform/Sounds.h"

namespace brixol {

// The click sounds through Qt Multimedia, a new sound effect per play so clicks overlap.
class QtSounds final : public Sounds {
public:
    void play(Sound sound) override;
};

} // namespace brixol
