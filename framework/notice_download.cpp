/*
 * Fetches a notice on a worker thread and hands the outcome back to the frame by message. Start
 * creates a job shared with the thread, Run downloads, checks and writes it, then posts the job's
 * id whether or not that worked, and the frame passes the id to Finish for the result. Stop
 * abandons the job instead. The thread is joined before its job is replaced or dropped.
 */
#include "framework/notice_download.h"

#include <cstdio>
#include <strings.h>

#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/text_format.h"
#include "platform/base/paths.h"
#include "platform/core/message_queue.h"

std::string NoticeAddress(const std::string& base, int gameId)
{
    std::string address = FormatText("%s/%s", base.c_str(), FormatText("/notify/game/%d.txt", gameId).c_str());
    EnsureHttpPrefix(address);
    return address;
}

NoticeDownload::NoticeDownload(platform::WebDownloadLimits limits) : limits_(limits) {}

NoticeDownload::~NoticeDownload() { Stop(); }

// Turns false when the worker ends, even if Finish was not called yet. A new Start may then
// replace the job, and the older message no longer matches its id.
bool NoticeDownload::Running() const { return job_ && !job_->finished.load(); }

bool NoticeDownload::Start(HWND frame, const std::string& address, const std::string& targetFile)
{
    if (Running())
        return false;
    // A finished thread still counts as joinable, and assigning a new std::thread over it would
    // end the program.
    Join();
    job_ = std::make_shared<Job>();
    job_->id = nextId_++;
    job_->frame = frame;
    job_->address = address;
    job_->target = targetFile;
    thread_ = std::thread(Run, job_, limits_);
    return true;
}

bool NoticeDownload::Finish(WPARAM jobId, std::string* targetFile)
{
    if (!job_ || job_->id != jobId)
        return false;
    Join();  // it has posted its end: it is ending
    const bool done = job_->done;
    // The path is handed out after a failed job too, so only the return value tells whether the
    // notice was written.
    if (targetFile)
        *targetFile = job_->target;
    job_.reset();
    return done;
}

void NoticeDownload::Stop()
{
    // Must come before the join, which otherwise lasts until the download ends by itself.
    if (job_)
        job_->stop = true;
    Join();
    job_.reset();
}

void NoticeDownload::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void NoticeDownload::Run(std::shared_ptr<Job> job, platform::WebDownloadLimits limits)
{
    std::string body;
    const auto result = platform::DownloadWebFile(
        job->address, limits,
        [&](const char* data, std::size_t size) {
            body.append(data, size);
            // The head decides as soon as it is there: anything else is no notice.
            return body.size() < kNoticeHeadSize || strncasecmp(body.c_str(), kNoticeHead, kNoticeHeadSize) == 0;
        },
        &job->stop);
    // A body that ended below eight bytes was never compared with the head, so its size is tested
    // again.
    if (result == platform::WebDownloadResult::Done && body.size() >= kNoticeHeadSize) {
        if (std::FILE* file = std::fopen(platform::NativePath(job->target.c_str()).c_str(), "wb")) {
            const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
            // Closing flushes the last buffered bytes and can fail as well. It stands first in the
            // expression so that the file is closed even after a short write.
            job->done = std::fclose(file) == 0 && written;
        }
    }
    // The frame finds the job by its id; a frame that went finds nothing.
    if (!job->stop.load() && job->frame && ::IsWindow(job->frame))
        ::PostMessage(job->frame, WM_GAME_NOTIFYTEXT, job->id, 0);
    job->finished = true;
}
