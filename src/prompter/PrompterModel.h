#pragma once

#include <QObject>
#include <QStringView>

namespace brixol {

// The teleprompter's observable state. The view reads and writes it; the hub's tile reads
// `shown`.
class PrompterModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(double contentHeight READ contentHeight WRITE setContentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Whether the desktop promised to keep the card out of screen sharing and recordings.
    Q_PROPERTY(bool hiddenFromCapture READ hiddenFromCapture NOTIFY hiddenFromCaptureChanged)
public:
    using QObject::QObject;

    bool playing() const { return playing_; }
    void setPlaying(bool v);
    bool editing() const { return editing_; }
    void setEditing(bool v);
    // How far the script has moved up past its start, in points; never below 0.
    double offset() const { return offset_; }
    void setOffset(double v);
    // The height of the laid-out script, in points, as the reader last measured it.
    double contentHeight() const { return contentHeight_; }
    void setContentHeight(double v);
    bool shown() const { return shown_; }
    void setShown(bool v);
    bool hiddenFromCapture() const { return hiddenFromCapture_; }
    void setHiddenFromCapture(bool v);

signals:
    void playingChanged();
    void editingChanged();
    void offsetChanged();
    void contentHeightChanged();
    void shownChanged();
    void hiddenFromCaptureChanged();
    // The restart button moved the text back from `from`; the view slides it.
    void restarted(double from);

private:
    bool playing_ = false;
    bool editing_ = false;
    double offset_ = 0;
    double contentHeight_ = 0;
    bool shown_ = false;
    bool hiddenFromCapture_ = false;
};

// Whether `text` holds a run of at least `longest` characters without a space. Such a run is
// broken anywhere: breaking it at words would try each of its lines against the whole run.
bool hasLongRun(QStringView text, qsizetype longest);

} // namespace brixol
