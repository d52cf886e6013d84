#include "platform/XkbKeymap.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <xkbcommon/xkbcommon.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcXkb, "brixol.text.layouts")

namespace {

// Layout code -> its first ISO 639-2 language, from the rules' description of the layouts.
const QHash<QString, QString>& ruleLanguages()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        QFile f(QStringLiteral("/usr/share/X11/xkb/rules/evdev.xml"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCInfo(lcXkb) << "no layout list at" << f.fileName() << "; languages come from the layout names";
            return t;
        }
        QXmlStreamReader xml(&f);
        // Only the top-level configItem of each layout, not its variants.
        int depth = 0, layoutDepth = -1;
        bool inVariant = false;
        QString name;
        bool haveLanguage = false;
        QString element;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                element = xml.name().toString();
                if (element == QLatin1String("layout")) {
                    layoutDepth = depth;
                    name.clear();
                    haveLanguage = false;
                } else if (element == QLatin1String("variant")) {
                    inVariant = true;
                } else if (layoutDepth >= 0 && !inVariant && element == QLatin1String("name") &&
                           depth == layoutDepth + 2) {
                    name = xml.readElementText();
                    --depth;
                } else if (layoutDepth >= 0 && !inVariant && element == QLatin1String("iso639Id") && !haveLanguage &&
                           !name.isEmpty()) {
                    t.insert(name, xml.readElementText());
                    haveLanguage = true;
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == QLatin1String("variant"))
                    inVariant = false;
                if (xml.name() == QLatin1String("layout"))
                    layoutDepth = -1;
                --depth;
            }
        }
        return t;
    }();
    return table;
}

QString twoLetter(const QString& iso6392)
{
    static const QHash<QString, QString> known{{"eng", "en"}, {"ara", "ar"}, {"fra", "fr"}, {"fre", "fr"},
                                               {"deu", "de"}, {"ger", "de"}, {"fas", "fa"}, {"per", "fa"},
                                               {"urd", "ur"}, {"heb", "he"}, {"rus", "ru"}, {"spa", "es"}};
    return known.value(iso6392, iso6392);
}

} // namespace

XkbKeymap::XkbKeymap(xkb_keymap* keymap, QStringList codes) : keymap_(keymap), codes_(std::move(codes))
{
    if (keymap_)
        state_ = xkb_state_new(keymap_);
}

XkbKeymap::~XkbKeymap()
{
    if (state_)
        xkb_state_unref(state_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
}

std::unique_ptr<XkbKeymap> XkbKeymap::fromNames(const QString& rules, const QString& model, const QString& layouts,
                                                const QString& variants, const QString& options)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    xkb_keymap* keymap = nullptr;
    if (context) {
        const QByteArray r = rules.toUtf8(), m = model.toUtf8(), l = layouts.toUtf8(), v = variants.toUtf8(),
                         o = options.toUtf8();
        const xkb_rule_names names{r.constData(), m.constData(), l.constData(), v.constData(), o.constData()};
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        xkb_context_unref(context);
    }
    if (!keymap)
        qCWarning(lcXkb) << "the key map" << layouts << "does not compile";
    return std::make_unique<XkbKeymap>(keymap, layouts.split(',', Qt::SkipEmptyParts));
}

QString XkbKeymap::languageOf(const QString& code, const QString& name)
{
    const QString base = code.section('(', 0, 0).trimmed();
    if (const auto it = ruleLanguages().find(base); it != ruleLanguages().end())
        return twoLetter(*it);
    if (name.startsWith(QLatin1String("English")))
        return QStringLiteral("en");
    if (name.startsWith(QLatin1String("Arabic")))
        return QStringLiteral("ar");
    return name;
}

std::vector<KeyboardGroup> XkbKeymap::groups() const
{
    std::vector<KeyboardGroup> out;
    if (!keymap_)
        return out;
    const xkb_layout_index_t n = xkb_keymap_num_layouts(keymap_);
    for (xkb_layout_index_t i = 0; i < n; ++i) {
        KeyboardGroup g;
        g.index = int(i);
        const char* name = xkb_keymap_layout_get_name(keymap_, i);
        g.name = name ? QString::fromUtf8(name) : QString();
        g.code = i < xkb_layout_index_t(codes_.size()) ? codes_.at(int(i)).trimmed() : QString();
        g.language = languageOf(g.code, g.name);
        out.push_back(std::move(g));
    }
    return out;
}

QString XkbKeymap::text(int group, const char* keyName, bool shifted) const
{
    if (!keymap_ || !state_ || group < 0)
        return {};
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap_, keyName);
    if (key == XKB_KEYCODE_INVALID)
        return {};
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t mods = shifted && shift != XKB_MOD_INVALID ? (1u << shift) : 0;
    xkb_state_update_mask(state_, mods, 0, 0, 0, 0, xkb_layout_index_t(group));
    char buffer[64];
    const int n = xkb_state_key_get_utf8(state_, key, buffer, sizeof buffer);
    if (n <= 0 || n >= int(sizeof buffer))
        return {};
    return QString::fromUtf8(buffer, n);
}

} // namespace brixol
