// The periodic notice text: a worker thread downloads "/notify/game/<game
// id>.txt" below the room's notice address, keeps it only when it begins
// with "<notify>" (in any case), writes it to the target file and posts
// WM_GAME_NOTIFYTEXT with the job's id to the frame. One download at a time,
// bounded in size and time, http and https only; a job that is stopped (the
// frame goes) touches nothing of the frame.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/win_types.h"
#include "platform/net/web_download.h"

constexpr char kNoticeHead[] = "<notify>";
constexpr std::size_t kNoticeHeadSize = sizeof kNoticeHead - 1;

// The address of a notice: "%s/%s" of the base and the path, "http://" in
// front when the base names no scheme.
std::string NoticeAddress(const std::string& base, int gameId);

class NoticeDownload {
public:
    explicit NoticeDownload(platform::WebDownloadLimits limits = {});
    ~NoticeDownload();
    NoticeDownload(const NoticeDownload&) = delete;
    NoticeDownload& operator=(const NoticeDownload&) = delete;

    // Starts a download to the target file; false while one runs.
    bool Start(HWND frame, const std::string& address, const std::string& targetFile);
    bool Running() const;
    // The job with this id has posted its end: whether it wrote a complete
    // notice, and where. False for another id (a stale message).
    bool Finish(WPARAM jobId, std::string* targetFile);
    // Stops a running download and waits for its thread.
    void Stop();

private:
    struct Job {
        std::uint32_t id = 0;
        HWND frame = nullptr;
        std::string address;
        std::string target;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        bool done = false;  // the worker's; read once its thread was joined
    };
    static void Run(std::shared_ptr<Job> job, platform::WebDownloadLimits limits);
    void Join();

    platform::WebDownloadLimits limits_;
    std::shared_ptr<Job> job_;
    std::thread thread_;
    std::uint32_t nextId_ = 1;
};
