#pragma once

#include "prompter/PrompterModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace brixol {

// The script scrolling past the reading line, painted by hand: the software renderer draws no
// shader effects, so the fade at the top and bottom is a mask applied with QPainter. Its layout
// reports the script's height to the model even while the editor covers it.
class PrompterReader : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(brixol::PrompterModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textChanged)
public:
    static constexpr const char* placeholder = "اضغط ✎ والصق نص حديثك هنا، ثم ▶︎";
    static constexpr double readingLine = 0.34; // of the height, from the top
    static constexpr double sideInset = 28;

    explicit PrompterReader(QQuickItem* parent = nullptr);
    ~PrompterReader() override;

    // Makes the type known to the views as Brixol.Prompter's PrompterReader.
    static void registerType();

    QString text() const { return text_; }
    void setText(const QString& t);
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

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void fontSizeChanged();
    void offsetChanged();
    void modelChanged();
    void contentHeightChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();
    void report();

    QString text_;
    double size_ = 30;
    double offset_ = 0;
    QPointer<PrompterModel> model_;
    std::unique_ptr<QTextLayout> layout_;
    std::vector<double> lineTops_; // each line's top in the text's own coordinates
    double height_ = 0;
    QImage mask_;
};

} // namespace brixol
