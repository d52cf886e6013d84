#pragma once

#include <QString>
#include <QStringView>

namespace brixol {

// A text counts as Arabic when one of its scalars lies in the basic Arabic block. It decides the
// direction of the teleprompter's reader and of the stage's card.
bool isArabicScript(QStringView text);

// The text as it is displayed: led by a right-to-left mark when it counts as Arabic, else by a
// left-to-right mark, because a view otherwise takes its direction from the first strong
// character ("Hello مرحبا" would come out left to right). Stored and copied text never carries it.
QString withDirectionMark(const QString& text);

} // namespace brixol
