// The application's small services: folders and ini files, web addresses,
// opening a web page, sound folders, the chat's system lines, the timed
// prompts and the prompts that follow silver and relief replies.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "brx/log.h"
#include "brx/machine_id.h"
#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/gbk_text.h"
#include "framework/text_format.h"
#include "framework/timed_box.h"
#include "framework/url_query.h"
#include "platform/base/ini_file.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/sync.h"
#include "platform/base/text.h"

namespace {

constexpr int kUrlStatusSeconds = 15;
constexpr std::size_t kUrlShownChars = 32;
constexpr UINT kStyleNotice = 65;
constexpr UINT kStyleQuestion = 33;
constexpr int kChatLineSize = 256;
constexpr int kClientOptionSafeBox = 0x1000000;

// The extra character is for the terminator, so up to most characters of the value survive. A
// missing file, section or key gives an empty string.
std::string IniText(const char* section, const char* key, const std::string& file, DWORD most)
{
    std::vector<char> text(most + 1, '\0');
    GetPrivateProfileString(section, key, "", text.data(), most + 1, file.c_str());
    return text.data();
}

// A query value as the address carries it: anything but the unreserved
// characters percent-encoded, so that no value can add to the query.
std::string QueryValue(const std::string& value)
{
    // For example, "a b&c" becomes "a%20b%26c".
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Taking the bytes as unsigned matters twice: isalnum is undefined for negative values, and
    // the shift must yield a table index from 0 to 15. A byte of 0xD5 becomes "%D5".
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// A folder set in m_moduleDir takes precedence; otherwise the program's own folder is determined
// anew on each call. Callers append file names directly, so either one must end with a backslash.
std::string CGameApp::GetModuleDir()
{
    if (!m_moduleDir.empty())
        return m_moduleDir;
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    return folder;
}

std::string CGameApp::GetPlatformDir() { return GetInstallDir(); }

std::string CGameApp::GetProductIniPath() { return GetModuleDir() + m_productStem + ".ini"; }

std::string CGameApp::GetRuvoZavuIniPath() { return GetPlatformDir() + "RuvoZavu.ini"; }

std::string CGameApp::GetUserDataPath() { return FormatText("%susers\\%d.dat", GetPlatformDir().c_str(), GetUserId()); }

// The folder is created on demand, and an existing one is fine. Errors are ignored and the path is
// returned regardless, so a caller must be ready for its file not to open.
std::string CGameApp::GetTempDir()
{
    const std::string folder = GetModuleDir() + "temp\\";
    std::error_code error;
    std::filesystem::create_directories(platform::NativePath(folder.c_str()), error);
    return folder;
}

std::string CGameApp::GetSkinIniPath() { return IniText("SKIN", "Path", GetProductIniPath(), 259); }

std::string CGameApp::GetSoundDir() { return GetModuleDir() + "Sound\\"; }

// The product's ini file can replace the address; without that setting it is built from the web
// base in the room block and the game id.
std::string CGameApp::GetAdvertUrl()
{
    std::string url = IniText("ADVERT", "WWW3", GetProductIniPath(), 259);
    // TrimBlanks is given a separate, terminated copy of the characters. A setting made only of
    // blanks becomes empty and so counts as not set.
    std::vector<char> text(url.begin(), url.end());
    text.push_back('\0');
    url = TrimBlanks(text.data());
    if (!url.empty())
        return url;
    const std::string base = FieldText(reinterpret_cast<const char*>(m_roomBlock + kRoomWebBase), kRoomTextSize);
    return FormatText("%s/advert/window/%d/qn.htm", base.c_str(), GetGameId());
}

std::string CGameApp::GetSkinWebUrl()
{
    // The platform's web home is a setting; no address is built in.
    const std::string home = IniText("WEB", "Home", GetProductIniPath(), 259);
    // No slash is put between the home and "skin", so the setting must end with one: home "H/" and
    // stem "s" give "H/skin/s/".
    return FormatText("%sskin/%s/", home.c_str(), m_productStem.c_str());
}

// With sign 0 the address comes back unchanged, and a null address becomes an empty one. Otherwise
// the user id and web signature are appended, the signature encoded so that its characters can't
// be read as separators.
std::string CGameApp::BuildSignedUrl(const char* address, int sign)
{
    std::string url = address ? address : "";
    if (!sign)
        return url;
    const std::string signature = GetWebSignature();
    return AppendUrlQuery(url, FormatText("uid=%d&sign=%s", GetUserId(), QueryValue(signature).c_str()));
}

namespace {

// One block has one owner at a time: OpenUrl creates it, the thread takes it over, and a posted
// message passes it to the main window.
struct OpenUrlJob {
    HWND mainWindow;
    char address[1024];
};

void OpenUrlBrowserThread(OpenUrlJob* job)
{
    // Only web addresses are opened, never through a shell.
    platform::OpenWebAddress(job->address);
    // After a successful post the block belongs to the receiver, which has to release it with
    // FreeOpenUrlBlock, so the thread must not touch it any more. Without a window, or if the post
    // fails, the thread deletes it itself.
    if (!job->mainWindow || !::PostMessage(job->mainWindow, WM_GAME_CLEARSTATUS, reinterpret_cast<WPARAM>(job), 0))
        delete job;
}

}  // namespace

// The job type is private to this file, so other code holds it as a plain pointer. The cast
// restores the type that delete needs.
void FreeOpenUrlBlock(void* block) { delete static_cast<OpenUrlJob*>(block); }

// The page is opened on a thread of its own, so the caller does not wait for the browser to start.
void CGameApp::OpenUrl(const char* address, int sign)
{
    CWaitCursor wait;
    const char* shown = address ? address : "";
    // The status text shows at most 32 bytes of the address as passed in, before signing, so the
    // signature does not appear in it.
    char head[kUrlShownChars + 1];
    CopyGbkText(head, sizeof head, shown);
    ShowWaitText(FormatText("正在打开%s...", head).c_str(), kUrlStatusSeconds);
    auto* job = new OpenUrlJob{};
    // The window is looked up here and not in the thread, because MFC ties the main window to the
    // calling thread's state. The job carries the plain handle across.
    CWnd* main = AfxGetMainWnd();
    job->mainWindow = main ? main->m_hWnd : nullptr;
    CopyGbkText(job->address, sizeof job->address, BuildSignedUrl(address, sign).c_str());
    HANDLE thread = platform::StartThread([job] { OpenUrlBrowserThread(job); }, nullptr);
    // No thread took over the job, so it is still owned here and must be deleted.
    if (!thread) {
        delete job;
        return;
    }
    // Closing the handle does not end the thread; it only gives up this reference to it.
    CloseHandle(thread);
}

// Sorts the subfolders of the sound folder into two groups by a leading "0" or "1" and ignores the
// rest. Names are added to the vectors without clearing them, so a caller wanting a fresh list
// passes empty ones.
void CGameApp::LoadSoundFolders(std::vector<std::string>& group0, std::vector<std::string>& group1)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // With the error code a missing sound folder throws no exception; the function returns and
    // both groups stay as they were.
    fs::directory_iterator it(platform::FindFileNoCase(platform::NativePath(GetSoundDir().c_str())), error);
    if (error)
        return;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->is_directory(error))
            names.push_back(platform::Utf8ToGbk(it->path().filename().string()));
    }
    // A directory is listed in no defined order, so sorting makes the groups come out the same
    // each time. The order is by bytes: "010" comes before "02".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "." || name == "..")
            continue;
        if (name[0] == '0')
            group0.push_back(name);
        else if (name[0] == '1')
            group1.push_back(name);
    }
}

// SendMessage returns only after the view has handled the text, so the caller may pass a local
// buffer, as AddSystemLine does. Posting the message would leave the view with a dead pointer.
// Without a frame or chat view the text is dropped.
void CGameApp::AddChatText(const char* text)
{
    CGameFrameWnd* frame = GetGameFrame();
    CWnd* chat = frame ? frame->GetChatView() : nullptr;
    if (chat && text)
        chat->SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>(text), 0);
}

// Waits for the answer and returns it. The seconds go both ways: the time limit on entry, the time
// left on return. Null, zero or a negative limit means 10 seconds.
int CGameApp::TimedMessageBox(const char* text, const char* okCaption, const char* cancelCaption, int* seconds,
                              UINT style, int extraHeight, int extraWidth, int singleButton, int focusOk)
{
    TimedBoxOptions options;
    options.text = text ? text : "";
    options.okCaption = okCaption ? okCaption : "";
    options.cancelCaption = cancelCaption ? cancelCaption : "";
    options.seconds = seconds && *seconds > 0 ? *seconds : 10;
    options.style = style;
    options.extraHeight = extraHeight;
    options.extraWidth = extraWidth;
    options.singleButton = singleButton;
    options.focusOk = focusOk;
    int left = options.seconds;
    const int answer = RunTimedBox(options, &left);
    if (seconds)
        *seconds = left;
    return answer;
}

void CGameApp::ShowTimedNotice(const char* text, const char* okCaption, const char* cancelCaption, int seconds,
                               UINT style, int extraHeight, int extraWidth, int singleButton, int focusOk)
{
    ShowTimedLinkNotice(text, okCaption, cancelCaption, nullptr, 0, seconds, style, extraHeight, extraWidth,
                        singleButton, focusOk);
}

void CGameApp::ShowTimedLinkNotice(const char* text, const char* okCaption, const char* cancelCaption,
                                   const char* link, int signedLink, int seconds, UINT style, int extraHeight,
                                   int extraWidth, int singleButton, int focusOk)
{
    TimedBoxOptions options;
    options.text = text ? text : "";
    options.okCaption = okCaption ? okCaption : "";
    options.cancelCaption = cancelCaption ? cancelCaption : "";
    options.link = link ? link : "";
    options.signedLink = signedLink;
    // A value of zero or less leaves the default of TimedBoxOptions in force, whereas
    // TimedMessageBox falls back to 10.
    if (seconds > 0)
        options.seconds = seconds;
    options.style = style;
    options.extraHeight = extraHeight;
    options.extraWidth = extraWidth;
    options.singleButton = singleButton;
    options.focusOk = focusOk;
    ShowTimedNoticeBox(options);
}

int CGameApp::CanUseSafeBox()
{
    return !IsLookerOn() && IsSilverRoom() && (GetClientOptions() & kClientOptionSafeBox) ? 1 : 0;
}

namespace {

// Words 8 (carried) and 12 (the room's limit) of a silver reply.
bool SilverWords(const BYTE* record, int length, int* carried, int* limit)
{
    // The words end at bytes 12 and 16, so 16 bytes are the least that holds both. On failure the
    // outputs are untouched.
    if (!record || length < 16)
        return false;
    std::memcpy(carried, record + 8, 4);
    std::memcpy(limit, record + 12, 4);
    return true;
}

}  // namespace

// Without access to the safe box the user just gets a notice, and the record is not read at all.
// Otherwise the amounts are shown, and on OK the safe box pane takes over.
void CGameApp::PromptSilverLimit(const BYTE* record, int length, bool tooLow)
{
    if (!CanUseSafeBox()) {
        // Closing the notice closes the main window.
        ShowTimedNotice(tooLow ? "客官您的银子不够啦，取点银子再来吧！" : "客官，您的银子也太多了，快去存起来吧！", "确定",
                        "取消", 10, kStyleNotice, 0, 0, 0, 0);
        return;
    }
    int carried = 0, limit = 0;
    if (!SilverWords(record, length, &carried, &limit))
        return;
    int seconds = 10;
    // The difference is arranged to be positive in each case: a minimum of 1000 with 300 carried
    // is 700 short, and a maximum of 5000 with 6500 carried is 1500 over.
    const std::string text =
        tooLow ? FormatText("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", limit,
                            carried, limit - carried)
               : FormatText("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？", limit,
                            carried, carried - limit);
    if (TimedMessageBox(text.c_str(), "确定", "取消", &seconds, kStyleQuestion, 0, 0, 0, 0) != IDOK)
        return;
    CGameFrameWnd* frame = GetGameFrame();
    // The pane receives the room's limit and not the difference, in both directions. Without a
    // frame or pane, accepting has no further effect.
    if (CSafeBoxPane* pane = frame ? frame->GetExtraPane() : nullptr)
        pane->TransferSilver(limit);
}

void CGameApp::OnSilverTooLow(const BYTE* record, int length) { PromptSilverLimit(record, length, true); }

void CGameApp::OnSilverTooHigh(const BYTE* record, int length) { PromptSilverLimit(record, length, false); }

namespace {

// A null or empty server text is replaced by the caller's fallback, so the chat does not get a
// blank system line.
void AddSystemLine(const char* text, const char* otherwise)
{
    // The line is kept to 255 bytes, cut on a character boundary.
    const std::string full = FormatText(" <z=qf系统通知> <c=255>%s\r\n", text && *text ? text : otherwise);
    char line[kChatLineSize];
    CopyGbkText(line, sizeof line, full.c_str());
    CGameApp::AddChatText(line);
}

}  // namespace

// Only a failure is reported here; the received configuration is not used.
void CGameApp::OnWelfareConfigResult(int success, const char* text, int, const WelfareConfig*)
{
    if (!success)
        AddSystemLine(text, "获取低保活动配置失败!");
}

// A failure becomes a line in the chat, while a successful claim opens a timed box naming the
// amount and where it went.
void CGameApp::OnWelfareClaimResult(int success, const char* text, int, int place, int amount)
{
    if (!success) {
        AddSystemLine(text, "领取银子失败!");
        return;
    }
    // The box needs a variable for the time left, but neither that nor the answer is used: the
    // silver has already been given.
    int seconds = 10;
    const std::string message = FormatText("已赠送银子%d两到%s中!", amount, place == 1 ? "后备箱" : "游戏");
    TimedMessageBox(message.c_str(), "确定", "取消", &seconds, kStyleNotice, 0, 0, 1, 0);
}
