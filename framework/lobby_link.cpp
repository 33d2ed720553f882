/*
 * Links the client with the lobby program through window messages and runs AES over the lobby's
 * payloads. The registration and the leave record are sent and waited for up to a time limit,
 * while a signature request is only posted and its answer comes back separately. GetWebSignature
 * files a request under m_signLock, posts its id and waits on an event; OnSignAnswer finds the
 * request by that id, fills in the text and sets the event. FreeSignRequests ends the life of the
 * requests.
 */
#include "framework/lobby_link.h"

#include <cstring>

#include "brx/aes_cipher.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "framework/key_settings.h"
#include "framework/wait_dialog.h"
#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_channel.h"
#include "platform/gui/app.h"
#include "platform/gui/wait_window.h"

namespace {

constexpr UINT kLobbySendTimeoutMs = 5000;

// Works in whole 16-byte blocks: 48 bytes make three blocks, 40 leave 8 over and are refused. Null
// data is accepted with length 0 and gives an empty result. On failure out keeps its old content,
// because it is resized only after the key was accepted. The data must not lie inside *out, as
// resizing may move that buffer.
bool Transform(const BYTE key[kCodecKeySize], const void* data, std::size_t length, std::vector<BYTE>* out,
               bool encipher)
{
    if (!out || length % 16 != 0 || (length && !data))
        return false;
    AesCipher cipher;
    if (!cipher.SetKey(key, 128))
        return false;
    out->resize(length);
    const BYTE* in = static_cast<const BYTE*>(data);
    if (encipher)
        cipher.EncryptBlocks(in, out->data(), length / 16);
    else
        cipher.DecryptBlocks(in, out->data(), length / 16);
    return true;
}

}  // namespace

bool DecipherLobbyPayload(const BYTE key[kCodecKeySize], const void* data, std::size_t length,
                          std::vector<BYTE>* out)
{
    return Transform(key, data, length, out, false);
}

bool EncipherLobbyPayload(const BYTE key[kCodecKeySize], const void* data, std::size_t length,
                          std::vector<BYTE>* out)
{
    return Transform(key, data, length, out, true);
}

void CGameApp::RegisterWithLobby(CWnd* frame)
{
    HWND window = frame ? frame->m_hWnd : nullptr;
    if (m_commThreadId)
        ::PostThreadMessage(m_commThreadId, WM_GAME_SETTARGET, reinterpret_cast<WPARAM>(window), 0);
    HWND lobby = GetLobbyWnd();
    if (lobby && ::IsWindow(lobby)) {
        // A lobby that hangs holds the caller up for at most five seconds; the result is not
        // looked at.
        DWORD_PTR unused = 0;
        ::SendMessageTimeout(lobby, WM_LOBBY_REGISTER, reinterpret_cast<WPARAM>(window), GetTableNo(), SMTO_NORMAL,
                             kLobbySendTimeoutMs, &unused);
    }
}

void CGameApp::SendToLobby(HWND frame)
{
    // The lobby hears of the leave once, however the client ends.
    if (m_leaveSent)
        return;
    LobbyLeaveRecord record{};
    // The field has 32 bits, so the handle is narrowed here; the full handle travels as the
    // message's wParam.
    record.frameWnd = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(frame));
    record.userId = GetUserId();
    record.tableNo = GetTableNo();
    record.chair = GetChairNo();
    record.serverMajor = m_serverMajor;
    record.lookerOn = IsLookerOn();
    record.lostDuringHand = m_lostDuringHand;
    record.gameId = GetGameId();
    record.serverMinor = m_serverMinor;
    HWND lobby = GetLobbyWnd();
    // Without a lobby window m_leaveSent stays false, so a later call can still deliver the leave.
    if (!lobby || !::IsWindow(lobby))
        return;
    // Set before the send, because this thread can be re-entered while it waits; a nested call
    // then returns at the check above. A send that times out is not repeated.
    m_leaveSent = true;
    COPYDATASTRUCT copy{m_lostDuringHand ? kCopyLeaveLost : kCopyLeave, sizeof record, &record};
    DWORD_PTR unused = 0;
    ::SendMessageTimeout(lobby, WM_COPYDATA, reinterpret_cast<WPARAM>(frame), reinterpret_cast<LPARAM>(&copy),
                         SMTO_NORMAL, kLobbySendTimeoutMs, &unused);
}

std::string CGameApp::GetWebSignature()
{
    HWND lobby = GetLobbyWnd();
    if (!lobby || !::IsWindow(lobby))
        return {};
    CWaitCursor wait;
    SignRequest* request = nullptr;
    // Manual reset and initially unset: an answer that arrives before the wait begins leaves the
    // event set and is not lost.
    HANDLE answered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    {
        // The request must be listed before its id is posted, or a quick answer would find
        // nothing. Each request is its own heap object, so the pointer stays good outside the lock
        // when others are added.
        std::lock_guard<std::mutex> guard(m_signLock);
        m_signRequests.push_back(std::make_unique<SignRequest>());
        request = m_signRequests.back().get();
        request->userId = GetUserId();
        request->answered = answered;
        request->id = m_nextSignId++;
    }
    HWND answerWindow = m_waitDlg ? m_waitDlg->m_hWnd : nullptr;
    // Windows can hold back WM_COPYDATA from a process of lower integrity unless the receiving
    // window allows it.
    if (answerWindow)
        ChangeWindowMessageFilterEx(answerWindow, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    ::PostMessage(lobby, WM_LOBBY_SIGN, reinterpret_cast<WPARAM>(answerWindow), static_cast<LPARAM>(request->id));
    // The answer comes to the wait window, which this wait keeps alive.
    const DWORD result = platform::WaitRepaintingStatus(1, &answered, kSignWaitMs);
    std::string text;
    {
        // Reading the text and clearing the event happen under the lock OnSignAnswer takes, so it
        // cannot set the event after it is closed below.
        std::lock_guard<std::mutex> guard(m_signLock);
        if (result == WAIT_OBJECT_0)
            text = FieldText(request->text, sizeof request->text);
        request->answered = nullptr;  // a late answer finds the request and no event
    }
    CloseHandle(answered);
    return text;
}

void CGameApp::OnSignAnswer(const BYTE* answer, int length)
{
    if (!answer || length < kSignAnswerSize)
        return;
    SignAnswer record;
    std::memcpy(&record, answer, sizeof record);
    std::lock_guard<std::mutex> guard(m_signLock);
    for (auto& request : m_signRequests) {
        if (request->id != record.requestId)
            continue;
        // An answer for another user leaves the text empty but still wakes the waiter, which then
        // returns an empty signature instead of waiting out its time.
        if (request->userId == record.userId)
            CopyGbkText(request->text, kSignTextSize, record.text, sizeof record.text);
        if (request->answered)
            SetEvent(request->answered);
        return;
    }
}

void CGameApp::FreeSignRequests()
{
    // GetWebSignature keeps a plain pointer to its request across the wait, so this must run only
    // after such waits have ended.
    std::lock_guard<std::mutex> guard(m_signLock);
    m_signRequests.clear();
}
