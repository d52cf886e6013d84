// Test helper: runs the event loop until a Qt Quick view has come to rest, that is until no
// animation below its root runs (endless ones aside) and every Behavior's property holds the
// value it animates to. A loaded machine only takes longer: no test waits a fixed time for a
// spring to end.
#pragma once

#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

#include <cstring>

namespace brixol::test {

namespace rest {

inline bool inherits(const QObject* o, const char* className)
{
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
        if (std::strcmp(m->className(), className) == 0)
            return true;
    return false;
}

inline bool moving(const QObject* o)
{
    if (inherits(o, "QQuickAbstractAnimation"))
        return o->property("running").toBool() && o->property("loops").toInt() != -1;
    if (inherits(o, "QQuickBehavior")) {
        const QVariant target = o->property("targetValue");
        const auto property = o->property("targetProperty").value<QQmlProperty>();
        return target.isValid() && property.isValid() && property.read() != target;
    }
    return false;
}

// Objects declared in QML are children of their declaring object; the delegates of repeaters and
// views are only child items.
inline bool anyMoving(const QObject* o)
{
    if (moving(o))
        return true;
    for (const QObject* child : o->children())
        if (anyMoving(child))
            return true;
    if (const auto* item = qobject_cast<const QQuickItem*>(o))
        for (const QQuickItem* child : item->childItems())
            if (child->parent() != o && anyMoving(child))
                return true;
    return false;
}

} // namespace rest

inline bool atRest(const QQuickItem* root)
{
    return root && !rest::anyMoving(root);
}

// True once `root` is at rest; false when it still moves after `ms` (a fault, not slowness).
inline bool waitForRest(const QQuickItem* root, int ms = 20000)
{
    return QTest::qWaitFor([root] { return atRest(root); }, ms);
}

} // namespace brixol::test
