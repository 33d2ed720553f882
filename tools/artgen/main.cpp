// artgen PROGRAM_FOLDER [--sheets FOLDER] [--no-voices]
// Paints the table's skin and writes it beside the client.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "tools/artgen/brush.h"
#include "tools/artgen/skin.h"

int main(int argc, char** argv)
{
    // Painting needs fonts but no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is chosen while this object is constructed, so the variable must be set before
    // it; a value already in the environment is kept.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    artgen::SkinOptions options;
    QStringList folders;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Without a folder after it, "--sheets" falls through to the folder list: "artgen out
        // --sheets" counts two folders and ends in the usage text.
        if (args[i] == QStringLiteral("--sheets") && i + 1 < args.size())
            options.contactSheets = args[++i];
        else if (args[i] == QStringLiteral("--no-voices"))
            options.voices = false;
        else
            folders << args[i];
    }
    // Exit code 2 means a wrong command line, 1 a missing type face or a failed write.
    if (folders.size() != 1) {
        std::fprintf(stderr, "usage: artgen PROGRAM_FOLDER [--sheets FOLDER] [--no-voices]\n");
        return 2;
    }
    // Checked before WriteSkin, so a missing face leaves the program folder untouched.
    if (artgen::FaceFamily().isEmpty()) {
        std::fprintf(stderr, "artgen: the type face AR PL UKai CN is missing (Debian package fonts-arphic-ukai)\n");
        return 1;
    }
    QString error;
    if (!artgen::WriteSkin(folders.front(), options, &error)) {
        std::fprintf(stderr, "artgen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
