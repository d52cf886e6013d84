#pragma once

#include <QString>

#include <vector>

namespace brixol {

// One layout of the keyboard map (an XKB group).
struct KeyboardGroup {
    int index = 0;    // 0-based
    QString name;     // "English (US)"
    QString code;     // "us", when known
    QString language; // two-letter ISO 639-1 code when known ("en", "ar"), else what is known
};

// The user's keyboard layouts, what a key types in each, and which one is active.
class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;
    // Reads the current key map; the groups in order.
    virtual std::vector<KeyboardGroup> groups() = 0;
    // What the key named `keyName` (an XKB key name: "AC01", "LSGT", "SPCE") types in `group`,
    // with Shift or without; empty for no text (no such key, a dead key, a function key).
    virtual QString text(int group, const char* keyName, bool shifted) const = 0;
    // Makes `group` the active layout; false when the desktop refused.
    virtual bool select(int group) = 0;
};

} // namespace brixol
