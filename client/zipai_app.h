// The program's one application object: the framework's application with
// the game's parts (skin settings, table scene, connection, notification
// handler, data store), its settings in section "GAMESET" of the product
// ini file, the daily relief counter, the last hand result, the seats'
// voice folders and the recovery after a game request that got no answer.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "client/game_settings.h"
#include "client/zipai_connection.h"
#include "client/zipai_data_store.h"
#include "client/zipai_notify.h"
#include "client/zipai_skin_settings.h"
#include "framework/game_app.h"
#include "framework/request_records.h"

class TableScene;

constexpr int kHandResultSize = 560;
constexpr int kRoomWordGameNumber = 276;

// The welfare configuration's words the client reads.
namespace welfare_offset {
constexpr int kStartTime = 64;
constexpr int kEndTime = 68;
constexpr int kActive = 72;
constexpr int kDailyLimit = 76;
constexpr int kSilverThreshold = 80;
}  // namespace welfare_offset

class CZiPaiApp : public CGameApp {
    DECLARE_DYNAMIC(CZiPaiApp)

public:
    CZiPaiApp();
    ~CZiPaiApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CGameNotify* GetNotify() override { return &m_notify; }
    CSkinSettings* GetSkinSettings() override { return &m_skin; }
    CGameConnection* GetConnection() override { return &m_connection; }
    int GetEnterValue() override { return 0; }
    BYTE* GetGameBuffer() override { return m_store.GetBuffer(); }
    void PlaySystemSound(int soundId, int flags) override;
    void OnWelfareConfigResult(int success, const char* text, int value, const WelfareConfig* config) override;
    void OnWelfareClaimResult(int success, const char* text, int value, int place, int amount) override;
    virtual CZiPaiDataStore* GetDataStore() { return &m_store; }
    // The scene lives from construction to ExitInstance: its engine holds
    // window-layer objects that must go while the window layer is there,
    // not with the static application object after the program's end.
    virtual TableScene* GetScene() { return m_scene.get(); }

    int CreateDocTemplate();
    void LoadSettings();
    void SaveSettings();
    // Mutes or unmutes the scene's sounds and gives each seat its voice
    // folder (dialect and the seat's voice kind).
    void SetupVoiceFolders();
    int GetRejectWatch() const { return m_settings.rejectWatch; }
    int GetLanguage() const { return m_settings.language; }
    int GetGameIdValue() const { return RoomWord(kRoomWordGameNumber); }
    GameSettings& Settings() { return m_settings; }

    // The framework's timed box with "确定" and "取消".
    int ShowTimedBox(const char* text, int seconds, UINT style);
    // Hands the last hand result to the player list pane.
    void RefreshPlayerList();
    const BYTE* GetHandResult() const { return m_handResult; }
    void SetHandResult(const BYTE* record);
    // Asks for the table state up to three times and lays the hand out
    // again, or tells the player and closes the program.
    void OnNetworkFailure(int announce);
    // Timer 1000 of the table pane, by which the framework knows that a hand
    // runs: started (nonzero) or stopped.
    void SetHandTimer(int running);
    using CGameApp::OpenUrl;
    void OpenUrl(const char* url) { CGameApp::OpenUrl(url, 0); }

    int GetWelfareCount();
    void AddWelfareCount();
    const WelfareConfig& GetWelfareConfig() const { return m_welfare; }

    // Where the voice folder of a seat lies: "sound\" + voice kind digit +
    // dialect digit + "\" under the program's folder.
    std::string VoiceFolder(int seat);

private:
    static int TodayNumber();
    int WelfareWord(int offset) const;

    WelfareConfig m_welfare{};
    CZiPaiSkinSettings m_skin;
    std::unique_ptr<TableScene> m_scene;
    BYTE m_handResult[kHandResultSize] = {};
    GameSettings m_settings;
    CZiPaiConnection m_connection;
    CZiPaiNotify m_notify;
    CZiPaiDataStore m_store;
};

// The running application as the game's, or null.
CZiPaiApp* GetZiPaiApp();
