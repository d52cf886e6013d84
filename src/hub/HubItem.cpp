#include "hub/HubItem.h"

#include <map>

namespace brixol {

const std::vector<HubItem>& HubView::items()
{
    static const std::vector<HubItem> table{
        {2, "D", "pencil.tip", "الرسم"},
        {35, "P", "text.line.first.and.arrowtriangle.forward", "الملقّن"},
        {11, "B", "textformat.size.larger", "المحدد كبيراً"},
        {4, "H", "cursorarrow.rays", "المؤشر"},
        {1, "S", "flashlight.on.fill", "الكشّاف"},
        {6, "Z", "plus.magnifyingglass", "التكبير"},
        {40, "K", "command", "الاختصارات"},
        {31, "O", "text.viewfinder", "نسخ نص"},
        {9, "V", "tray.full", "الصندوق"},
    };
    return table;
}

HubView::Key HubView::keyFor(std::uint32_t xKeyCode)
{
    // X key codes of the pc105 keyboard (evdev): a letter's position, not its character.
    static const std::map<std::uint32_t, Key> keys{
        {40, {KeyAction::run, 2}},  // D
        {33, {KeyAction::run, 35}}, // P
        {56, {KeyAction::run, 11}}, // B
        {43, {KeyAction::run, 4}},  // H
        {39, {KeyAction::run, 1}},  // S
        {52, {KeyAction::run, 6}},  // Z
        {45, {KeyAction::run, 40}}, // K
        {32, {KeyAction::run, 31}}, // O
        {55, {KeyAction::run, 9}},  // V
        {21, {KeyAction::zoomIn}},  // = and +
        {86, {KeyAction::zoomIn}},  // keypad +
        {20, {KeyAction::zoomOut}}, // - and _
        {82, {KeyAction::zoomOut}}, // keypad -
        {9, {KeyAction::close}},    // Esc
    };
    const auto it = keys.find(xKeyCode);
    return it == keys.end() ? Key{} : it->second;
}

} // namespace brixol
