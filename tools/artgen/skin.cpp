/*
 * Writes the whole skin below the program folder and stops at the first failure, leaving what was
 * already written in place. WriteSkin goes through palette, pictures, cursors and sounds, and
 * hands each result as bytes to Writer, which makes the folders and keeps the record. Voices and
 * contact sheets follow if the options ask for them, and they bypass Writer. The sheets reuse the
 * pictures and cursors painted earlier, so both lists live until the end.
 */
#include "tools/artgen/skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tools/artgen/catalogue.h"
#include "tools/artgen/contact_sheet.h"
#include "tools/artgen/cursors.h"
#include "tools/artgen/effects.h"
#include "tools/artgen/package_writer.h"
#include "tools/artgen/voices.h"
#include "tools/pps/pps_encoder.h"

namespace artgen {

namespace {

class Writer {
public:
    // The list belongs to the caller and must outlive the writer; null means that no record is
    // wanted.
    Writer(const QString& root, std::vector<WrittenFile>* written) : root_(root), written_(written) {}

    bool Write(const QString& relative, const QByteArray& bytes, QString* error)
    {
        const QString path = root_ + QLatin1Char('/') + relative;
        QFile file(path);
        // The order matters: the folder must exist before the file can be opened. A short write
        // counts as a failure too. `error` is set without a check, so it must not be null.
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        // Only files that were written are recorded, under their path relative to the root.
        if (written_)
            written_->push_back({relative, bytes.size()});
        return true;
    }

private:
    QString root_;
    std::vector<WrittenFile>* written_;
};

// Cursor frames as pictures, so that the contact sheets show them too.
std::vector<Picture> CursorPictures(const std::vector<NamedCursor>& cursors)
{
    std::vector<Picture> out;
    for (const NamedCursor& c : cursors)
        out.push_back(Picture{c.file, c.shows, c.cursor.frames, {}});
    return out;
}

bool WriteSheets(const QString& folder, const std::vector<Picture>& pictures, const std::vector<Picture>& cursors,
                 QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    std::vector<Picture> large, small;
    // Pictures at least 300 wide go on sheets at zoom 1, such as the hidden firework at 360;
    // narrower ones and all cursors are shown at zoom 2.
    for (const Picture& p : pictures)
        (p.width() >= 300 ? large : small).push_back(p);
    small.insert(small.end(), cursors.begin(), cursors.end());
    struct Set { const char* stem; const std::vector<Picture>* pictures; int zoom; };
    for (const Set& set : {Set{"sheet_large", &large, 1}, Set{"sheet_small", &small, 2}}) {
        // Page numbers start again for each set, giving sheet_large_0.png and sheet_small_0.png.
        int page = 0;
        for (const QImage& sheet : ContactSheets(*set.pictures, 1100, 900, set.zoom)) {
            const QString path = QStringLiteral("%1/%2_%3.png").arg(folder, QLatin1String(set.stem)).arg(page++);
            if (!sheet.save(path)) {
                *error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool WriteSkin(const QString& programFolder, const SkinOptions& options, QString* error,
               std::vector<WrittenFile>* written)
{
    Writer out(programFolder, written);
    if (!out.Write(kSkinFolder + QStringLiteral("/pal.quad"), EncodePalette(), error))
        return false;
    const std::vector<Picture> pictures = PaintAllPictures();
    for (const Picture& picture : pictures) {
        QByteArray bytes;
        // Turns the encoder's exception into the false-and-message result that the other steps
        // use, with the package name in front.
        try {
            bytes = EncodePackage(picture);
        } catch (const pps::EncodeError& e) {
            *error = QStringLiteral("%1: %2").arg(picture.file, QString::fromStdString(e.what()));
            return false;
        }
        if (!out.Write(kSkinFolder + QLatin1Char('/') + picture.file, bytes, error))
            return false;
    }
    const std::vector<NamedCursor> cursors = PaintCursors();
    for (const NamedCursor& c : cursors)
        if (!out.Write(kSkinFolder + QLatin1Char('/') + c.file, EncodeAni(c.cursor), error))
            return false;
    for (const NamedSound& s : SynthesiseEffects()) {
        // The file name's ending alone picks the encoder, so renaming an effect can change its
        // format.
        const bool mp3 = s.file.endsWith(QStringLiteral(".mp3"));
        const QByteArray bytes = mp3 ? EncodeMp3(s.sound) : EncodeWav(s.sound);
        if (bytes.isEmpty()) {
            *error = QStringLiteral("cannot encode %1").arg(s.file);
            return false;
        }
        if (!out.Write(kCommonSoundFolder + QLatin1Char('/') + s.file, bytes, error))
            return false;
    }
    // With voices off, SpeakVoices is not called at all. It does not get the `written` list, so
    // voice files do not appear there.
    if (options.voices && !SpeakVoices(programFolder + QLatin1Char('/') + kSoundFolder, error))
        return false;
    if (!options.contactSheets.isEmpty() &&
        !WriteSheets(options.contactSheets, pictures, CursorPictures(cursors), error))
        return false;
    return true;
}

}  // namespace artgen
