// Test helper: the first item named `name` below `root` in the item tree. Delegates of a
// repeater or a view are no QObject children of anything, so QObject::findChild misses them.
#pragma once

#include <QQuickItem>
#include <QString>

namespace brixol::test {

inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace brixol::test
