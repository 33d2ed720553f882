// The framework's application class. The game derives its one application
// object from it and reaches every framework service through it; the
// framework reaches the game only through the virtual operations below.
// Everything runs on the user-interface thread unless a comment says otherwise.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/launch_string.h"
#include "framework/request_records.h"
#include "framework/user_records.h"
#include "platform/gui/app.h"
#include "platform/gui/image_list.h"

class CGameNotify;
class CSkinSettings;
class CGameConnection;
class CWaitDlg;
struct SignRequest;

constexpr int kRoomBlockSize = 444;
constexpr int kTableBlockSize = 176;

// Room block words the framework reads.
constexpr int kRoomWordNotifyNumber = 12;
constexpr int kRoomWordOptions = 16;
constexpr int kRoomAreaName = 20;  // text, 64 bytes
constexpr int kRoomWebBase = 84;   // text, 64 bytes
constexpr int kRoomNotifyBase = 148;  // text, 64 bytes
constexpr int kRoomName = 212;     // text, 64 bytes
constexpr int kRoomTextSize = 64;
constexpr int kRoomWordNotifyDelay = 280;  // seconds
constexpr int kRoomWordTitleList = 320;
constexpr int kRoomWordClientOptions = 292;
constexpr int kRoomWordEnterFlags = 304;
constexpr int kRoomWordLaunchField14 = 308;

class CGameApp : public CWinApp {
    DECLARE_DYNAMIC(CGameApp)

public:
    CGameApp(const char* productStem, int defaultPort, int versionMajor, int versionMinor);
    ~CGameApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // --- The virtual interface (the game overrides the getters, the sound
    // operation and the two welfare results).
    virtual int IsHandRunning();
    virtual CGameNotify* GetNotify() { return nullptr; }
    virtual CSkinSettings* GetSkinSettings() { return nullptr; }
    virtual CGameConnection* GetConnection() { return nullptr; }
    virtual int GetEnterValue() { return 0; }
    // The buffer that receives a running hand's table state (kGameStateSize bytes).
    virtual BYTE* GetGameBuffer() { return nullptr; }
    virtual void PlaySystemSound(int /*soundId*/, int /*flag*/) {}
    virtual int ReservedHook() { return 0; }
    virtual int RelaunchSelf();
    virtual void StartLobby();
    virtual void LeaveTable();
    virtual int RelaunchWithArgs(const char* arguments);
    virtual void LoadSoundFolders(std::vector<std::string>& group0, std::vector<std::string>& group1);
    virtual void SetSeatsFromRandom(const BYTE* record, int length);
    virtual void SetSeatsFromMove(const BYTE* record, int length);
    virtual std::string BuildSignedUrl(const char* address, int sign);
    virtual int GetChairCount() { return kSeatCount; }
    virtual int CanUseSafeBox();
    virtual void OnSilverTooLow(const BYTE* record, int length);
    virtual void OnSilverTooHigh(const BYTE* record, int length);
    virtual void UpdateSeats(const BYTE* record, int length);
    virtual void SetSeatNames(const BYTE* entries, int length);
    virtual void OnWelfareConfigResult(int success, const char* text, int value, const WelfareConfig* config);
    virtual void OnWelfareClaimResult(int success, const char* text, int value, int place, int amount);
    virtual int SetUserClothes(const SeatValueRecord& record);
    virtual int SetUserMember(const SeatValueRecord& record);

    // --- Start-up and the server link.
    int ParseLaunchString();
    int ConnectServer();
    void CloseConnection();

    // --- Communication thread and wait window.
    int StartCommThread();
    void StopCommThread();
    void SetStatusText(const char* text, int show);
    void ShowWaitText(const char* text, int seconds);
    CWaitDlg* GetWaitDialog() const { return m_waitDlg.get(); }
    DWORD GetCommThreadId() const { return m_commThreadId; }

    // --- Lobby link.
    void RegisterWithLobby(CWnd* frame);
    void SendToLobby(HWND frame);
    std::string GetWebSignature();
    // Called with the lobby's deciphered signature answer; any thread.
    void OnSignAnswer(const BYTE* answer, int length);
    // The lobby's enter data (deciphered): 1 when it holds the own user as
    // the launch string has it; a payload that does not hold what its counts
    // announce is refused whole (0, nothing stored).
    int OnLobbyEnterData(const BYTE* payload, int length);
    // The room block's texts and words the frame and the panes show.
    std::string GetAreaName() const;
    std::string GetRoomName() const;
    std::string GetNotifyBaseUrl() const;
    int GetNotifyNumber() const { return RoomWord(kRoomWordNotifyNumber); }
    int GetNotifyDelay() const { return RoomWord(kRoomWordNotifyDelay); }

    // --- Launch fields, room and table blocks.
    int GetGameId() const { return m_launch.gameId; }
    std::string GetServerHost() const { return m_launch.serverHost; }
    int GetRoomId() const { return m_launch.roomId; }
    HWND GetLobbyWnd() const;
    int GetUserId() const { return m_launch.userId; }
    int GetTableNo() const { return m_launch.tableNo; }
    int GetChairNo() const { return m_launch.chair; }
    int IsLookerOn() const { return m_launch.lookerOn; }
    std::string GetGameName() const { return m_launch.gameName; }
    int GetServerPort() const { return m_launch.serverPort ? m_launch.serverPort : m_defaultPort; }
    int GetRoomOptions() const { return RoomWord(kRoomWordOptions); }
    void SetRoomOptions(int bits) { SetRoomWord(kRoomWordOptions, bits); }
    int GetClientOptions() const { return RoomWord(kRoomWordClientOptions); }
    int GetEnterFlags() const { return RoomWord(kRoomWordEnterFlags); }
    std::string GetProductName() const { return m_productStem; }
    int IsSmallScreen() const { return m_smallScreen; }
    int GetVersionMajor() const { return m_clientMajor; }
    int GetVersionMinor() const { return m_clientMinor; }
    int IsGameInProgress() const { return m_handInProgress; }
    void SetGameInProgress(int value) { m_handInProgress = value; }
    int IsLeaveLocked() const { return (GetRoomOptions() >> 14) & 1; }
    int IsSilverRoom() const { return (GetRoomOptions() >> 2) & 1; }
    int IsEnterExtended() const { return (GetClientOptions() >> 6) & 1; }
    int IsRandomTableRoom() const { return (GetClientOptions() >> 1) & 1; }
    int IsAutoLeaveRoom() const { return (GetClientOptions() >> 7) & 1; }
    int IsHiddenTableRoom() const { return (GetClientOptions() >> 3) & 1; }
    int GetServerVersionMajor() const { return m_serverMajor; }
    int GetServerVersionMinor() const { return m_serverMinor; }
    int IsLostDuringHand() const { return m_lostDuringHand; }
    void SetLostDuringHand(int value) { m_lostDuringHand = value; }
    int GetGameFlags() const { return m_gameFlags; }
    void SetGameFlags(int value) { m_gameFlags = value; }
    void SetTableNo(int table) { m_launch.tableNo = table; }
    void SetChairNo(int chair) { m_launch.chair = chair; }

    BYTE* GetRoomBlock() { return m_roomBlock; }
    BYTE* GetTableBlock() { return m_tableBlock; }
    int RoomWord(int offset) const;
    void SetRoomWord(int offset, int value);
    int TableWord(int offset) const;
    void SetTableWord(int offset, int value);
    const LaunchFields& GetLaunchFields() const { return m_launch; }

    // --- Seats, users and lookers-on.
    UserRecord* GetSeatRecord(int chair);
    UserRecord* GetLookerRecord(int index);
    UserRecord* FindUser(int userId);
    int IsUserMember(int userId);
    int IsFriendUser(int userId);
    int IsUnwelcomeUser(int userId);
    int IsKnownUser(int userId);
    int IsUserLookerOn(int userId);
    int GetUserPortrait(int userId);
    int GetUserChair(int userId);
    std::string GetUserName(int userId);
    std::string GetUserDisplayName(int userId);
    std::string GetSeatUserName(int seat);
    std::string GetSeatDisplayName(int seat);
    std::string GetPortraitDir();
    int GetPortraitIndex(int portrait) const;
    std::string GetLevelTitle(int level) const;
    void SetLevelTitle(int level, const char* title);
    void LoadUserPortrait(int portrait);
    void LoadSeatPortraits();
    void FillUserFromSeatEntry(UserRecord* record, const SeatEntry& entry);
    void FillSeatEntryFromUser(SeatEntry* entry, const UserRecord& record);
    CImageList& GetPortraitList() { return m_portraits32; }
    CImageList& GetSmallPortraitList() { return m_portraits16; }

    // --- Services.
    std::string GetModuleDir();
    std::string GetPlatformDir();
    std::string GetProductIniPath();
    std::string GetRuvoZavuIniPath();
    std::string GetUserDataPath();
    std::string GetTempDir();
    std::string GetSkinIniPath();
    std::string GetSoundDir();
    std::string GetAdvertUrl();
    std::string GetSkinWebUrl();
    void OpenUrl(const char* address, int sign);
    static void AddChatText(const char* text);
    int TimedMessageBox(const char* text, const char* okCaption, const char* cancelCaption, int* seconds,
                        UINT style, int extraHeight, int extraWidth, int singleButton, int focusOk);
    void ShowTimedNotice(const char* text, const char* okCaption, const char* cancelCaption, int seconds,
                         UINT style, int extraHeight, int extraWidth, int singleButton, int focusOk);
    void ShowTimedLinkNotice(const char* text, const char* okCaption, const char* cancelCaption, const char* link,
                             int signedLink, int seconds, UINT style, int extraHeight, int extraWidth,
                             int singleButton, int focusOk);

    void FreeSignRequests();
    // Where the program's own files are looked for, in place of the
    // executable's folder (tests, whose programs share one folder).
    void OverrideModuleDir(const std::string& folder) { m_moduleDir = folder; }

private:
    int ConnectFailed(const std::string& text);
    void PromptSilverLimit(const BYTE* record, int length, bool tooLow);

    std::string m_productStem;
    std::string m_moduleDir;
    int m_smallScreen = 0;
    int m_serverMajor = 0;
    int m_serverMinor = 0;
    int m_clientMajor;
    int m_clientMinor;
    int m_defaultPort;
    int m_gameFlags = 0;
    int m_lostDuringHand = 0;
    bool m_leaveSent = false;  // the leave record goes to the lobby once
    int m_handInProgress = 0;
    LaunchFields m_launch;
    BYTE m_roomBlock[kRoomBlockSize] = {};
    BYTE m_tableBlock[kTableBlockSize] = {};
    UserRecord m_seats[kSeatCount] = {};
    UserRecord m_lookers[kLookerCount] = {};
    CImageList m_portraits32;
    CImageList m_portraits16;
    std::map<int, int> m_portraitIndex;
    std::map<int, std::string> m_levelTitles;

    // Pending signature requests: written here, answered from the wait
    // window (which may run inside a wait), so under a lock.
    std::mutex m_signLock;
    std::vector<std::unique_ptr<SignRequest>> m_signRequests;
    DWORD m_nextSignId = 1;

    // The communication thread deletes its own object: it is known by id.
    DWORD m_commThreadId = 0;
    HANDLE m_commThreadHandle = nullptr;
    std::unique_ptr<CWaitDlg> m_waitDlg;
};

// The running application as a game application, or null.
CGameApp* GetGameApp();
