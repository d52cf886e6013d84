#include "stage/StageFit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace brixol {

namespace {

// Where each grapheme cluster ends.
std::vector<qsizetype> graphemeEnds(const QString& text)
{
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ends.push_back(at);
    return ends;
}

// Every White_Space character lies in the basic plane.
bool isWhite(QChar c)
{
    return c.isSpace();
}

} // namespace

QString stageText(const QString& text, int limit)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isWhite(text[begin]))
        ++begin;
    while (end > begin && isWhite(text[end - 1]))
        --end;
    const QString trimmed = text.mid(begin, std::max<qsizetype>(0, end - begin));
    const std::vector<qsizetype> ends = graphemeEnds(trimmed);
    if (limit < 0 || ends.size() <= std::size_t(limit))
        return trimmed;
    return limit == 0 ? QString() : trimmed.left(ends[std::size_t(limit) - 1]);
}

StageFit fitStage(const QString& text, Size screen, const TextMeasurer& measure)
{
    using L = StageLayout;
    const double boxWidth = std::max(1.0, L::maxWidthShare * screen.width - 2 * L::sideInset);
    const double boxHeight = std::max(1.0, L::maxHeightShare * screen.height - 2 * L::topInset);
    auto fits = [&](const QString& t, double size) { return measure.measure(t, size, boxWidth).height <= boxHeight; };

    StageFit fit;
    fit.text = text;
    if (fits(text, L::largest)) {
        fit.size = L::largest;
    } else if (!fits(text, L::smallest)) {
        // Too long at the smallest size: the longest start that fits, with an ellipsis.
        fit.size = L::smallest;
        const std::vector<qsizetype> ends = graphemeEnds(text);
        std::size_t lo = 0, hi = ends.size(); // lo always fits (nothing but the ellipsis)
        while (lo + 1 < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (fits(text.left(ends[mid - 1]) + QChar(0x2026), L::smallest))
                lo = mid;
            else
                hi = mid;
        }
        fit.text = (lo == 0 ? QString() : text.left(ends[lo - 1])) + QChar(0x2026);
    } else {
        // Larger sizes take more room: the largest whole size that fits, by halving.
        int lo = int(L::smallest), hi = int(L::largest); // lo fits, hi does not
        while (lo + 1 < hi) {
            const int mid = (lo + hi) / 2;
            if (fits(text, mid))
                lo = mid;
            else
                hi = mid;
        }
        fit.size = lo;
    }
    const Size used = measure.measure(fit.text, fit.size, boxWidth);
    fit.textBox = {std::min(boxWidth, used.width), std::min(boxHeight, used.height)};
    fit.card = {fit.textBox.width + 2 * L::sideInset, fit.textBox.height + 2 * L::topInset};
    return fit;
}

} // namespace brixol
