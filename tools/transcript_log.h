// The running transcript of a stand-in peer: lines added by its threads,
// read and waited for by tests and the tool's own output.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class TranscriptLog {
public:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
        added_.notify_all();
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

    // True as soon as a line holds text; false when the time runs out first.
    bool WaitFor(const std::string& text, int timeoutMs) const
    {
        std::unique_lock<std::mutex> guard(lock_);
        return added_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            for (const std::string& line : lines_)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex lock_;
    mutable std::condition_variable added_;
    std::vector<std::string> lines_;
};
