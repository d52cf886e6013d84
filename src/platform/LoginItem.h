#pragma once

namespace brixol {

// The program's own entry among the programs started at login.
class LoginItem {
public:
    // Disabled: the entry is there but the user switched it off in the desktop's own start-up
    // settings; only the user's own switch in the panel turns it on again.
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound, Disabled };

    virtual ~LoginItem() = default;
    virtual Status status() const = 0;
    // Both return false when the system refused; callers re-read status() for the truth.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};

} // namespace brixol
