#pragma once

#include <functional>

namespace brixol {

// The desktop's light or dark colour scheme.
class Appearance {
public:
    virtual ~Appearance() = default;
    virtual bool dark() const = 0;
    // Adds a listener, called after every change of the scheme.
    virtual void onChanged(std::function<void()> listener) = 0;
};

} // namespace brixol
