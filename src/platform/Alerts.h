#pragma once

#include <QString>
#include <QStringList>

namespace brixol {

// A modal message with buttons, for what the user must see and answer.
class Alerts {
public:
    virtual ~Alerts() = default;
    // Returns the index of the button that closed it (the first is the default), or -1.
    virtual int run(const QString& message, const QString& informative, const QStringList& buttons) = 0;
};

} // namespace brixol
