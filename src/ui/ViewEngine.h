#pragma once

#include "settings/Ink.h"
#include "settings/Settings.h"

#include <QQmlEngine>

namespace brixol {

// The one QML engine every panel shares. Views import "Brixol" for the settings store
// (`Settings`), the palette (`Ink`), the fonts (`Font_`), the springs (`Motion`), the controls' rules (`Kit`) and
// "image://icon/<symbol>?color=..." for the symbols; shared components live in qrc:/qml/.
class ViewEngine : public QQmlEngine {
    Q_OBJECT
public:
    ViewEngine(Settings& settings, Appearance& appearance, QObject* parent = nullptr);

    InkPalette& ink() { return ink_; }

private:
    InkPalette ink_;
};

} // namespace brixol
