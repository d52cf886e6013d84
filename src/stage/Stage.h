#pragma once

#include "core/Geometry.h"
#include "platform/Platform.h"
#include "stage/StageFit.h"
#include "stage/StageModel.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brixol {

// The full-screen window the stage shows in, as the controller drives it. It holds the keyboard
// while it is key.
class StageSurface {
public:
    virtual ~StageSurface() = default;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual void makeKey() = 0;
    virtual void resignKey() = 0;
    virtual bool isKey() const = 0;
};

// The copy of the frontmost program's selection, as the stage needs it from the text tools:
// after the modifiers are released, the clipboard is saved, the selection copied, the
// clipboard's text read and everything put back as it was.
class SelectionCopier {
public:
    struct Result {
        std::optional<QString> selection;     // what the copy brought, when it brought text
        std::optional<QString> clipboardText; // the clipboard's own text, when it held text
    };
    virtual ~SelectionCopier() = default;
    // Whether synthetic keys can be posted at all.
    virtual bool trusted() = 0;
    // A copy is under way.
    virtual bool busy() const = 0;
    virtual void copy(std::function<void(const Result&)> done) = 0;
};

// The stage: the selected text (else the clipboard's) large over a dimmed screen.
class Stage : public QObject {
    Q_OBJECT
public:
    using MakeSurface = std::function<std::unique_ptr<StageSurface>(StageModel&, Stage&)>;
    using Notice = std::function<void(const QString& symbol, const QString& title, const QString& subtitle)>;

    static constexpr double closeDelay = 0.35;
    static constexpr std::uint8_t escCode = 9, spaceCode = 65;

    Stage(Platform& platform, SelectionCopier& copier, const TextMeasurer& measurer, MakeSurface makeSurface,
          Notice notice, QObject* parent = nullptr);
    ~Stage() override;

    StageModel& model() { return m_; }
    // The card's window and face are made on its first showing, or ahead of it by prepare()
    // (which the program calls once the start is over: the card must come within 100 ms).
    StageSurface& surface();
    void prepare();

    Q_INVOKABLE void toggle();
    void show(const QString& text);
    Q_INVOKABLE void hide();

    // A key while the stage holds the keyboard: Esc and Space close it, every other is dropped.
    bool key(std::uint8_t code);
    // The screen size the view covers.
    Size screenSize() const { return screen_; }

private:
    Platform& platform_;
    SelectionCopier& copier_;
    const TextMeasurer& measurer_;
    MakeSurface makeSurface_;
    Notice notice_;
    StageModel m_;
    std::unique_ptr<StageSurface> panel_; // one window, reused for every showing
    Size screen_;
    unsigned showing_ = 0; // the showing a deferred step belongs to
};

} // namespace brixol
