#pragma once

#include "platform/SelectionColor.h"

#include <QStringList>

namespace brixol {

// The selection colour as one marked block in the user's GTK style sheets
// (<config>/gtk-3.0/gtk.css and <config>/gtk-4.0/gtk.css): a comment holding the value string and
// a `selection` rule in the colour, which GTK applications started afterwards follow. The rest of
// each file is kept byte for byte and each file is replaced atomically; a file that cannot be
// read, or whose block is broken, is left alone.
class GtkCssSelectionColor final : public SelectionColor {
public:
    explicit GtkCssSelectionColor(QString configDir);

    std::optional<QString> value() const override;
    bool setValue(const std::optional<QString>& value, const QColor& color) override;

    QStringList files() const;

    static constexpr const char* beginMark = "/* brixol selection colour: begin */";
    static constexpr const char* endMark = "/* brixol selection colour: end */";

    // `css` with its block replaced by `block` (appended when there is none; removed when
    // `block` is empty); none when the block's marks are broken.
    static std::optional<QByteArray> replaceBlock(const QByteArray& css, const QByteArray& block);
    // The value string of `css`'s block, if it has a well-formed one.
    static std::optional<QString> valueIn(const QByteArray& css);
    static QByteArray blockFor(const QString& value, const QColor& color);

private:
    QString dir_;
};

} // namespace brixol
