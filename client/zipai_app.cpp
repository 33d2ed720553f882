/*
 * Runs the client from start to exit: it makes the document and frame, reads the settings, and on
 * exit saves them and takes the scene down before the framework ends. In between it serves the
 * other parts through the scene, connection and data store it owns. A failed request leads to
 * OnNetworkFailure, which asks for the table state again and either rebuilds the scene from it or
 * closes the program. The settings and the welfare count are kept in the product ini file, in two
 * separate sections.
 */
#include "client/zipai_app.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "brx/gui_utilities.h"
#include "client/client_resources.h"
#include "client/main_frame.h"
#include "client/table_scene.h"
#include "framework/game_doc_view.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_player_view.h"
#include "framework/game_table_view.h"
#include "framework/text_format.h"
#include "platform/base/clock.h"
#include "platform/base/ini_file.h"
#include "platform/gui/window_types.h"

IMPLEMENT_DYNAMIC(CZiPaiApp, CGameApp)

namespace {

constexpr int kRecoveryAttempts = 3;
constexpr DWORD kRecoveryPauseMs = 3000;
constexpr int kBoxSeconds = 10;
constexpr UINT kBoxStyle = 0x41;

const char kSettingsSection[] = "GAMESET";
const char kWelfareSection[] = "WELFARE";

int ReadInt(const char* key, int fallback, const std::string& ini)
{
    return static_cast<int>(GetPrivateProfileInt(kSettingsSection, key, fallback, ini.c_str()));
}

// Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11 and the terminating
// null.
void WriteInt(const char* section, const char* key, int value, const std::string& ini)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(section, key, text, ini.c_str());
}

}  // namespace

CZiPaiApp::CZiPaiApp() : CGameApp("kwtb", 21300, 3, 0), m_scene(std::make_unique<TableScene>()) {}
CZiPaiApp::~CZiPaiApp() = default;

CZiPaiApp* GetZiPaiApp() { return dynamic_cast<CZiPaiApp*>(GetGameApp()); }

BOOL CZiPaiApp::InitInstance()
{
    if (!CGameApp::InitInstance())
        return FALSE;
    if (!CreateDocTemplate())
        return FALSE;
    // The settings are read here only once the frame stands; a failure above ends the start with
    // no ini value read.
    LoadSettings();
    return TRUE;
}

// Once the scene is reset, GetScene() gives null, and SetupVoiceFolders and OnNetworkFailure both
// test for that. The framework's own exit comes last, because the window and the scene still need
// it.
int CZiPaiApp::ExitInstance()
{
    SaveSettings();
    // The table pane runs the scene's engine: the pane goes first.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->DestroyWindow();
    m_scene.reset();
    return CGameApp::ExitInstance();
}

int CZiPaiApp::CreateDocTemplate()
{
    auto docTemplate = std::make_unique<CSingleDocTemplate>(kMainFrameResource, RUNTIME_CLASS(CGameDoc),
                                                            RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
    CDocTemplate* made = docTemplate.get();
    // From here the application owns the template and deletes it itself, so the unique_ptr must
    // let go; the raw pointer stays valid for the calls below.
    AddDocTemplate(docTemplate.release());
    // A new document makes the frame and its panes.
    made->OpenDocumentFile(nullptr, TRUE);
    CFrameWnd* frame = made->GetFrame();
    if (!frame || !frame->m_hWnd)
        return 0;
    RegisterWithLobby(frame);
    ::SetWindowPos(frame->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    frame->SetForegroundWindow();
    frame->SetWindowText(GetGameName().c_str());
    return 1;
}

void CZiPaiApp::LoadSettings()
{
    const std::string ini = GetProductIniPath();
    const int game = GetGameIdValue();
    m_settings.soundEffect = ReadInt("SoundEffect", 0, ini);
    m_settings.music = ReadInt("Music", 0, ini);
    m_settings.rejectWatch = ReadInt("RejectKanPaiAsk", 0, ini);
    m_settings.musicCount = ReadInt("MusicCount", 0, ini);
    // The fallback counts only while the ini file has no Language entry: game numbers 1110200 and
    // 1 then start with 1, others with 0. SaveSettings writes the entry at exit, and from then on
    // the stored value wins.
    m_settings.language = ReadInt("Language", game == 1110200 || game == 1 ? 1 : 0, ini);
}

void CZiPaiApp::SaveSettings()
{
    // MusicCount is the installation's, never written back.
    const std::string ini = GetProductIniPath();
    WriteInt(kSettingsSection, "SoundEffect", m_settings.soundEffect, ini);
    WriteInt(kSettingsSection, "Music", m_settings.music, ini);
    WriteInt(kSettingsSection, "RejectKanPaiAsk", m_settings.rejectWatch, ini);
    WriteInt(kSettingsSection, "Language", m_settings.language, ini);
}

// Any nonzero voice kind or language becomes the digit 1, so kind 5 with language 0 gives
// "sound\10\". A seat without a record gets kind 0.
std::string CZiPaiApp::VoiceFolder(int seat)
{
    const UserRecord* record = GetSeatRecord(seat);
    const int kind = record && record->voiceKind ? 1 : 0;
    const int dialect = m_settings.language ? 1 : 0;
    return GetModuleDir() + "sound\\" + char('0' + kind) + char('0' + dialect) + "\\";
}

// Works from the settings and seat records as they stand at the call. The folder uses the voice
// kind cut down to 0 or 1, while the scene is also given the raw number.
void CZiPaiApp::SetupVoiceFolders()
{
    TableScene* scene = GetScene();
    if (!scene)
        return;
    scene->SetSoundMuted(m_settings.soundEffect ? 0 : 1);
    for (int seat = 0; seat < kZiPaiSeats; ++seat) {
        const UserRecord* record = GetSeatRecord(seat);
        scene->SetSeatVoiceFolder(seat, VoiceFolder(seat), record ? record->voiceKind : 0);
    }
}

void CZiPaiApp::PlaySystemSound(int soundId, int flags)
{
    if (m_settings.soundEffect)
        PlayWaveResourceEx(static_cast<unsigned>(soundId), static_cast<unsigned>(flags));
}

int CZiPaiApp::ShowTimedBox(const char* text, int seconds, UINT style)
{
    int left = seconds;
    return TimedMessageBox(text, "确定", "取消", &left, style, 0, 0, 0, 0);
}

// Copies exactly kHandResultSize bytes, so the record must not be null or shorter. The player list
// shows the new result only after RefreshPlayerList.
void CZiPaiApp::SetHandResult(const BYTE* record) { std::memcpy(m_handResult, record, kHandResultSize); }

void CZiPaiApp::RefreshPlayerList()
{
    CGameFrameWnd* frame = GetGameFrame();
    if (auto* players = frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr)
        players->OnSeatResults(NotifyRecord{m_handResult, kHandResultSize});
}

// CZiPaiConnection::Request calls this with 0 after a failed move, the turn clock with 1. Only a
// nonzero value sends the re-entry message and ends automatic play.
void CZiPaiApp::OnNetworkFailure(int announce)
{
    CGameConnection* connection = GetConnection();
    bool recovered = false;
    // Blocks the calling thread: each failed attempt is followed by a pause, so three failures
    // cost 9 seconds on top of the queries themselves. A missing connection counts as a failed
    // attempt.
    for (int attempt = 0; attempt < kRecoveryAttempts && !recovered; ++attempt) {
        recovered = connection && connection->QueryTableState();
        if (!recovered)
            Sleep(kRecoveryPauseMs);
    }
    if (!recovered) {
        ShowTimedBox("您的网络出现了异常，请重新登录大厅。", kBoxSeconds, kBoxStyle);
        if (CWnd* main = AfxGetMainWnd()) {
            CloseConnection();
            // Posted, not sent, so this method can return to the request that called it before the
            // frame handles the close.
            main->PostMessage(WM_CLOSE);
        }
        return;
    }
    TableScene* scene = GetScene();
    if (scene) {
        // StopClock sets the phase to idle and hides the action buttons, so it must come before
        // SetupHand; afterwards it would undo any phase or buttons the new layout had set.
        scene->StopClock();
        scene->SetupHand();
    }
    SetHandTimer(m_store.IsHandRunning());
    if (announce) {
        const std::int32_t chair = GetChairNo();
        // The final 0 makes this a one-way message. If an answer were expected, a failed send
        // would enter OnNetworkFailure again from inside itself.
        m_connection.SendGameMessage(kGameMessageTarget, kGmReentered, sizeof chair, &chair, 0);
        // ToggleAutoPlay flips the state, so without this test it would switch automatic play on
        // for a player who had it off.
        if (scene && scene->IsAutoPlayShown())
            scene->ToggleAutoPlay();
    }
}

void CZiPaiApp::SetHandTimer(int running)
{
    CGameFrameWnd* frame = GetGameFrame();
    CGameTableView* pane = frame ? frame->GetTableView() : nullptr;
    if (!pane)
        return;
    if (running)
        pane->StartSecondTimer();
    else
        pane->StopSecondTimer();
}

void CZiPaiApp::OnWelfareConfigResult(int success, const char* text, int value, const WelfareConfig* config)
{
    CGameApp::OnWelfareConfigResult(success, text, value, config);
    // A null config leaves the last one received in place.
    if (config)
        m_welfare = *config;
}

void CZiPaiApp::OnWelfareClaimResult(int success, const char* text, int value, int place, int amount)
{
    CGameApp::OnWelfareClaimResult(success, text, value, place, amount);
    // The amount decides, not the success flag: a claim that brought nothing does not use up one
    // of the day's count.
    if (amount > 0)
        AddWelfareCount();
}

// The bytes are copied out because a byte offset need not be aligned for an int. The offset must
// leave four bytes within the configuration.
int CZiPaiApp::WelfareWord(int offset) const
{
    std::int32_t v;
    std::memcpy(&v, m_welfare.bytes + offset, 4);
    return v;
}

// Packs the local date as YYMMDD: year 25, month 3, day 7 gives 250307. The day therefore changes
// at the computer's own midnight.
int CZiPaiApp::TodayNumber()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return (now.wYear % 100) * 10000 + now.wMonth * 100 + now.wDay;
}

// The stored number is the day times 100 plus the count, under the user's id: 25030704 means 4
// claims on day 250307. On another day the first part no longer matches and the count reads as 0,
// so nothing has to reset it. A missing entry also gives 0.
int CZiPaiApp::GetWelfareCount()
{
    char key[16];
    std::snprintf(key, sizeof key, "%d", GetUserId());
    const int value = static_cast<int>(GetPrivateProfileInt(kWelfareSection, key, 0, GetProductIniPath().c_str()));
    return value / 100 == TodayNumber() ? value % 100 : 0;
}

void CZiPaiApp::AddWelfareCount()
{
    // The count has two digits of the stored number; more would change its date.
    const int n = std::min(GetWelfareCount() + 1, 99);
    AddChatText(FormatText(" <z=qf系统通知> 本日已领<c=255>%d<>次，还剩<c=255>%d<>次\r\n", n,
                           WelfareWord(welfare_offset::kDailyLimit) - n)
                    .c_str());
    char key[16];
    std::snprintf(key, sizeof key, "%d", GetUserId());
    WriteInt(kWelfareSection, key, TodayNumber() * 100 + n, GetProductIniPath());
}
