// One player's place at the table: an engine control whose entity is the
// player's name board and which is the parent of every card the seat holds
// (hand, melds, discard row, open card). It lays those cards out for its
// screen side, keeps the own hand in columns the player rearranges by
// dragging, shows the hu-xi its melds add, its marks (ready, banker,
// auto-play, offline) and its settlement score, and plays its voice files.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "client/card_entity.h"
#include "client/card_group.h"
#include "client/seat_layout.h"
#include "engine/runtime/image_ref.h"
#include "engine/runtime/mouse_state.h"
#include "platform/base/win_types.h"

class DigitCounter;
class Entity;
class ZuzoZizoSystem;

constexpr int kHandColumns = 21;
constexpr int kColumnRows = 4;
constexpr int kSeatCardList = 32;

// Meld types as seats register them.
enum : int32_t {
    kMeldRun = 1,
    kMeldPeng = 2,
    kMeldSao = 16,
    kMeldSaoChuan = 64,
    kMeldSaoChuanOnMeld = 128,
    kMeldFourOnPeng = 256,
    kMeldKaiDuo = 512,
    kMeldFourOnSao = 1024,
};

// Codes the seat takes besides those its cards send.
constexpr uint32_t kSeatViewHighlight = 35;
constexpr uint32_t kSeatViewRestore = 36;
constexpr uint32_t kSeatViewSpread = 37;
constexpr uint32_t kEventAutoDiscard = 210029;

struct HandColumn {
    int32_t count = 0;
    int32_t locked = 0;
    std::array<CardEntity*, kColumnRows> cards{};
};

// What the scene hands each seat: the sort mode it reads at every sort, and
// the digit strips of the settlement score.
struct SeatSetup {
    const int32_t* sortMode = nullptr;  // 1 by kind, 0 kinds apart
    ImageRef plainDigits;
    ImageRef winDigits;
    ImageRef lossDigits;
};

// The seat's marks, entities the scene makes; 0 for one not made.
struct SeatMarks {
    int32_t ready = 0;
    int32_t huLabel = 0;
    int32_t banker = 0;
    int32_t huEffect = 0;
    int32_t autoPlay = 0;
    int32_t offline = 0;
};

class SeatEntity : public CardGroup {
public:
    SeatEntity(ZuzoZizoSystem& core, const SeatSetup& setup);

    // The name board.
    void RegisterHandlers() override;
    int OnMessage(ControlMessage* message) override;

    void SetSide(int32_t seat, int32_t side, const char* name, int32_t width, int32_t height);
    void SetNameBoard();
    void SetNameColour(COLORREF colour) { m_nameColour = colour; }
    void SetMarks(const SeatMarks& marks) { m_marks = marks; }
    const SeatMarks& Marks() const { return m_marks; }

    // Voices: folder ends with a backslash.
    void SetVoiceFolder(const std::string& folder, int32_t voiceGroup);
    void PlayVoice(const char* file);
    void PlayCardVoice(int32_t card);

    // Cards coming and going.
    void TakeCard(CardEntity* card, int32_t state, int32_t meld, int32_t place);
    void TakeMeldCard(CardEntity* card, int mode, double speed, uint32_t sequence);
    void AddMeld(CardEntity* a, CardEntity* b, CardEntity* c, CardEntity* d);
    void RemoveCard(CardEntity* card);
    void Clear();
    void PutOpen(CardEntity* card);
    void DiscardFromHand(int32_t card);
    // The seat's open card, if any, goes to its discard row.
    void OpenToDiscardRow();
    void AssignHandCards(const int32_t* cards, int n);

    // Hand order and layout.
    void SortHand();
    void RebuildColumns();
    void LayoutHand();
    void LayoutHandColumns();
    void AutoDiscard();

    // Counting and finding.
    int CountKind(int32_t card);
    int ListHandCards(int32_t list[kSeatCardList]);
    int CountHand();
    int CountMeldQuads();
    CardEntity* FindCard(int32_t card, int32_t state);
    CardEntity* FindLastHandCard();
    CardEntity* CardAt(int i);  // child i of the list

    // Hu-xi of melds and the settlement score.
    void ShowMeld(int32_t type, const int32_t cards[4]);
    void ShowHuPoints(int32_t points);
    int32_t GetHuPoints() const { return m_huTotal; }
    void ResetHuPoints();
    void ShowHuCounter();
    void HideHuCounter();
    void ShowScoreChange(int32_t change);

    // Marks.
    void ShowAutoPlayMarker(int on);
    void ShowOfflineMarker(int on);
    void ShowReadyMarker();
    void HideReadyMarker();
    void ShowBankerMarker();
    void SelectColumn(int32_t meld);
    void UnselectColumn(int32_t meld);

    // Reference points of the seat.
    SeatFrame Frame() const;
    POINT GetAnchor() const { return Frame().anchor; }
    POINT SlotOf(const CardEntity& card) const;

    Entity* Board() const;
    // The hu-xi and score counter beside the board; null before the seat is registered.
    DigitCounter* Counter() const;
    int32_t GetSide() const { return m_side; }
    int32_t GetSeat() const { return m_seat; }
    double GetAngle() const { return m_angle; }
    const char* GetName() const { return m_name; }
    const char* GetVoiceFolder() const { return m_voiceFolder; }
    int32_t GetVoiceGroup() const { return m_voiceGroup; }
    int32_t GetMeldCount() const { return m_meldCount; }
    int32_t GetDiscardCount() const { return m_discardCount; }
    int32_t GetHandCount() const { return m_handCount; }
    int32_t GetColumnCount() const { return m_columnCount; }
    const HandColumn& Column(int i) const { return m_columns[std::size_t(i)]; }
    RECT GetHandArea() const { return m_handArea; }
    ZuzoZizoSystem& Core() const { return m_core; }

    // Three or four cards of one kind: a kan, which stays together.
    static bool IsLockedGroup(CardEntity* const* cards, int n);

private:
    template <class Op>
    void ForEachCard(Op op);
    void OnDragMoved(const MessageData& data);
    void OnDrop();
    void ViewDiscards(uint32_t code, const MessageData& data);
    bool AnyCardMoving();
    void SetHandArea();
    void PlaceColumn(int column, CardEntity* card, int row);
    void LayoutCard(CardEntity& card, bool timed);
    Entity* MarkEntity(int32_t id) const;
    // Where the hu-xi counter stands: beside the name board.
    POINT HuCounterPoint() const;
    void ShowLoopingMark(int32_t id, POINT at, int on);
    void LogOverflow(const char* what);

    ZuzoZizoSystem& m_core;
    SeatSetup m_setup;
    char m_name[32] = {};
    char m_voiceFolder[260] = {};
    int32_t m_voiceGroup = 0;
    POINT m_nameOrigin{0, 0};
    COLORREF m_nameColour = 255;
    COLORREF m_backgroundColour = 0xff00ff;
    COLORREF m_borderColour = 0xff00ff;
    ImageRef m_background;
    double m_angle = 0.0;
    int32_t m_side = -1;
    int32_t m_seat = -1;
    SeatMarks m_marks;
    int32_t m_counter = 0;  // control id of the hu-xi counter
    int32_t m_huTotal = 0;
    int32_t m_meldCount = 0;
    int32_t m_discardCount = 0;
    int32_t m_handCount = 0;
    int32_t m_columnCount = 0;
    std::array<HandColumn, kHandColumns> m_columns{};
    RECT m_handArea{0, 0, 0, 0};
    MouseState m_drag{};
    int32_t m_dragCard = 0;  // control id of the card being dragged, 0 for none
    // Set while the seat lays its cards out: the moves' own relayout
    // requests wait for the next one.
    bool m_layingOut = false;
};

template <class Op>
void SeatEntity::ForEachCard(Op op)
{
    // A copy: an operation may take a card out of the list.
    const std::vector<int32_t> ids = Children();
    for (const int32_t id : ids)
        if (CardEntity* card = CardOfControl(*m_world, id))
            op(*card);
}
