#include "text/LayoutFixer.h"

#include "core/Scheduler.h"
#include "platform/KeyboardLayouts.h"
#include "text/Clip.h"
#include "text/Keys.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>

#include <vector>

namespace brixol {

Q_LOGGING_CATEGORY(lcFix, "brixol.text.fix")

namespace {

// The text split into graphemes (a letter and its marks are one).
std::vector<QString> graphemes(const QString& text)
{
    std::vector<QString> out;
    out.reserve(std::size_t(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

bool isPresentationForm(char32_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// xkb's Arabic layout types lam-alef as one presentation form (U+FEFB and its three kin); text
// in documents holds lam and alef. Only the presentation forms are decomposed: NFKC of the whole
// string would also change harakat sequences.
QString plainArabic(const QString& text)
{
    QString out;
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QString piece = QString::fromUcs4(&c, 1);
        out += isPresentationForm(c) ? piece.normalized(QString::NormalizationForm_KC) : piece;
    }
    return out;
}

} // namespace

const std::array<const char*, 51>& LayoutFixer::keyOrder()
{
    // A S D F H G Z X C V, the ISO key, B Q W E R Y T 1 2 3 4 6 5 = 9 7 - 8 0 ] O U [ I P Return
    // L J ' K ; \ , / N M . Tab Space and the key left of 1.
    static const std::array<const char*, 51> order{
        "AC01", "AC02", "AC03", "AC04", "AC06", "AC05", "AB01", "AB02", "AB03", "AB04", "LSGT", "AB05", "AD01",
        "AD02", "AD03", "AD04", "AD06", "AD05", "AE01", "AE02", "AE03", "AE04", "AE06", "AE05", "AE12", "AE09",
        "AE07", "AE11", "AE08", "AE10", "AD12", "AD09", "AD07", "AD11", "AD08", "AD10", "RTRN", "AC09", "AC07",
        "AC11", "AC08", "AC10", "BKSL", "AB08", "AB10", "AB06", "AB07", "AB09", "TAB",  "SPCE", "TLDE"};
    return order;
}

LayoutFixer::LayoutFixer(KeyboardLayouts& layouts, Keys& keys, Clip& clip, Scheduler& scheduler,
                         std::function<bool()> trusted, QObject* parent)
    : QObject(parent), layouts_(layouts), keys_(keys), clip_(clip), scheduler_(scheduler), trusted_(std::move(trusted))
{
    build();
}

void LayoutFixer::build()
{
    arGroup_.reset();
    enGroup_.reset();
    for (const KeyboardGroup& g : layouts_.groups()) {
        if (!arGroup_ && g.language == QLatin1String("ar"))
            arGroup_ = g.index;
        if (!enGroup_ && g.language == QLatin1String("en"))
            enGroup_ = g.index;
    }
    if (!arGroup_ || !enGroup_) {
        qCInfo(lcFix) << "no English or no Arabic layout; nothing to convert between";
        return;
    }
    enToAr_.clear();
    arToEn_.clear();
    for (const char* key : keyOrder())
        for (const bool shifted : {false, true}) {
            const QString en = layouts_.text(*enGroup_, key, shifted);
            if (en.isEmpty())
                continue;
            const QString raw = layouts_.text(*arGroup_, key, shifted);
            if (raw.isEmpty())
                continue;
            const QString ar = plainArabic(raw);
            if (en == QLatin1String(" ") || en == ar || en == raw || graphemes(en).size() != 1)
                continue;
            enToAr_.insert(en, ar);
            if (!arToEn_.contains(ar))
                arToEn_.insert(ar, en);
            if (raw != ar && !arToEn_.contains(raw))
                arToEn_.insert(raw, en);
        }
}

// A grapheme with no entry of its own, such as a letter with its haraka ("سِ", typed sA), is
// converted scalar by scalar, two at a time where a pair has an entry.
QString LayoutFixer::lookupScalars(const QString& grapheme) const
{
    const QList<uint> scalars = grapheme.toUcs4();
    QString out;
    for (qsizetype j = 0; j < scalars.size();) {
        if (j + 1 < scalars.size()) {
            const char32_t pair[2] = {scalars[j], scalars[j + 1]};
            if (const auto it = arToEn_.constFind(QString::fromUcs4(pair, 2)); it != arToEn_.constEnd()) {
                out += *it;
                j += 2;
                continue;
            }
        }
        const char32_t one = scalars[j];
        const QString single = QString::fromUcs4(&one, 1);
        const auto it = arToEn_.constFind(single);
        out += it != arToEn_.constEnd() ? *it : single;
        ++j;
    }
    return out;
}

LayoutFixer::Result LayoutFixer::convert(const QString& text) const
{
    int arabic = 0;
    int latin = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        // The presentation forms count too: the layout itself types lam-alef as one.
        if ((c >= 0x600 && c <= 0x6FF) || isPresentationForm(c))
            ++arabic;
        else if (c <= 0x24F && QChar::isLetter(c))
            ++latin;
    }
    const std::vector<QString> parts = graphemes(text);
    QString out;
    out.reserve(text.size());
    if (latin < arabic) {
        for (std::size_t i = 0; i < parts.size();) {
            if (i + 1 < parts.size()) {
                if (const auto it = arToEn_.constFind(parts[i] + parts[i + 1]); it != arToEn_.constEnd()) {
                    out += *it;
                    i += 2;
                    continue;
                }
            }
            if (const auto it = arToEn_.constFind(parts[i]); it != arToEn_.constEnd())
                out += *it;
            else
                out += lookupScalars(parts[i]);
            ++i;
        }
        return {out, false};
    }
    for (const QString& g : parts) {
        const auto it = enToAr_.constFind(g);
        out += it != enToAr_.constEnd() ? *it : g;
    }
    return {out, true};
}

void LayoutFixer::run()
{
    if (!trusted_()) {
        qCInfo(lcFix) << "synthetic keys do not reach other programs here; no correction";
        return;
    }
    if (enToAr_.isEmpty())
        build();
    if (running_ || clip_.busy()) {
        qCInfo(lcFix) << "a correction or another borrowing of the clipboard is under way; this one does nothing";
        return;
    }
    running_ = true;
    keys_.afterModifiersReleased(this, [this] {
        if (!keys_.reachable() || !clip_.begin(this, [this] { grab(); }))
            running_ = false;
    });
}

void LayoutFixer::grab()
{
    clip_.grabSelection([this](std::optional<QString> selected) {
        if (selected && !selected->isEmpty()) {
            fix(*selected);
            return;
        }
        // Nothing selected: take the line before the caret.
        if (!keys_.post(Chord::selectToLineStart)) {
            finish();
            return;
        }
        scheduler_.after(afterSelectToLineStart, this, [this] {
            clip_.grabSelection([this](std::optional<QString> line) {
                if (!line || line->isEmpty())
                    finish();
                else
                    fix(*line);
            });
        });
    });
}

void LayoutFixer::fix(const QString& grabbed)
{
    const Result r = convert(grabbed);
    if (r.text == grabbed) {
        finish();
        return;
    }
    clip_.pasteAndEnd(r.text, [this] { running_ = false; });
    if (const auto group = r.toArabic ? arGroup_ : enGroup_)
        layouts_.select(*group);
}

void LayoutFixer::finish()
{
    clip_.end();
    running_ = false;
}

} // namespace brixol
