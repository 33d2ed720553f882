// The table scene: the game on screen, the program's one engine core. It
// loads the table's pictures and cursors, builds every card, seat, button,
// counter and box once, keeps the state words of the hand being shown,
// turns the server's notifications into animations and the player's clicks
// into game requests. The notification handler has checked every body
// against the fields the scene reads before it calls; bodies are the
// caller's and go when the call returns. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "client/chat_view.h"
#include "client/game_messages.h"
#include "client/game_requests.h"
#include "client/table_pictures.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "platform/base/win_types.h"
#include "rules/zipai_state_records.h"

class BUTTONFRAME;
class CGameTableView;
class CZiPaiApp;
class CZiPaiDataStore;
class CardEntity;
class Control;
class ChiChoicePanel;
class DigitCounter;
class ImageStateButton;
class SeatEntity;
class TextButton;

constexpr int kTableSeats = 3;
constexpr int kTableCards = 80;
constexpr int kActionButtons = 4;

// The hand's phase on this client.
enum TablePhase : int32_t {
    kPhaseIdle = 0,
    kPhaseDiscard = 1,      // the seat to act must discard
    kPhaseCardOpen = 2,     // a card lies open, claims or a draw pending
    kPhaseChiWaits = 3,
    kPhasePengWaits = 4,
    kPhaseFour512 = 5,      // a four-of-a-kind move offered or waiting
    kPhaseFour256 = 6,
    kPhaseFour1024 = 7,
    kPhaseHandEnded = 8,
    kPhaseFanXin = 9,       // the winner turns up the next wall card
};

// The engine events of the game: what buttons, cards, seats, the chi panel
// and timed steps send the scene.
enum TableEvent : uint32_t {
    kEvFirst = 210001,
    kEvStart = 210002,
    kEvAskSeeCards = 210003,
    kEvPass = 210004,
    kEvChi = 210005,
    kEvPeng = 210006,
    kEvHu = 210007,
    kEvSort = 210008,
    kEvNextMusic = 210009,
    kEvAutoPlay = 210010,
    kEvSpaceKey = 210011,
    kEvScreenshot = 210012,
    kEvRelief = 210013,
    kEvLastButton = 210014,
    kEvDealtToSeat = 210016,  // + seat 0..2
    kEvViewDiscards = 210020,
    kEvDragSettlement = 210021,
    kEvLastMove = 210022,
    kEvPlayMusic = 210024,
    kEvDrawCard = 210025,
    kEvStartPlay = 210026,
    kEvShowTurn = 210027,
    kEvDiscard = 210028,
    kEvAutoDiscard = 210029,
    kEvTurnTimeout = 210030,
    kEvDraw = 210031,
    kEvChiChosen = 210032,
    kEvSao = 210033,
    kEvGuoSao = 210034,
    kEvSaoChuan = 210035,
    kEvSaoChuanMeld = 210036,
    kEvFour256 = 210037,
    kEvFour1024 = 210038,
    kEvFour512 = 210040,
    kEvFanXinPhase = 210041,
    kEvFanXinClick = 210042,
    kEvSettlement = 210043,
    kEvNextHand = 210044,
    kEvOnlineFollowup = 210045,
    kEvOnlineList = 210046,
    kEvToFront = 210047,
    kEvLast = 210048,
};

class TableScene : public ZuzoZizoSystem, public ChatCommandScene {
public:
    TableScene();
    ~TableScene() override;

    // Hooks of the engine core.
    int OnInit() override;
    void OnSetup() override;
    void OnScreenReady() override;
    void OnLoadResources() override;
    void OnGlobalInit() override;
    void OnStart() override;
    void OnTimer(UINT_PTR timerId) override;
    int OnEvent(ControlMessage& message) override;
    void OnCleanup() override;
    void OnLayout() override;
    void OnResize(CDC* dc, int32_t width, int32_t height) override;
    void OnDrawOverlay() override {}
    void OnEffectCommand() override;
    int OnShowTip(const MessageData& data) override;
    int OnHideTip() override;

    // Building the table, once.
    virtual void CreateUi();
    virtual void CreateCards();
    virtual void CreateSeats();
    virtual void CreateDigits();
    virtual void CreateSettlementBox();
    virtual void PrepareGlobals() {}
    // Seats and screen sides (0 left, 2 right, 3 the own seat at the
    // bottom); -1 for none.
    virtual int SideToSeat(int side);
    virtual int SeatToSide(int seat);
    virtual int FourSeatBefore(int seat);
    virtual int FourSeatAfter(int seat);
    virtual int FourSeatOpposite(int seat);
    virtual int NextTurnSeat(int seat);
    virtual int PrevTurnSeat(int seat);
    virtual int OppositeSeat(int seat);

    // The application's parts; null outside the game's application.
    CZiPaiApp* GetApp() const;
    CGameTableView* GetTableView() const;
    CZiPaiDataStore* GetDataStore() const;

    // The own chair 0..2, or -1 before the launch data or for a chair off
    // this table.
    int OwnChair() const;
    int IsLookerOn() const;
    // Seat 0..2, or null: every index is checked here.
    SeatEntity* Seat(int seat) const;
    CardEntity* Card(int index) const;
    // The scene's card bound to that control id, or null.
    CardEntity* CardOfControlId(int32_t controlId) const;
    uint32_t Picture(ScenePicture picture) const { return m_pictures[picture]; }
    // A picture found by name in the skin; a missing one is logged and
    // gives an empty reference.
    ImageRef NamedPicture(const char* name, int32_t frame = 0);
    // The skin folder under the program's folder (tests use their own).
    void SetSkinFolder(const char* folder) { m_skinFolder = folder; }
    const std::string& GetSkinFolder() const { return m_skinFolder; }

    // What the application object asks.
    virtual void SetSoundMuted(int muted);
    virtual void SetSeatVoiceFolder(int seat, const std::string& folder, int voiceKind);
    virtual int IsAutoPlayShown();

    // Notifications, after the data store took what they carry.
    virtual void OnSeatReady(int chair);                      // 201160, chair 0..2
    virtual void OnHandStart();                               // 211040
    virtual void OnHandEnd(const HandEndRecord& record);      // 211080
    virtual void OnDiscard(const BYTE* body, int length);     // 221170
    virtual void OnHandResync(const BYTE* body, int length);  // 221200
    virtual void OnCardShown(const BYTE* body, int length);   // 229160
    virtual void OnPass(const BYTE* body, int length);        // 229165
    virtual void OnPeng(const BYTE* body, int length);        // 229185
    virtual void OnChi(const BYTE* body, int length);         // 229190
    virtual void OnSao(int id, const BYTE* body, int length); // 229195, 229199
    virtual void OnSystemNotice(const GameMessage& message);  // 229500
    // After the framework showed a chat line (201210) or a table chat line (211200).
    virtual void PlayPhraseVoice(const BYTE* body, int length);
    virtual void PlayPhraseVoice2(const BYTE* body, int length);

    // The hand's flow: reset, start, deal, turns.
    virtual void ResetTable();
    // The seat's name board shows this name (empty: nobody sits there).
    void ShowSeatName(int seat, const char* name);
    virtual void OnStartButton();
    virtual void DealBankerCard();
    virtual void StartPlay();
    virtual void ShowTurn();
    virtual void SetupHand();
    virtual void ToggleSort();
    // Moves and claims.
    virtual void Discard(CardEntity* card, int forced);
    virtual void RequestDraw();
    virtual void OnPassButton();
    virtual void OnChiButton();
    virtual void RequestChi(const int32_t combination[9]);
    virtual void OnPengButton();
    virtual void OnHuButton();
    virtual void RequestFour512();
    virtual void RequestFour256();
    virtual void RequestFour1024();
    virtual void AnimateSao(int seat, int card, CardEntity* flown);
    virtual void AnimateGuoSao(int seat, int card, CardEntity* flown);
    virtual void AnimateSaoChuan(int seat, int card, CardEntity* flown);
    virtual void AnimateSaoChuanMeld(int seat, int card, CardEntity* flown);
    // The hand's end.
    virtual void EnterFanXinPhase();
    virtual void TurnUpFanXin(CardEntity* card);
    virtual void ShowSettlement();
    virtual void PrepareNextHand();
    // The turn clock and automatic play.
    virtual void StopClock();
    virtual void OnTurnTimeout();
    virtual void ToggleAutoPlay();
    // Game messages and the looker-on's request.
    virtual void AskToSeeCards();
    // The chat commands' requests.
    void CheckOnline() override;
    void SetAiMode(int mode) override;
    void PlaySeatVoice(int chair, const char* file) override;
    // The chi panel, made and placed by its own code.
    virtual void CreateChiPanel();
    virtual void PlaceChiPanel(int32_t barLeft);

    // Engine events by range; the result tells the pump whether the data
    // may go (it always does: events carry ids and owned copies).
    virtual int OnButtonEvent(uint32_t code, const MessageData& data);
    virtual int OnMoveEvent(uint32_t code, const MessageData& data);
    virtual int OnFlowEvent(uint32_t code, const MessageData& data);

    // The table's layout at the view's size.
    void LayoutSeats();
    // The button that gets the space key: start, pass, or the settlement
    // box's OK; null for none.
    Control* SpaceKeyTarget();

    // Extras.
    void MakeMusicName();
    void NextMusic();
    void PlayMusic();
    void SetPlayCursor();
    // 1 when the file was written (and the chat says so), 0 otherwise.
    int SaveScreenshot();
    void CheckRelief();
    int BringToFront();
    bool IsAnimating();
    uint32_t StartStretchAnim(Entity* entity, uint32_t chain, const ImageRef& picture, int32_t step,
                              uint32_t code, MessageData data, int32_t target);
    uint32_t StartMoveAnim(Entity* entity, uint32_t chain, int32_t x, int32_t y, const float words[9]);
    void SetCommonSoundFolder(const char* name);

    // State words of the hand on this client.
    int32_t m_phase = kPhaseIdle;
    int32_t m_seatCount = kTableSeats;
    int32_t m_stallSeconds = 0;
    int32_t m_aiMode = 0;
    OnlineAnswerLimit m_onlineAnswers;
    std::array<int32_t, kTableSeats> m_readyFlags{};
    int32_t m_requestPending = 0;
    int32_t m_sortMode = 1;
    int32_t m_pendingSeat = -1;
    int32_t m_pendingCard = -1;
    std::array<int32_t, 4> m_pendingCards{-1, -1, -1, -1};
    int32_t m_musicTrack = 0;
    char m_musicFile[260] = {};

    // The table's engine objects, owned by the world.
    std::array<CardEntity*, kTableCards> m_cards{};
    std::array<SeatEntity*, kTableSeats> m_seats{};
    DigitCounter* m_clock = nullptr;
    DigitCounter* m_scoreWriter = nullptr;
    Entity* m_cardStack = nullptr;
    Entity* m_waitTip = nullptr;
    MemArray* m_skillBarPictures = nullptr;

    // The table's buttons, labels, counters, boxes and marks.
    Entity* m_tipText = nullptr;
    TextButton* m_startButton = nullptr;
    TextButton* m_askCardsButton = nullptr;
    Entity* m_baseScoreLabel = nullptr;
    Entity* m_baseSilverLabel = nullptr;
    Entity* m_autoPlayBanner = nullptr;
    uint32_t m_bannerFlash = 0;  // the banner's colour-flash Apply
    DigitCounter* m_baseScoreCounter = nullptr;
    DigitCounter* m_baseSilverCounter = nullptr;
    BUTTONFRAME* m_actionBar = nullptr;
    std::array<TextButton*, kActionButtons> m_actionButtons{};
    ChiChoicePanel* m_chiPanel = nullptr;
    Entity* m_halo = nullptr;
    ImageStateButton* m_screenshotButton = nullptr;
    ImageStateButton* m_autoPlayButton = nullptr;
    ImageStateButton* m_sortButton = nullptr;
    Entity* m_wallLabel = nullptr;
    Entity* m_wallLabel2 = nullptr;
    DigitCounter* m_wallCounter = nullptr;
    Entity* m_sealPicture = nullptr;
    ImageStateButton* m_reliefButton = nullptr;
    Entity* m_settlementBox = nullptr;
    TextButton* m_settlementOk = nullptr;
    Entity* m_drawnHandMark = nullptr;
    Entity* m_fanXinWaitMark = nullptr;

    // Shows or hides a control of the table (nothing for none).
    static void ShowControl(Control* control, int show);

protected:
    ImageStateButton* CreateLabelButton(const char* picture, uint32_t code, const char* tip, uint32_t drawFlags);
    TextButton* CreatePictureButton(ScenePicture picture, uint32_t code);
    // A text entity with the picture drawn into it, hidden.
    Entity* CreatePictureLabel(const ImageRef& picture, int32_t width, int32_t height);
    DigitCounter* NewCounter(const ImageRef& strip, int32_t digits, int32_t width, int32_t height, int32_t gap,
                             uint32_t flags);
    // The counter stands dx right of the label and follows it.
    void AttachBeside(Entity* label, DigitCounter* counter, int32_t dx);
    void CreateSeatCounter(SeatEntity& seat);
    Entity* CreateSeatMark(int seat, uint32_t picture, int frames);
    void OnSpaceKey(const MessageData& data);
    void ClaimRelief();
    void OnCardDealt(int seat, CardEntity* card);
    void DragSettlementBox(const MessageData& data);
    void SendOnlineMessage(int subCode);

private:
    std::array<uint32_t, kScenePictureCount> m_pictures{};
    std::string m_skinFolder = kSkinFolder;
};
