#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace brixol {

// One tile of the command hub. `id` is also the number `Hub::run` takes.
struct HubItem {
    int id;
    QString key;   // the letter printed on the tile
    QString icon;  // the symbol's name in the icon table
    QString title; // under the icon
};

// The hub's nine tiles, in grid order (right to left, top to bottom).
struct HubView {
    static const std::vector<HubItem>& items();

    // What a key does while the hub is open, by X key code: the same physical key whatever
    // layout is active (the D key gives "ي" under the Arabic layout, and is still D here).
    enum class KeyAction { none, run, zoomIn, zoomOut, close };
    struct Key {
        KeyAction action = KeyAction::none;
        int id = 0; // the item, for `run`
    };
    static Key keyFor(std::uint32_t xKeyCode);
};

} // namespace brixol
