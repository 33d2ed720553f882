/*
 * Computes a CRC-32 on a worker thread while posting its progress to a window. Bad input and a
 * missing window are dealt with on the calling thread; otherwise the worker owns a copy of the
 * bytes and posts the result to the bar's parent.
 */
#include "brx/crc32_progress.h"

#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/gui/wnd.h"

DWORD_PTR Crc32::Compute(const void* data, unsigned length, HWND progress) const
{
    if (!data || length == 0)
        return 0;
    if (!IsWindow(progress))
        return Compute(data, length);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Held by shared_ptr, so that copying the lambda does not copy the bytes again.
    auto copy = std::make_shared<std::vector<unsigned char>>(bytes, bytes + length);
    // The parent is read here, on the bar's own thread, not by the worker.
    const HWND parent = GetParent(progress);
    // The worker reports its own handle, which is known only once StartThread has returned. It
    // waits on this future until set_value below, however quickly it finishes the checksum.
    auto handle = std::make_shared<std::promise<HANDLE>>();
    std::shared_future<HANDLE> self = handle->get_future().share();
    HANDLE thread = platform::StartThread(
        [copy, progress, parent, self] {
            const unsigned total = unsigned(copy->size());
            if (IsWindow(progress)) {
                PostMessage(progress, PBM_SETPOS, 0, 0);
                PostMessage(progress, PBM_SETRANGE32, 0, 100);
            }
            DWORD crc = 0;
            // For 250000 bytes the steps start at 0, 102400 and 204800 and post 0, 40 and 81, so
            // 100 is not posted. The product is taken in 64 bits because at * 100 passes 32 bits
            // at about 43 million bytes.
            for (unsigned at = 0; at < total; at += kCrcProgressStep) {
                const unsigned step = total - at < kCrcProgressStep ? total - at : kCrcProgressStep;
                crc = Crc32::Update(crc, copy->data() + at, step);
                // The step's start as a percentage: the bar trails by a step.
                if (IsWindow(progress))
                    PostMessage(progress, PBM_SETPOS, WPARAM(std::uint64_t(at) * 100 / total), 0);
            }
            // If the bar is gone by now, no result is posted, though the checksum has run to its
            // end.
            if (IsWindow(progress) && parent)
                PostMessage(parent, kCrcDoneMessage, reinterpret_cast<WPARAM>(self.get()), LPARAM(crc));
        },
        nullptr);
    handle->set_value(thread);
    return reinterpret_cast<DWORD_PTR>(thread);
}
