#pragma once

// The text tools over the fake platform: a focused editor window, a clipboard box pause that is
// only counted, and helpers to play the focused program's answer to a copy keystroke.

#include "platform/fake/Fakes.h"
#include "text/TextTools.h"

#include <gtest/gtest.h>

namespace brixol {

struct TextRig {
    FakePlatform fp;
    std::vector<double> pauses;
    TextTools tools{fp.platform, nullptr, [this](double s) { pauses.push_back(s); }};

    static constexpr ActiveWindow::Id editor = 7;

    TextRig()
    {
        fp.activeWindow->active = editor;
        fp.activeWindow->classes[editor] = "Gedit";
        fp.clipboard->offerText("the user's");
    }

    // The focused program copies `selection` when it gets a copy keystroke.
    void copies(std::optional<QString> selection)
    {
        fp.keyPoster->onPost = [this, selection](const KeyStroke& k) {
            if (k.keysym == 'c' && selection)
                fp.clipboard->offerText(*selection);
        };
    }
    double now() const { return fp.clock->t; }
};

struct TextFixture : ::testing::Test, TextRig {};

} // namespace brixol
