#pragma once

#include "prompter/PrompterModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTextLayout>
#include <QTimer>

#include <memory>
#include <vector>

namespace brixol {

// The script scrolling past the reading line, painted by hand: the software renderer draws no
// shader effects, so the fade at the top and bottom is a mask applied with QPainter. Its layout
// reports the script's height to the model even while the editor covers it.
//
// A script may be a megabyte, or one line of a hundred thousand letters. It is laid out in blocks
// of at most `blockLength` characters, each starting where a line starts (a paragraph, or a line
// inside a long one), so that an edit lays out again only the paragraph it touched, and a long
// paragraph goes in steps. Only while `live` (the teleprompter is open), a few milliseconds at a
// time on the event loop: the first step at once, the rest between events.
class PrompterReader : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(brixol::PrompterModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textChanged)
public:
    static constexpr const char* placeholder = "اضغط ✎ والصق نص حديثك هنا، ثم ▶︎";
    static constexpr double readingLine = 0.34; // of the height, from the top
    static constexpr double sideInset = 28;
    // Characters laid out in one step at most: a few milliseconds of work.
    static constexpr qsizetype blockLength = 2000;
    // A run this long without a space in a block is broken anywhere (breaking at words would try
    // every line against the whole run).
    static constexpr qsizetype longestWord = 200;
    // Layout work done in one turn of the event loop, in milliseconds.
    static constexpr int stepBudgetMs = 8;

    explicit PrompterReader(QQuickItem* parent = nullptr);
    ~PrompterReader() override;

    // Makes the type known to the views as Brixol.Prompter's PrompterReader.
    static void registerType();

    QString text() const { return text_; }
    void setText(const QString& t);
    bool live() const { return live_; }
    void setLive(bool on);
    // Whether every block is laid out (the height is measured, not estimated).
    bool laidOut() const { return pending_ == 0; }
    double fontSize() const { return size_; }
    void setFontSize(double s);
    double offset() const { return offset_; }
    void setOffset(double o);
    PrompterModel* model() const { return model_; }
    void setModel(PrompterModel* m);
    double contentHeight() const { return height_; }
    bool rightToLeft() const;
    // The laid-out lines' text direction, as drawn (for tests).
    Qt::LayoutDirection textDirection() const;
    // Where the caret before `position` of the first line stands, in item coordinates.
    double cursorX(int position) const;
    // The text of every laid-out line, from the top (for tests).
    QStringList lineTexts() const;

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void liveChanged();
    void fontSizeChanged();
    void offsetChanged();
    void modelChanged();
    void contentHeightChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // A stretch of the shown text that starts at the start of a line; laid out or not yet.
    struct Block {
        qsizetype start = 0;
        qsizetype end = 0; // exclusive; the paragraph's end, or where the next block's line starts
        std::unique_ptr<QTextLayout> layout;
        int lines = 0; // lines of `layout` that belong to the block
        double height = 0;
    };

    QString shown() const;
    void relayout(); // every block again (the width, the size or the direction changed)
    void splice(const QString& before, const QString& after);
    void split(qsizetype from, qsizetype to, std::vector<Block>& out) const;
    void layOut(std::size_t index);
    void step(int budgetMs);
    void measure();
    double blockHeight(const Block& b, double linesPerChar) const;
    void schedule();
    void report();

    QString text_;
    bool rtl_ = true;
    bool live_ = false;
    double size_ = 30;
    double offset_ = 0;
    QPointer<PrompterModel> model_;
    std::vector<Block> blocks_;
    std::vector<double> tops_; // each block's top in the text's own coordinates
    std::size_t pending_ = 0;  // blocks not laid out yet
    double lineHeight_ = 0;
    double height_ = 0;
    QTimer stepTimer_;
    QImage mask_;
};

} // namespace brixol
