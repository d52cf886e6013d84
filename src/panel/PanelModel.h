#pragma once

#include "core/Scheduler.h"
#include "settings/Settings.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace brixol {

// What the settings popover shows and what its controls do, over the settings store. The view
// lays it out; every choice (which page, which texts, when a tool starts) is made here. The shell
// makes one at start-up and keeps it, so the chosen tab outlives the popover's closing.
class PanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(int markedTab READ markedTab NOTIFY tabChanged)
    Q_PROPERTY(int page READ page NOTIFY tabChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY toolsChanged)
    Q_PROPERTY(QVariantList accents READ accents CONSTANT)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QVariantList keepChoices READ keepChoices CONSTANT)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(bool canCopyText READ canCopyText NOTIFY toolsChanged)
    Q_PROPERTY(bool canOpenBox READ canOpenBox NOTIFY toolsChanged)
    Q_PROPERTY(QString pointerSubtitle READ pointerSubtitle NOTIFY pointerSubtitleChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeTextChanged)
    Q_PROPERTY(QString spotRadiusText READ spotRadiusText NOTIFY spotRadiusTextChanged)
    Q_PROPERTY(QString dimText READ dimText NOTIFY dimTextChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY zoomTextChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The selection colours: {id, name, color} in table order, the current choice and the colour
    // "Auto" stands for (the desktop's own highlight).
    Q_PROPERTY(QVariantList selColors READ selColors CONSTANT)
    Q_PROPERTY(QString selColor READ selColorId NOTIFY selColorChanged)
    Q_PROPERTY(QString selColorName READ selColorName NOTIFY selColorChanged)
    Q_PROPERTY(QColor selPreview READ selPreview NOTIFY selColorChanged)
    Q_PROPERTY(QColor autoColor READ autoColor CONSTANT)

public:
    // The operations of other tools that the panel starts. An empty one is a tool the program
    // does not have: its tile or row is shown disabled.
    struct Actions {
        std::function<void()> close; // closes the popover
        std::function<void()> showPrompter;
        std::function<void()> toggleStage;
        std::function<void()> ocr;
        std::function<void()> showBox;
        std::function<void()> clearBox;
        std::function<bool()> trusted;  // absent: trusted (X11 has no such permission)
        std::function<void()> askTrust; // asks for the permission
        std::function<void()> quit;     // ends the program through its normal exit
    };

    // One tool tile: the symbol, the title, the badge, and whether its tool exists.
    struct Tile {
        QString icon;
        QString title;
        QString shortcut;
        bool deferred; // starts 0.25 s after the popover closes
    };

    // How long after the popover closes a deferred tool starts, so that it acts on the window
    // the user was in.
    static constexpr double toolDelay = 0.25;

    PanelModel(Settings& s, Scheduler& scheduler, Actions actions, QObject* parent = nullptr);

    static QVariantMap texts();
    static QStringList tabTitles();
    static const std::vector<Tile>& tileTable();
    QVariantList tiles() const;
    QVariantList accents() const;
    static QVariantList chips();
    static QVariantList keepChoices();

    int tab() const { return tab_; }
    void setTab(int index);
    // The strip's marked title (none for an index outside the four) and the page shown (the
    // general page for any such index).
    int markedTab() const;
    int page() const;
    static int pageFor(int tab);

    bool trusted() const { return trusted_; }
    bool canCopyText() const { return bool(actions_.ocr); }
    bool canOpenBox() const { return bool(actions_.showBox); }

    QString pointerSubtitle() const;
    QString sizeText() const { return percentText(s.size(), 1.0); }
    QString spotRadiusText() const { return integerText(s.spotRadius(), 150.0); }
    QString dimText() const { return percentText(s.dim(), 0.55); }
    QString zoomText() const { return zoomText(s.zoom(), 2.0); }
    static QString versionText();

    // Value texts: ASCII digits, no grouping. Amounts are truncated after a small allowance, so a
    // stored 1.15 (114.999… times 100) shows 115. A value that is not finite or too large shows
    // the text of `fallback`.
    static QString percentText(double v, double fallback);
    static QString integerText(double v, double fallback);
    // "×2.0", led by a left-to-right mark so the sign stays before the number in the
    // right-to-left panel.
    static QString zoomText(double v, double fallback);

    // The tools the program has now: a tool wired after start-up shows from the next opening.
    void setTools(std::function<void()> showPrompter, std::function<void()> toggleStage, std::function<void()> ocr,
                  std::function<void()> showBox);

    // The panel came on screen.
    Q_INVOKABLE void shown();
    Q_INVOKABLE bool tileAvailable(int index) const;
    Q_INVOKABLE void runTile(int index);
    Q_INVOKABLE void copyTextFromScreen();
    Q_INVOKABLE void grantTrust();
    Q_INVOKABLE void openBox();
    Q_INVOKABLE void clearBox();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void setLogin(bool on) { s.setLogin(on); }

    QVariantList selColors() const;
    QString selColorId() const { return s.selColor().id; }
    QString selColorName() const { return s.selColor().name; }
    QColor selPreview() const;
    QColor autoColor() const { return autoColor_; }
    Q_INVOKABLE void chooseSelColor(const QString& id);

    Settings& s;

signals:
    void tabChanged();
    void toolsChanged();
    void trustedChanged();
    void pointerSubtitleChanged();
    void sizeTextChanged();
    void spotRadiusTextChanged();
    void dimTextChanged();
    void zoomTextChanged();
    void selColorChanged();

private:
    void close();
    // Closes the popover at once and starts `tool` a moment later.
    void startLater(const std::function<void()>& tool);
    bool readTrust() const;
    // The program's own text selection follows the chosen colour.
    void applySelColor();

    Scheduler& scheduler_;
    Actions actions_;
    int tab_ = 0;
    bool trusted_ = true;
    QColor autoColor_;
    QColor autoText_;
};

} // namespace brixol
