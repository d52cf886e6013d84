// Helper: owns the CLIPBOARD selection with a text, marked as a password when asked
// ("--secret"), until another client takes it or 30 s pass.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto* data = new QMimeData;
    data->setText(args.at(1));
    if (args.contains("--secret"))
        data->setData("x-kde-passwordManagerHint", "secret");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QGuiApplication::quit();
    });
    QTimer::singleShot(30000, &app, &QGuiApplication::quit);
    return app.exec();
}
