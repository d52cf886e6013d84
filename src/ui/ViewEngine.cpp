#include "ui/ViewEngine.h"

#include "settings/Font_.h"
#include "settings/Icons.h"
#include "settings/Motion.h"
#include "ui/Kit.h"

#include <QtQml>

namespace brixol {

ViewEngine::ViewEngine(Settings& settings, Appearance& appearance, QObject* parent)
    : QQmlEngine(parent), ink_(appearance)
{
    qmlRegisterSingletonInstance("Brixol", 1, 0, "Settings", &settings);
    qmlRegisterSingletonInstance("Brixol", 1, 0, "Ink", &ink_);
    qmlRegisterSingletonInstance("Brixol", 1, 0, "Font_", new FontMaker(this));
    qmlRegisterSingletonInstance("Brixol", 1, 0, "Motion", new MotionCurves(this));
    qmlRegisterSingletonInstance("Brixol", 1, 0, "Kit", new Kit(this));
    addImageProvider("icon", new IconProvider);
}

} // namespace brixol
