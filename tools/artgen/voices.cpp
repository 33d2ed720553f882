#include "tools/artgen/voices.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include "tools/artgen/sound_files.h"

extern char** environ;

namespace artgen {

namespace {

// How many synthesiser processes run side by side.
constexpr int kParallel = 8;

// One line being spoken: the synthesiser writes a WAV file beside the MP3
// it becomes. Spawned, not forked, so that no copy of this process (and of
// its threads) ever runs.
struct Job {
    QString mp3;
    QString wav;
    pid_t pid = -1;
};

bool Start(const QString& program, const QString& voice, const QString& text, Job* job, QString* error)
{
    const QByteArray args[] = {program.toLocal8Bit(), QByteArrayLiteral("-v"), voice.toLocal8Bit(),
                               QByteArrayLiteral("-s"), QByteArrayLiteral("150"), QByteArrayLiteral("-w"),
                               QFile::encodeName(job->wav), text.toUtf8()};
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    if (posix_spawn(&job->pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        *error = QStringLiteral("cannot start %1").arg(program);
        return false;
    }
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool Finish(Job& job, QString* error)
{
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    QFile wav(job.wav);
    const QByteArray bytes = wav.open(QIODevice::ReadOnly) ? wav.readAll() : QByteArray();
    wav.close();
    QFile::remove(job.wav);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("espeak-ng failed for %1").arg(job.mp3);
        return false;
    }
    Sound sound;
    if (!DecodeWav(bytes, &sound) || sound.samples.empty()) {
        *error = QStringLiteral("espeak-ng gave no sound for %1").arg(job.mp3);
        return false;
    }
    const QByteArray mp3 = EncodeMp3(sound);
    if (mp3.isEmpty() || !WriteFile(job.mp3, mp3)) {
        *error = QStringLiteral("cannot write %1").arg(job.mp3);
        return false;
    }
    return true;
}

}  // namespace

std::vector<VoiceLine> VoiceLines()
{
    std::vector<VoiceLine> lines;
    // Card kinds by number: 小 for the small cards, 大 for the big ones (both
    // shapes of a value sound the same, so the word says which).
    static const QString numbers = QStringLiteral("一二三四五六七八九十");
    for (int kind = 1; kind <= 20; ++kind)
        lines.push_back({QStringLiteral("%1.mp3").arg(kind),
                         (kind <= 10 ? QStringLiteral("小") : QStringLiteral("大")) + numbers.mid((kind - 1) % 10, 1)});
    for (const char16_t* claim : {u"吃", u"碰", u"扫", u"过扫", u"扫穿", u"开舵", u"胡", u"自摸", u"荒牌"})
        lines.push_back({QString::fromUtf16(claim) + QStringLiteral(".mp3"), QString::fromUtf16(claim)});
    static const char16_t* phrases[] = {
        u"牌这么烂，都没心情打了。", u"这把牌真好，你们肯定输了。", u"快点，不要磨蹭。",
        u"真倒霉，又放炮了。", u"抓牌呀。", u"打牌了，快点开始。", u"再来一盘。",
        u"再来一张，就能胡了。", u"打错了，完了。", u"打的很顺啊。",
        u"有点事情先走了，下次再找你们打牌。", u"哇哈哈，我赢拉。",
        u"各位，对不住了，我真的不想这样的，可是我又赢了。", u"下一把看我的。",
        u"对不住哥几个,我这局手气不错。"};
    for (const char16_t* phrase : phrases)
        lines.push_back({QString::fromUtf16(phrase) + QStringLiteral(".mp3"), QString::fromUtf16(phrase)});
    return lines;
}

std::vector<VoiceFolder> VoiceFolders()
{
    // The first digit is the seat's voice group, the second the dialect
    // setting. The synthesiser speaks Mandarin but none of the local dialects
    // the dialect setting stands for, so those folders stay empty.
    return {{QStringLiteral("00"), QStringLiteral("cmn")},
            {QStringLiteral("01"), QString()},
            {QStringLiteral("10"), QStringLiteral("cmn+f3")},
            {QStringLiteral("11"), QString()}};
}

bool SpeakVoices(const QString& soundFolder, QString* error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty()) {
        *error = QStringLiteral("espeak-ng is not installed");
        return false;
    }
    std::vector<Job> running;
    bool ok = true;
    for (const VoiceFolder& folder : VoiceFolders()) {
        const QString dir = soundFolder + QLatin1Char('/') + folder.folder;
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot make %1").arg(dir);
            ok = false;
            break;
        }
        if (folder.voice.isEmpty())
            continue;
        int n = 0;
        for (const VoiceLine& line : VoiceLines()) {
            if (running.size() >= kParallel) {
                ok = Finish(running.front(), error) && ok;
                running.erase(running.begin());
            }
            Job job{dir + QLatin1Char('/') + line.file, dir + QStringLiteral("/.speaking%1.wav").arg(n++), -1};
            if (!ok || !Start(program, folder.voice, line.text, &job, error)) {
                ok = false;
                break;
            }
            running.push_back(job);
        }
        if (!ok)
            break;
    }
    // Every started process is waited for, also after a failure.
    for (Job& job : running)
        ok = Finish(job, error) && ok;
    return ok;
}

}  // namespace artgen
