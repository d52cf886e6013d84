#pragma once

#include "core/Geometry.h"
#include "platform/Platform.h"
#include "prompter/PrompterModel.h"
#include "settings/Settings.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace brixol {

// The teleprompter's panel as the controller drives it: placed in global points (y up), shown,
// focused, and told which editing command a key asked for.
class PrompterSurface {
public:
    enum class Edit { SelectAll, Cut, Copy };

    virtual ~PrompterSurface() = default;
    virtual void setFrame(const Rect& frame) = 0;
    virtual Rect frame() const = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Takes the real input focus (the editor's input methods need it).
    virtual void takeFocus() = 0;
    virtual bool hasFocus() const = 0;
    virtual void edit(Edit command) = 0;
    // Puts `text` at the editor's caret in place of its selection, as one step of undo.
    virtual void insertText(const QString& text) = 0;
    // How many characters the editor's selection holds.
    virtual qsizetype selectedLength() const = 0;
    // Moves the editor's caret to `position` in its text, selecting nothing.
    virtual void placeCaret(qsizetype position) = 0;
    // The editor's whole text as the script holds it (line breaks as line feeds).
    virtual QString editorContent() const = 0;
    // Gives the keys to the script's editor (within the panel).
    virtual void focusEditor() = 0;
    virtual QWindow& window() = 0;
};

// The teleprompter: opens where it was left, scrolls the script past the reading line at the set
// speed, and answers its keys and the wheel while it is open.
class Prompter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int speed READ speedReadout NOTIFY speedChanged)
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)
    // The editor breaks the script's lines anywhere, not at words (it holds a very long word).
    Q_PROPERTY(bool breakAnywhere READ breakAnywhere NOTIFY breakAnywhereChanged)
    // What the editor holds when it opens (the script), empty while it is closed. Its edits come
    // back through editorChanged(), as the stretch that changed, so a keystroke costs no copy of
    // a long script.
    Q_PROPERTY(QString editorText READ editorText NOTIFY editorTextChanged)
public:
    using MakeSurface = std::function<std::unique_ptr<PrompterSurface>(PrompterModel&, Prompter&)>;
    // The app-wide notice: symbol, title, subtitle.
    using Notice = std::function<void(const QString&, const QString&, const QString&)>;

    static constexpr double cardWidth = 660;
    static constexpr double cardHeight = 230;
    static constexpr double margin = 30;
    static constexpr double panelWidth = cardWidth + 2 * margin;   // 720
    static constexpr double panelHeight = cardHeight + 2 * margin; // 290
    static constexpr double tickRate = 60;
    static constexpr double closeDelay = 0.22;
    static constexpr double minSpeed = 10, maxSpeed = 220, speedStep = 10;
    static constexpr double minSize = 18, maxSize = 64, sizeStep = 3;
    static constexpr const char* originKey = "prompterOrigin";

    // X key codes: the key's place on the keyboard, whatever the layout.
    static constexpr std::uint8_t spaceCode = 65, escCode = 9, downCode = 116, upCode = 111;
    static constexpr std::uint8_t aCode = 38, xCode = 53, cCode = 54, vCode = 55, insertCode = 118;
    // The most a paste reads of the clipboard: the longest script in letters of three bytes, and
    // a little more, so that a longer text is seen to be cut.
    static constexpr qint64 pasteBytes = 3 * qint64(Settings::maxPrompterTextLength) + 4;

    // `scrollTick` beats the scroll while the teleprompter is open; it is the controller's own.
    Prompter(Platform& platform, Settings& settings, TickSource& scrollTick, const MakeSurface& makeSurface,
             QObject* parent = nullptr);
    ~Prompter() override;

    PrompterModel& model() { return m_; }
    // The panel is made when it first shows (or when prepared ahead of that): a view nobody has
    // asked for yet costs the start nothing.
    PrompterSurface& surface();
    void preparePanel() { surface(); }

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void toggle();

    // The stored speed and size within their ranges; what the scroll and the readout use.
    double speed() const;
    int speedReadout() const { return int(speed()); }
    double size() const;

    // The bar's buttons.
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void slower();
    Q_INVOKABLE void faster();
    Q_INVOKABLE void smaller();
    Q_INVOKABLE void larger();
    Q_INVOKABLE void editOrDone();
    // The editor's text after an edit: becomes the script, cut to the length the store keeps,
    // and the presenter is told when a paste was cut.
    void edited(const QString& text);
    // An edit in the editor: `removed` characters at `position` became `added`.
    void editorChanged(qsizetype position, qsizetype removed, const QString& added);
    // Pastes into the editor, without waiting for the clipboard's owner: its text lands at the
    // caret when it comes, cut to what the script has room for.
    void paste(Clipboard::Source from);
    // The middle button pressed on the editor's text at `position`: the caret goes there and the
    // text last selected anywhere is pasted. True when the editor is open to take it.
    bool pasteSelectionAt(qsizetype position);
    void setNotice(Notice notice) { notice_ = std::move(notice); }

    // A drag on the card's background, in X's global pixels.
    Q_INVOKABLE void dragBegin(QPointF globalPixels);
    Q_INVOKABLE void dragTo(QPointF globalPixels);
    Q_INVOKABLE void dragEnd();

    // A key typed into the panel; true when the teleprompter used it.
    bool key(std::uint8_t code, std::uint8_t modifiers);
    // A wheel or touchpad scroll over the panel; true when the teleprompter used it.
    bool wheel(QPoint angleDelta, QPoint pixelDelta);
    // One beat of the scroll source.
    void beat();

    bool open() const { return open_; }
    bool breakAnywhere() const { return breakAnywhere_; }
    QString editorText() const { return editorText_; }

    // "{x, y}" in the C locale, and back; nothing for text that is not such a point.
    static QString formatOrigin(Point p);
    static std::optional<Point> parseOrigin(const QString& text);
    // Where the panel opens: the stored origin when it lies on a screen, else centred at the top
    // of the pointer's screen (the first screen when the pointer is on none).
    static Rect placement(const std::optional<Point>& stored, const QList<ScreenInfo>& screens, Point pointer);

signals:
    void speedChanged();
    void sizeChanged();
    void breakAnywhereChanged();
    void editorTextChanged();

private:
    void scroll();
    void scriptChanged();
    void setEditorText(const QString& text);
    void tellCut(qsizetype from);
    void storeOrigin();

    Platform& platform_;
    Settings& s_;
    TickSource& tick_;
    PrompterModel m_;
    MakeSurface makeSurface_;
    std::unique_ptr<PrompterSurface> panel_;
    Notice notice_;
    bool breakAnywhere_ = false;
    QString editorText_;
    bool storingEdit_ = false;
    bool loadingEditor_ = false; // the editor's own changes are its new text, not an edit
    bool open_ = false;          // the beat and the key and wheel handlers are live
    double lastBeat_ = 0;        // clock time of the last beat
    double carry_ = 0;           // beat time not yet spent on a tick
    unsigned closing_ = 0;       // the pending order-out is the one with this number
    std::optional<ActiveWindow::Id> focusBefore_;
    QPointF dragFrom_;
    Rect dragFrame_;
    bool dragging_ = false;
};

} // namespace brixol
