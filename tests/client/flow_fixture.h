// A hand played on the table scene from a script: the server's
// notifications go through the game's notification handler, and every
// request the scene makes is written down and answered with the reply the
// script holds for its id.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/game_requests.h"
#include "client/hand_flow.h"
#include "client/zipai_connection.h"
#include "client/zipai_data_store.h"
#include "rules/zipai_state_records.h"
#include "tests/client/scene_fixture.h"

namespace flowtest {

using Bytes = std::vector<BYTE>;

struct SentRequest {
    int id;
    Bytes bytes;
    std::int32_t Word(int offset) const
    {
        std::int32_t value = -7777;
        if (offset >= 0 && offset + 4 <= int(bytes.size()))
            std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
};

class ScriptedGame : public CZiPaiConnection {
public:
    int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode, BYTE** replyData,
                int) override
    {
        const auto* p = static_cast<const BYTE*>(data);
        sent.push_back({requestId, Bytes(p, p + *length)});
        text.clear();
        const auto it = replies.find(requestId);
        *replyCode = it == replies.end() ? kReplyOk : it->second;
        *replyData = nullptr;
        *length = 0;
        return *replyCode == kReplyRequestFailed ? 0 : 1;
    }
    int SendStart(std::string& text) override
    {
        ++starts;
        text = startText;
        return startResult;
    }
    int QueryTableState() override
    {
        ++stateQueries;
        if (onStateQuery)
            onStateQuery();
        return 1;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const SentRequest& r : sent)
            ids.push_back(r.id);
        return ids;
    }

    std::vector<SentRequest> sent;
    std::map<int, int> replies;
    int starts = 0;
    int startResult = 1;
    std::string startText;
    int stateQueries = 0;
    std::function<void()> onStateQuery;
};

template <class Record>
Bytes RecordBytes(const Record& record)
{
    const auto* p = reinterpret_cast<const BYTE*>(&record);
    return Bytes(p, p + sizeof record);
}

inline void PutWord(Bytes& body, int offset, std::int32_t value)
{
    if (int(body.size()) < offset + 4)
        body.resize(std::size_t(offset + 4), 0);
    std::memcpy(body.data() + offset, &value, 4);
}

// A body of size bytes with the named words.
inline Bytes Body(int size, std::initializer_list<std::pair<int, std::int32_t>> words)
{
    Bytes body(std::size_t(size), 0);
    for (const auto& [offset, value] : words)
        PutWord(body, offset, value);
    return body;
}

class FlowTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        app->connection = &game;
        // The skin the build generated: it has every picture and cursor.
        const std::filesystem::path client = CLIENT_BUILD_DIR;
        app->OverrideModuleDir(client.string() + "/");
        UseSkinAt(client / "skins" / "Common");
    }
    void TearDown() override
    {
        app->connection = nullptr;
        SceneTest::TearDown();
    }

    void Notify(int id, const Bytes& body) { app->GetNotify()->OnNotify(id, body.data(), int(body.size())); }
    CZiPaiDataStore& Store() { return *app->GetDataStore(); }
    TableStateRecord& State() { return *reinterpret_cast<TableStateRecord*>(Store().GetBuffer()); }
    void SeatAsLookerOn(bool lookerOn)
    {
        LaunchFields fields = fwtest::PlayerFields(0, kUserId, kOwnChair);
        fields.lookerOn = lookerOn ? 1 : 0;
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
    }

    // Cards of a seat in a state, by index order.
    std::vector<CardEntity*> CardsOf(int seat, int32_t state)
    {
        std::vector<CardEntity*> cards;
        for (CardEntity* card : Scene().m_cards)
            if (card && card->GetOwner() == seat && card->GetState() == state)
                cards.push_back(card);
        return cards;
    }
    bool ButtonOn(int i) { return Scene().m_actionButtons[std::size_t(i)]->GetRecord()->enabled != 0; }
    // The own hand given to the own seat as face-up cards, from the wall.
    void GiveHand(int seat, std::initializer_list<int32_t> ids)
    {
        for (const int32_t id : ids) {
            CardEntity* card = TakeWallCard(Scene());
            ASSERT_NE(card, nullptr);
            card->SetCardId(id);
            card->SetFaceUp(seat == kOwnChair);
            Scene().Seat(seat)->TakeCard(card, kCardStateHand, 0, 0);
        }
        if (seat == kOwnChair)
            Scene().Seat(seat)->SortHand();
        Scene().Seat(seat)->LayoutHandColumns();
    }
    // A card of another seat lies open, as after its discard.
    CardEntity* OpenCard(int seat, int32_t id)
    {
        CardEntity* card = TakeWallCard(Scene());
        card->SetCardId(id);
        card->SetFaceUp(1);
        card->SetState(kCardStateOpen);
        Scene().Seat(seat)->TakeMeldCard(card, kMoveAtOnce, 0.0, 0);
        return card;
    }

    ScriptedGame game;
};

}  // namespace flowtest
