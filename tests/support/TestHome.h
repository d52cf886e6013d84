// Every test program runs with a home of its own: HOME and the XDG folders point into a fresh
// temporary folder (under $TMPDIR, which the ctest run keeps inside the build tree) that is
// removed when the program ends. Children started by a test inherit it. Nothing a test does
// can reach the user's own settings, login item or stored clipboard.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace brixol::test {

inline void isolateHome()
{
    static QTemporaryDir home(QDir::temp().filePath("brixol-test-home.XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary home: %s\n", qPrintable(home.errorString()));
        std::exit(2);
    }
    const QDir root(home.path());
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "."},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_STATE_HOME", "state"},
                   {"XDG_RUNTIME_DIR", "run"}};
    for (const auto& f : folders) {
        const QString path = QDir::cleanPath(root.filePath(f.folder));
        root.mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    ::chmod(QFile::encodeName(root.filePath("run")).constData(), 0700);
}

} // namespace brixol::test
