#pragma once

#include "stage/Stage.h"

#include <QObject>

namespace brixol {

class Clipboard;
class TextTools;

// The stage's copy through the text tools: once the modifiers are released, one clipboard
// transaction takes the snapshot, copies the selection, reads the clipboard's own text when the
// copy brought none, and gives everything back. A concealed clipboard (a password manager's) is
// never read, so a secret never goes on stage.
class ClipCopier final : public QObject, public SelectionCopier {
    Q_OBJECT
public:
    ClipCopier(TextTools& tools, Clipboard& clipboard, QObject* parent = nullptr);

    bool trusted() override;
    bool busy() const override;
    void copy(std::function<void(const Result&)> done) override;

private:
    void finish(const Result& result, const std::function<void(const Result&)>& done);

    TextTools& tools_;
    Clipboard& clipboard_;
    bool waiting_ = false; // from the call until the transaction is closed
};

} // namespace brixol
