// The seats' voices: card names, claims and the chat phrases, spoken by the
// espeak-ng synthesiser into the voice folders under "sound".
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace artgen {

struct VoiceLine {
    QString file;   // as the table names it, e.g. "3.mp3" for the kind 3
    QString text;   // what is spoken
};

struct VoiceFolder {
    QString folder;   // "00", "01", "10", "11": voice group, then dialect
    QString voice;    // the synthesiser's voice; empty: it has none, the folder stays empty
};

std::vector<VoiceLine> VoiceLines();
std::vector<VoiceFolder> VoiceFolders();

// Writes every line as MP3 into each folder that has a voice (creating all
// four folders). False, with the reason, when the synthesiser is missing or
// a line cannot be spoken.
bool SpeakVoices(const QString& soundFolder, QString* error);

}  // namespace artgen
