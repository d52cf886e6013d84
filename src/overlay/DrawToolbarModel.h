#pragma once

#include "settings/Settings.h"

#include <QObject>
#include <QVariantList>

#include <functional>

namespace brixol {

// What the drawing toolbar shows and what its controls do, over the settings store: the view
// only lays it out. The swatches edit the marker's colour while the marker is the tool and the
// pen's colour otherwise.
class DrawToolbarModel : public QObject {
    Q_OBJECT
    // Constant lists, in the toolbar's order: {raw, icon} for tools and mark styles, {raw, color}
    // for the swatches.
    Q_PROPERTY(QVariantList tools READ tools CONSTANT)
    Q_PROPERTY(QVariantList markStyles READ markStyles CONSTANT)
    Q_PROPERTY(QVariantList accents READ accents CONSTANT)
    Q_PROPERTY(QString smartInkHelp READ smartInkHelp CONSTANT)
    Q_PROPERTY(QString smartInkIcon READ smartInkIcon CONSTANT)
    Q_PROPERTY(QString undoIcon READ undoIcon CONSTANT)
    Q_PROPERTY(QString clearIcon READ clearIcon CONSTANT)
    Q_PROPERTY(QString closeIcon READ closeIcon CONSTANT)

    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)
    Q_PROPERTY(int tool READ tool NOTIFY toolChanged)
    Q_PROPERTY(bool showsSmartInk READ showsSmartInk NOTIFY toolChanged)
    Q_PROPERTY(bool showsMarkStyles READ showsMarkStyles NOTIFY toolChanged)
    Q_PROPERTY(bool smartInk READ smartInk NOTIFY smartInkChanged)
    Q_PROPERTY(QString markStyle READ markStyle NOTIFY markStyleChanged)
    Q_PROPERTY(QString currentAccent READ currentAccent NOTIFY currentAccentChanged)

public:
    explicit DrawToolbarModel(Settings& s, QObject* parent = nullptr);

    QVariantList tools() const;
    QVariantList markStyles() const;
    QVariantList accents() const;
    static QString smartInkHelp();
    static QString smartInkIcon() { return "wand.and.stars"; }
    static QString undoIcon() { return "arrow.uturn.backward"; }
    static QString clearIcon() { return "trash"; }
    static QString closeIcon() { return "xmark"; }

    bool drawing() const { return s.drawing(); }
    int tool() const { return rawValue(s.tool()); }
    bool showsSmartInk() const { return s.tool() == Tool::pen; }
    bool showsMarkStyles() const { return s.tool() == Tool::marker; }
    bool smartInk() const { return s.smartInk(); }
    QString markStyle() const { return rawValue(s.markStyle()); }
    QString currentAccent() const;

    Q_INVOKABLE void chooseTool(int raw);
    Q_INVOKABLE void toggleSmartInk();
    Q_INVOKABLE void chooseMarkStyle(const QString& raw);
    Q_INVOKABLE void chooseAccent(const QString& raw);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void clear();
    // Only ends drawing mode: the shell erases the ink when the mode ends.
    Q_INVOKABLE void close();

    // The shell's ink operations.
    std::function<void()> onUndo;
    std::function<void()> onClear;

    Settings& s;

signals:
    void drawingChanged();
    void toolChanged();
    void smartInkChanged();
    void markStyleChanged();
    void currentAccentChanged();
};

} // namespace brixol
