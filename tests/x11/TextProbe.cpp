// Helper window for the text tools' X11 tests.
//   TextProbe field TITLE TEXT   a text field holding TEXT, all of it selected; prints "text:<TEXT>"
//                                at start and after each change, and "ready <window id>" once shown
//   TextProbe clicks TITLE X Y W H   an unmanaged window at X,Y (pixels) that prints "press" at
//                                each mouse press
// It ends after 60 s or when its standard input closes.

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Clicks : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { say("press"); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            QApplication::quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);

    QWidget* window = nullptr;
    if (args[1] == "field") {
        auto* field = new QLineEdit(args[3]);
        field->setMinimumWidth(400);
        field->selectAll();
        QObject::connect(field, &QLineEdit::textChanged, [](const QString& t) { say("text:" + t); });
        say("text:" + field->text());
        window = field;
    } else if (args[1] == "clicks" && args.size() >= 7) {
        window = new Clicks;
        window->setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        window->setGeometry(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
        window->setStyleSheet("background: #3060c0");
    } else {
        return 2;
    }
    window->setWindowTitle(args[2]);
    window->show();
    QTimer::singleShot(0, window, [window] { say(QString("ready %1").arg(window->winId())); });
    return app.exec();
}
