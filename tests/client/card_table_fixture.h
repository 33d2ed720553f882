// Cards and seats in an engine core attached as the host view attaches it:
// a face strip whose cells are told apart by colour, a back, and three
// seats on the sides of a table of three, own chair at the bottom.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/seat_entity.h"
#include "engine/runtime/image_frames.h"
#include "rules/client_rules.h"
#include "tests/engine/runtime/core_fixture.h"

namespace cardtest {

// The colour of a kind's face cell: kinds apart by red, shapes by blue.
inline uint32_t KindColour(int kind) { return core_test::Opaque(uint8_t(kind * 12), 80, kind > 10 ? 200 : 40); }

class CardTableTest : public core_test::CoreTest {
protected:
    static constexpr int32_t kViewW = 1024, kViewH = 768;

    void SetUp() override
    {
        CoreTest::SetUp();
        ClientRules();
        Attach(kViewW, kViewH);
        faces = core_test::AddPicture("card_faces", kKindCount * kCardWidth, kCardHeight, 1,
                                      [](int, int x, int) { return KindColour(x / kCardWidth + 1); });
        back = core_test::AddPlainPicture("card_back", kCardWidth, kCardHeight, core_test::Opaque(150, 20, 20));
    }

    CardEntity* NewCard(int32_t index = 0)
    {
        auto* card = World().RegisterObject(std::make_unique<CardEntity>(core, index));
        card->SetPictures(faces, back);
        card->UpdateFace();
        card->Show();
        cards.push_back(card);
        return card;
    }

    SeatEntity* NewSeat(int32_t seat, int32_t side, int32_t x, int32_t y)
    {
        SeatSetup setup;
        setup.sortMode = &sortMode;
        auto* s = World().RegisterObject(std::make_unique<SeatEntity>(core, setup));
        s->SetSide(seat, side, "玩家", 200, 50);
        core.MoveEntityTo(s->Board(), x, y);
        return s;
    }

    // The own seat at the bottom centre, as the table lays it out.
    SeatEntity* OwnSeat() { return NewSeat(0, kSideBottom, kViewW / 2, kViewH - 25); }

    // A card of the seat's hand with that id, face up.
    CardEntity* Deal(SeatEntity& seat, int32_t id)
    {
        CardEntity* card = NewCard(int32_t(cards.size()));
        card->SetCardId(id);
        card->SetFaceUp(1);
        seat.TakeCard(card, kCardStateHand, 0, 0);
        return card;
    }

    // Lets every move finish, a frame at a time.
    void Settle(int frames = 200)
    {
        for (int i = 0; i < frames && (World().HasWork() || World().GetMessageCount()); ++i)
            RunFrames(30);
    }

    // The cell an image entity shows.
    static ImagePayload Shown(Entity& sprite)
    {
        const ImagePayload* payload = ImageEntity::Payload(sprite);
        return payload ? *payload : ImagePayload{};
    }

    // Untargeted messages waiting in the queue: {code, word}.
    std::vector<std::pair<uint32_t, int32_t>> TakeQueued()
    {
        std::vector<std::pair<uint32_t, int32_t>> out;
        while (World().GetMessageCount()) {
            ControlMessage m = World().PopMessage();
            if (!m.target)
                out.emplace_back(m.code, m.data.AsWord());
        }
        return out;
    }

    uint32_t faces = 0, back = 0;
    int32_t sortMode = 1;
    std::vector<CardEntity*> cards;
};

}  // namespace cardtest
