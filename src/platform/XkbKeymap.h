#pragma once

#include "platform/KeyboardLayouts.h"

#include <QStringList>

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace brixol {

// A compiled XKB key map and what its keys type, through xkbcommon. Shared by the Linux layouts
// (the server's map) and the offline maps of the tests and benchmarks.
class XkbKeymap {
public:
    // Takes ownership of `keymap` (may be null: an empty map). `codes` are the layout codes of
    // its groups ("us", "ara"), as far as known.
    XkbKeymap(xkb_keymap* keymap, QStringList codes);
    ~XkbKeymap();
    XkbKeymap(const XkbKeymap&) = delete;
    XkbKeymap& operator=(const XkbKeymap&) = delete;

    // Compiled from RMLVO names with the system's rules ("evdev", "pc105", "us,ara", ...); an
    // empty map when they do not compile.
    static std::unique_ptr<XkbKeymap> fromNames(const QString& rules, const QString& model, const QString& layouts,
                                                const QString& variants = {}, const QString& options = {});

    bool valid() const { return keymap_ != nullptr; }
    std::vector<KeyboardGroup> groups() const;
    QString text(int group, const char* keyName, bool shifted) const;

    // The language of a layout: from its code in the rules' layout list (evdev.xml), else from
    // its name; a two-letter code for the languages the program knows, else as found.
    static QString languageOf(const QString& code, const QString& name);

private:
    xkb_keymap* keymap_;
    xkb_state* state_ = nullptr;
    QStringList codes_;
};

} // namespace brixol
