#include "stage/StageModel.h"

namespace brixol {

void StageModel::setText(std::optional<QString> t)
{
    if (t == text_)
        return;
    text_ = std::move(t);
    emit textChanged();
}

void StageModel::setLayout(Layout l)
{
    layout_ = std::move(l);
    emit layoutChanged();
}

} // namespace brixol
