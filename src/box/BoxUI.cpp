#include "box/BoxUI.h"

#include "box/BoxStore.h"

#include <QSet>

namespace brixol {

void BoxUI::setTab(int tab)
{
    if (tab != tab_) {
        tab_ = tab;
        emit tabChanged();
    }
    setSelected(0);
}

void BoxUI::setSelected(int selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    emit selectedChanged();
}

void BoxUI::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

QList<BoxItem> BoxUI::filtered(const QList<BoxItem>& items, int tab)
{
    auto passes = [tab](const BoxItem& item) {
        switch (tab) {
        case images: return item.kind != BoxItem::Kind::text;
        case texts: return item.kind == BoxItem::Kind::text;
        default: return true;
        }
    };
    QList<BoxItem> out;
    out.reserve(items.size());
    for (const BoxItem& item : items)
        if (item.pinned && passes(item))
            out.push_back(item);
    for (const BoxItem& item : items)
        if (!item.pinned && passes(item))
            out.push_back(item);
    return out;
}

QString BoxUI::badge(int index)
{
    if (index < 0 || index > 8)
        return {};
    // Western digits whatever the locale: they name the keys 1 to 9.
    return QString::asprintf("%lld", static_cast<long long>(index) + 1);
}

QList<BoxUI::MenuItem> BoxUI::menu(const BoxItem& item, bool canCopyText)
{
    QList<MenuItem> out{
        {MenuAction::togglePin, item.pinned ? QStringLiteral("إلغاء التثبيت") : QStringLiteral("تثبيت")}};
    if (item.file) {
        out.push_back({MenuAction::copyText, QStringLiteral("انسخ النص منها"), canCopyText});
        out.push_back({MenuAction::reveal, QStringLiteral("إظهار في مدير الملفات")});
    }
    out.push_back({MenuAction::divider, QString()});
    out.push_back({MenuAction::remove, QStringLiteral("حذف")});
    return out;
}

// ---- BoxCards

BoxCards::BoxCards(BoxStore& store, BoxUI& ui, QObject* parent) : QAbstractListModel(parent), store_(store), ui_(ui)
{
    QAbstractItemModel* items = store_.itemsModel();
    auto again = [this] { refresh(); };
    connect(items, &QAbstractItemModel::rowsInserted, this, again);
    connect(items, &QAbstractItemModel::rowsRemoved, this, again);
    connect(items, &QAbstractItemModel::rowsMoved, this, again);
    connect(items, &QAbstractItemModel::dataChanged, this, again);
    connect(items, &QAbstractItemModel::modelReset, this, again);
    connect(items, &QAbstractItemModel::layoutChanged, this, again);
    connect(&ui_, &BoxUI::tabChanged, this, again);
    connect(&store_, &BoxStore::thumbnailReady, this, &BoxCards::thumbnailArrived);
    refresh();
}

QVariant BoxCards::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list_.size())
        return {};
    const BoxItem& item = list_.at(index.row());
    switch (role) {
    case IdRole: return item.id.toString(QUuid::WithoutBraces);
    case KindRole: return BoxItem::rawValue(item.kind);
    case Qt::DisplayRole:
    case TextRole: return item.text.value_or(QString());
    case PinnedRole: return item.pinned;
    case BadgeRole: return BoxUI::badge(index.row());
    case HasFileRole: return item.file.has_value();
    case ThumbRole:
        // Asked only for the cards the grid builds, so only those decode.
        if (!item.file || store_.thumbnail(item).isNull())
            return QString();
        return QStringLiteral("image://boxthumb/") + item.id.toString(QUuid::WithoutBraces);
    default: return {};
    }
}

QHash<int, QByteArray> BoxCards::roleNames() const
{
    return {{IdRole, "itemId"},   {KindRole, "kind"},       {TextRole, "text"},  {PinnedRole, "pinned"},
            {BadgeRole, "badge"}, {HasFileRole, "hasFile"}, {ThumbRole, "thumb"}};
}

void BoxCards::refresh()
{
    const QList<BoxItem> next = ui_.filtered(store_.items());
    const qsizetype before = list_.size();

    QSet<QUuid> keep;
    for (const BoxItem& item : next)
        keep.insert(item.id);
    for (qsizetype r = list_.size() - 1; r >= 0; --r) {
        if (keep.contains(list_.at(r).id))
            continue;
        beginRemoveRows({}, int(r), int(r));
        list_.removeAt(r);
        endRemoveRows();
    }

    for (qsizetype i = 0; i < next.size(); ++i) {
        const BoxItem& want = next.at(i);
        if (i < list_.size() && list_.at(i).id == want.id) {
            if (list_.at(i) != want) {
                list_[i] = want;
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < list_.size() && from < 0; ++j)
            if (list_.at(j).id == want.id)
                from = j;
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            list_.move(from, i);
            endMoveRows();
            if (list_.at(i) != want) {
                list_[i] = want;
                emit dataChanged(index(int(i)), index(int(i)));
            }
        } else {
            beginInsertRows({}, int(i), int(i));
            list_.insert(i, want);
            endInsertRows();
        }
    }
    // Rows that moved carry another number.
    if (!list_.isEmpty())
        emit dataChanged(index(0), index(int(list_.size()) - 1), {BadgeRole});
    if (list_.size() != before)
        emit countChanged();
}

QVariantList BoxCards::menu(int row) const
{
    QVariantList out;
    if (row < 0 || row >= list_.size())
        return out;
    for (const BoxUI::MenuItem& m : BoxUI::menu(list_.at(row), canCopyText))
        out.push_back(QVariantMap{{"action", int(m.action)}, {"title", m.title}, {"enabled", m.enabled}});
    return out;
}

void BoxCards::thumbnailArrived(const QUuid& id)
{
    for (qsizetype r = 0; r < list_.size(); ++r)
        if (list_.at(r).id == id)
            emit dataChanged(index(int(r)), index(int(r)), {ThumbRole});
}

} // namespace brixol
