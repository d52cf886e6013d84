#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace brixol {

class Clip;
class KeyboardLayouts;
class Keys;
class Scheduler;

// Text typed with the wrong layout active ("hgsghl" for "السلام") becomes what the same keys give
// in the other layout: the selection, or the line before the caret, is copied, converted key by
// key, pasted over itself, and the layout of the result becomes active. The maps are derived from
// the user's English and Arabic layouts; no table of characters is stored.
class LayoutFixer : public QObject {
    Q_OBJECT
public:
    struct Result {
        QString text;
        bool toArabic = true; // the result is meant to be Arabic
    };

    // The keys whose outputs are compared, by XKB key name. The order decides which key wins
    // when two give the same character: in enToAr the later one, in arToEn the earlier one.
    static const std::array<const char*, 51>& keyOrder();

    static constexpr double afterSelectToLineStart = 0.06;

    // `trusted` says whether synthetic keys reach other programs.
    LayoutFixer(KeyboardLayouts& layouts, Keys& keys, Clip& clip, Scheduler& scheduler, std::function<bool()> trusted,
                QObject* parent = nullptr);

    // Finds the lowest English and Arabic groups and fills both maps; without either, the maps
    // keep what they held.
    void build();
    Result convert(const QString& text) const;
    // The whole correction, from the current selection (or the line before the caret) to the
    // paste and the layout switch. A run while another is in flight does nothing.
    void run();
    bool running() const { return running_; }

    const QHash<QString, QString>& enToAr() const { return enToAr_; }
    const QHash<QString, QString>& arToEn() const { return arToEn_; }
    std::optional<int> arGroup() const { return arGroup_; }
    std::optional<int> enGroup() const { return enGroup_; }

private:
    void grab(); // the selection, else the line before the caret
    void fix(const QString& grabbed);
    void finish();
    QString lookupScalars(const QString& grapheme) const;

    KeyboardLayouts& layouts_;
    Keys& keys_;
    Clip& clip_;
    Scheduler& scheduler_;
    std::function<bool()> trusted_;

    QHash<QString, QString> enToAr_;
    QHash<QString, QString> arToEn_;
    std::optional<int> arGroup_;
    std::optional<int> enGroup_;
    bool running_ = false;
};

} // namespace brixol
