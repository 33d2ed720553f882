// The whole skin, written under a program folder as the client reads it:
// "skins/Common" (palette, picture packages, cursors) and "sound" (the
// common effects and the seats' voice folders).
#pragma once
#include <QString>
#include <vector>

namespace artgen {

inline const QString kSkinFolder = QStringLiteral("skins/Common");
inline const QString kSoundFolder = QStringLiteral("sound");
inline const QString kCommonSoundFolder = QStringLiteral("sound/Common");

struct SkinOptions {
    bool voices = true;        // speak the voice folders (the slow part)
    QString contactSheets;     // when set, PNG contact sheets of every picture and cursor go there
};

struct WrittenFile {
    QString path;   // relative to the program folder
    qint64 size = 0;
};

// False, with the reason, when anything could not be made or written.
bool WriteSkin(const QString& programFolder, const SkinOptions& options, QString* error,
               std::vector<WrittenFile>* written = nullptr);

}  // namespace artgen
