#pragma once

#include "box/BoxItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace brixol {

class BoxStore;

// The box panel's view state: the folder tab, the highlighted card and whether the panel is
// shown (its in and out animation).
class BoxUI final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int columns READ columnCount CONSTANT)
public:
    static constexpr int columns = 3;
    enum Tab { all = 0, images = 1, texts = 2 };

    using QObject::QObject;

    int tab() const { return tab_; }
    // A new tab starts on its first card.
    void setTab(int tab);
    int selected() const { return selected_; }
    void setSelected(int selected);
    bool shown() const { return shown_; }
    void setShown(bool shown);
    int columnCount() const { return columns; }

    // What the grid shows in the current tab, and what the keys count in: pinned entries first,
    // each group in the store's order.
    QList<BoxItem> filtered(const QList<BoxItem>& items) const { return filtered(items, tab_); }
    static QList<BoxItem> filtered(const QList<BoxItem>& items, int tab);

    // The number badge of the card at `index`: "1" to "9" in Western digits, none from the tenth.
    static QString badge(int index);

    enum class MenuAction { togglePin, copyText, reveal, divider, remove };
    struct MenuItem {
        MenuAction action;
        QString title;
        bool enabled = true;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };
    // The card's context menu; "copy the text" is shown disabled while nothing can read images.
    static QList<MenuItem> menu(const BoxItem& item, bool canCopyText);

signals:
    void tabChanged();
    void selectedChanged();
    void shownChanged();

private:
    int tab_ = 0;
    int selected_ = 0;
    bool shown_ = false;
};

// The cards of the current tab for the grid: `filtered` of the store's list, kept in step with
// the store and the tab by moves, insertions and removals, so cards slide rather than reload.
class BoxCards final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, TextRole, PinnedRole, BadgeRole, HasFileRole, ThumbRole };

    BoxCards(BoxStore& store, BoxUI& ui, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BoxItem>& list() const { return list_; }
    // Brings the cards in line with the store and the tab.
    void refresh();

    // The context menu of the card at `row`: a list of {action, title, enabled}.
    Q_INVOKABLE QVariantList menu(int row) const;

    bool canCopyText = false;

signals:
    void countChanged();

private:
    void thumbnailArrived(const QUuid& id);

    BoxStore& store_;
    BoxUI& ui_;
    QList<BoxItem> list_;
};

} // namespace brixol
