#include "prompter/PrompterPanel.h"

#include "prompter/PrompterReader.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>

namespace brixol {

namespace {
Q_LOGGING_CATEGORY(lcPrompterPanel, "brixol.prompter")

std::uint8_t modifierBits(Qt::KeyboardModifiers m)
{
    std::uint8_t bits = 0;
    if (m & Qt::ShiftModifier)
        bits |= InputSnapshot::Shift;
    if (m & Qt::ControlModifier)
        bits |= InputSnapshot::Control;
    if (m & Qt::AltModifier)
        bits |= InputSnapshot::Alt;
    if (m & Qt::MetaModifier)
        bits |= InputSnapshot::Super;
    return bits;
}

// Above this many characters Qt's editor builds the scene nodes of the lines in view only
// (QQuickTextEditPrivate::largeTextSizeThreshold), but it decides so only when its text is set:
// a text grown by pastes and typing would have the nodes of every line built again each frame.
constexpr qsizetype largeText = 10000;

// The text of [from, to) of the document as its plain text reads it (QTextDocument::toPlainText):
// paragraph and line separators as line feeds, a no-break space as a space.
QString plainText(QTextDocument& document, int from, int to)
{
    QTextCursor range(&document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    for (QChar& c : text)
        switch (c.unicode()) {
        case 0xfdd0: // a frame's start and end
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: c = u'\n'; break;
        case QChar::Nbsp: c = u' '; break;
        default: break;
        }
    return text;
}
} // namespace

PrompterPanel::PrompterPanel(WindowStack& stack, QQmlEngine* engine, InputRegion& region, PrompterModel& model,
                             Prompter& controller)
    : KeyPanel(stack, engine), region_(region), controller_(controller)
{
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    setTitle("brixol prompter");
    resize(int(Prompter::panelWidth), int(Prompter::panelHeight));
    PrompterReader::registerType();
    setInitialProperties({{"m", QVariant::fromValue(static_cast<QObject*>(&model))},
                          {"c", QVariant::fromValue(static_cast<QObject*>(&controller))}});
    setSource(QUrl("qrc:/qml/prompter/PrompterView.qml"));
    if (status() == QQuickView::Error)
        qCWarning(lcPrompterPanel) << "the teleprompter view did not load:" << errors();
    if (QQuickItem* e = editor())
        if (auto* text = e->property("textDocument").value<QQuickTextDocument*>())
            document_ = text->textDocument();
    if (!document_) {
        qCWarning(lcPrompterPanel) << "the teleprompter's editor has no text document";
        return;
    }
    editorLength_ = document_->characterCount() - 1;
    connect(document_, &QTextDocument::contentsChange, this, &PrompterPanel::documentChanged);
}

QQuickItem* PrompterPanel::editor() const
{
    if (!editor_)
        if (QQuickItem* root = rootObject())
            editor_ = root->findChild<QQuickItem*>(QStringLiteral("editor"));
    return editor_;
}

void PrompterPanel::documentChanged(int position, int removed, int added)
{
    // The document counts the paragraph separator it always ends with in some changes (a new
    // whole text, for one): a stretch is taken within the text before and after.
    const qsizetype before = editorLength_;
    const qsizetype after = document_->characterCount() - 1;
    editorLength_ = after;
    if (QQuickItem* e = editor(); e && (after > largeText) != e->flags().testFlag(QQuickItem::ItemObservesViewport))
        e->setFlag(QQuickItem::ItemObservesViewport, after > largeText);
    qsizetype from = position;
    qsizetype gone = std::min<qsizetype>(removed, before - from);
    qsizetype came = std::min<qsizetype>(added, after - from);
    if (from < 0 || gone < 0 || came < 0 || before - gone + came != after) {
        from = 0;
        gone = before;
        came = after;
    }
    controller_.editorChanged(from, gone, plainText(*document_, int(from), int(from + came)));
}

void PrompterPanel::insertText(const QString& text)
{
    QQuickItem* e = editor();
    if (!e || !document_)
        return;
    // One edit of the document: undone in one step, and the editor's caret ends after the text.
    QTextCursor at(document_);
    at.setPosition(e->property("selectionStart").toInt());
    at.setPosition(e->property("selectionEnd").toInt(), QTextCursor::KeepAnchor);
    at.insertText(text);
}

qsizetype PrompterPanel::selectedLength() const
{
    QQuickItem* e = editor();
    return e ? e->property("selectionEnd").toInt() - e->property("selectionStart").toInt() : 0;
}

void PrompterPanel::placeCaret(qsizetype position)
{
    if (QQuickItem* e = editor())
        e->setProperty("cursorPosition", int(position));
}

QString PrompterPanel::editorContent() const
{
    return document_ ? document_->toPlainText() : QString();
}

std::optional<qsizetype> PrompterPanel::editorPosition(QPointF point) const
{
    QQuickItem* e = editor();
    QQuickItem* root = rootObject();
    QQuickItem* scroll = root ? root->findChild<QQuickItem*>(QStringLiteral("editorScroll")) : nullptr;
    if (!e || !scroll || !scroll->isVisible() || !scroll->contains(scroll->mapFromScene(point)))
        return std::nullopt;
    const QPointF p = e->mapFromScene(point);
    int position = -1;
    QMetaObject::invokeMethod(e, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, p.x()), Q_ARG(qreal, p.y()));
    if (position < 0)
        return std::nullopt;
    return position;
}

void PrompterPanel::orderFront()
{
    KeyPanel::orderFront();
    region_.set(*this, QRegion(int(Prompter::margin), int(Prompter::margin), int(Prompter::cardWidth),
                               int(Prompter::cardHeight)));
}

void PrompterPanel::takeFocus()
{
    requestActivate();
}

void PrompterPanel::edit(Edit command)
{
    static const char* const names[] = {"selectAll", "cut", "copy"};
    if (QQuickItem* root = rootObject())
        QMetaObject::invokeMethod(root, "edit", Q_ARG(QVariant, QString(names[int(command)])));
}

void PrompterPanel::focusEditor()
{
    // The focus chain through the card's scopes is set here; the editor has the keys as soon as
    // the window is active.
    if (QQuickItem* root = rootObject())
        if (auto* editor = root->findChild<QQuickItem*>(QStringLiteral("editor")))
            editor->forceActiveFocus(Qt::OtherFocusReason);
}

bool PrompterPanel::event(QEvent* event)
{
    // The controller sees keys and the wheel before any control of the view does.
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (controller_.key(std::uint8_t(key->nativeScanCode()), modifierBits(key->modifiers()))) {
            event->accept();
            return true;
        }
        // Any other key the editor would paste with (the desktop's own bindings) pastes here.
        if (key->matches(QKeySequence::Paste)) {
            controller_.paste(Clipboard::Source::clipboard);
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (controller_.wheel(wheel->angleDelta(), wheel->pixelDelta())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A click on the card gives it the keys back.
        if (event->type() == QEvent::MouseButtonPress && !isActive())
            requestActivate();
        // The middle button over the editor pastes the selection; the editor never sees it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton)
            break;
        if (const auto position = editorPosition(mouse->scenePosition())) {
            if (event->type() == QEvent::MouseButtonPress)
                controller_.pasteSelectionAt(*position);
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return KeyPanel::event(event);
}

} // namespace brixol
