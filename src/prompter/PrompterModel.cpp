#include "prompter/PrompterModel.h"

#include <cmath>

namespace brixol {

void PrompterModel::setPlaying(bool v)
{
    if (playing_ == v)
        return;
    playing_ = v;
    emit playingChanged();
}

void PrompterModel::setEditing(bool v)
{
    if (editing_ == v)
        return;
    editing_ = v;
    emit editingChanged();
}

void PrompterModel::setOffset(double v)
{
    if (!std::isfinite(v) || v < 0)
        v = 0;
    if (offset_ == v)
        return;
    offset_ = v;
    emit offsetChanged();
}

void PrompterModel::setContentHeight(double v)
{
    if (!std::isfinite(v) || v < 0)
        v = 0;
    if (contentHeight_ == v)
        return;
    contentHeight_ = v;
    emit contentHeightChanged();
}

void PrompterModel::setShown(bool v)
{
    if (shown_ == v)
        return;
    shown_ = v;
    emit shownChanged();
}

void PrompterModel::setHiddenFromCapture(bool v)
{
    if (hiddenFromCapture_ == v)
        return;
    hiddenFromCapture_ = v;
    emit hiddenFromCaptureChanged();
}

bool hasLongRun(QStringView text, qsizetype longest)
{
    qsizetype run = 0;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run >= longest)
            return true;
    }
    return false;
}

} // namespace brixol
