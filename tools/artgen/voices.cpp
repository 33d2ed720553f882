#include "tools/artgen/voices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "tools/artgen/sound_files.h"

namespace artgen {

namespace {

// How many synthesiser processes run side by side.
constexpr int kParallel = 8;

struct Job {
    QString path;
    std::unique_ptr<QProcess> process;
};

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool FinishJob(Job& job, QString* error)
{
    QProcess& p = *job.process;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("espeak-ng failed for %1: %2").arg(job.path, QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    Sound sound;
    if (!DecodeWav(p.readAllStandardOutput(), &sound) || sound.samples.empty()) {
        *error = QStringLiteral("espeak-ng gave no sound for %1").arg(job.path);
        return false;
    }
    const QByteArray mp3 = EncodeMp3(sound);
    if (mp3.isEmpty() || !WriteFile(job.path, mp3)) {
        *error = QStringLiteral("cannot write %1").arg(job.path);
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
    for (const VoiceFolder& folder : VoiceFolders()) {
        const QString dir = soundFolder + QLatin1Char('/') + folder.folder;
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot make %1").arg(dir);
            return false;
        }
        if (folder.voice.isEmpty())
            continue;
        for (const VoiceLine& line : VoiceLines()) {
            if (running.size() >= kParallel) {
                if (!FinishJob(running.front(), error))
                    return false;
                running.erase(running.begin());
            }
            Job job{dir + QLatin1Char('/') + line.file, std::make_unique<QProcess>()};
            job.process->start(program, {QStringLiteral("-v"), folder.voice, QStringLiteral("-s"), QStringLiteral("150"),
                                         QStringLiteral("--stdout"), line.text});
            running.push_back(std::move(job));
        }
    }
    for (Job& job : running)
        if (!FinishJob(job, error))
            return false;
    return true;
}

}  // namespace artgen
