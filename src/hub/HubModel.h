#pragma once

#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace brixol {

class Settings;

// What the hub's view shows: whether the card is shown, the tile run last, the tiles and which
// of them are on.
class HubModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The id of the item run last, -1 for none.
    Q_PROPERTY(int flash READ flashId NOTIFY flashChanged)
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    // The ids of the tiles drawn on: their setting or tool is active.
    Q_PROPERTY(QVariantList onItems READ onItems NOTIFY onItemsChanged)
public:
    explicit HubModel(Settings& settings, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool v);
    std::optional<int> flash() const { return flash_; }
    int flashId() const { return flash_.value_or(-1); }
    void setFlash(std::optional<int> id);

    QVariantList items() const;
    QVariantList onItems() const;
    bool isOn(int id) const;

    // Whether the teleprompter is shown, for tile P; the entry keeps it current.
    void setPrompterShown(bool v);
    bool prompterShown() const { return prompterShown_; }

    // A tap on a tile.
    Q_INVOKABLE void run(int id);
    std::function<void(int)> onRun;

signals:
    void shownChanged();
    void flashChanged();
    void onItemsChanged();

private:
    Settings& s_;
    bool shown_ = false;
    std::optional<int> flash_;
    bool prompterShown_ = false;
};

} // namespace brixol
