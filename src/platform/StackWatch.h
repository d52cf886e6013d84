#pragma once

#include <functional>

namespace brixol {

// Tells when another program's window was mapped or restacked, so the program's own windows can
// take their place on top again.
class StackWatch {
public:
    virtual ~StackWatch() = default;
    virtual void setOnForeignRestack(std::function<void()> onRestack) = 0;
};

} // namespace brixol
