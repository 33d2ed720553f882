// Point sets, item lists and particle entities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/effect_entities.h"
#include "tests/engine/runtime/core_fixture.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using core_test::AddPicture;
using core_test::Opaque;

// Make returns an entity centred at (60, 40) that is not yet on a screen layer; a test that needs
// it there places it itself.
class Effects : public WorldTest {
protected:
    Entity* Make(uint32_t kind) { return world.CreateEntity(kind, "", 60, 40, 100, 80, 0.0, 1, 1, 1.0); }
};

TEST_F(Effects, ParticlePicturesAreCutToTheImage)
{
    // Red and green hold the pixel's own x and y, so a copied pixel tells which place in the
    // source it came from.
    const uint32_t id = AddPicture("particle_source", 40, 40, 1, [](int, int x, int y) { return Opaque(x, y, 7); });
    // The size is cut to what is left of the 40 by 40 picture: from 10 on, 50 becomes 30, and from
    // 39 on, 9 becomes 1. From 45 on, 40 - 45 would be negative and is held at 0.
    const struct {
        int32_t x, y, width, height, wantWidth, wantHeight;
    } cases[] = {
        {10, 10, 50, 50, 30, 30},
        {0, 0, 8, 4, 8, 4},
        {45, 10, 5, 5, 0, 5},  // starts past the image: nothing across, never less
        {39, 39, 9, 9, 1, 1},
    };
    for (const auto& c : cases) {
        Entity* e = Make(kEntityParticles);
        EXPECT_EQ(&ParticleEntity::SetPicture(world, *e, id, c.x, c.y, c.width, c.height), e);
        const ParticlePayload* payload = ParticleEntity::Payload(*e);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->width, c.wantWidth) << c.x;
        EXPECT_EQ(payload->height, c.wantHeight) << c.x;
        EXPECT_EQ(payload->limit, 10000);
        EXPECT_EQ(e->GetPicture()->resource, id);
        EXPECT_EQ(e->GetPicture()->mode, 2u);
        // A cut to nothing leaves no first pixel to compare.
        if (c.wantWidth > 0 && c.wantHeight > 0) {
            EXPECT_EQ(payload->pixels[0], Opaque(uint8_t(c.x), uint8_t(c.y), 7));
        }
    }
    Entity* e = Make(kEntityParticles);
    ParticleEntity::SetPicture(world, *e, id, 10, 10, 50, 50);
    // The last pixel is found with a row length of 30, so the rows are packed to the cut width and
    // not to the 50 asked for. Its source is (10 + 29, 10 + 29).
    EXPECT_EQ(ParticleEntity::Payload(*e)->pixels[29 * 30 + 29], Opaque(39, 39, 7));
    // No picture, a negative origin or another kind: unchanged.
    ParticleEntity::SetPicture(world, *e, 0x7777, 0, 0, 5, 5);
    ParticleEntity::SetPicture(world, *e, id, -1, 0, 5, 5);
    EXPECT_EQ(ParticleEntity::Payload(*e)->width, 30);
    // The payload belongs to one kind of entity, so an image entity must not even be given a
    // picture by the refused call.
    Entity* image = Make(kEntityImage);
    ParticleEntity::SetPicture(world, *image, id, 0, 0, 5, 5);
    EXPECT_EQ(image->GetPicture(), nullptr);
}

TEST_F(Effects, AParticleFadesWithItsLifeAndDiesAtTheHundredthStep)
{
    ParticlePayload payload;
    // The caller owns the record made here and deletes it at the end of the test.
    ParticleRecord* particle = ParticleEntity::MakeParticle(payload);
    EXPECT_DOUBLE_EQ(particle->opacity, 1.0);
    EXPECT_EQ(particle->life, 100);
    // The drift and the random word differ from run to run, so only their ranges are checked, -5
    // to 4 and 0 to 19. The drift is kept to work out the final position.
    EXPECT_GE(particle->dx, -5);
    EXPECT_LE(particle->dx, 4);
    EXPECT_GE(particle->random, 0);
    EXPECT_LT(particle->random, 20);
    const int32_t dx = particle->dx;
    for (int step = 1; step < 100; ++step)
        ASSERT_TRUE(ParticleEntity::StepParticle(*particle)) << step;
    // The dying step still moves the particle, so x ends at 100 * dx, but the opacity ends at 0.01
    // and not at zero.
    EXPECT_FALSE(ParticleEntity::StepParticle(*particle));
    EXPECT_DOUBLE_EQ(particle->opacity, 0.01);
    EXPECT_EQ(particle->x, 100 * dx);
    delete particle;
}

TEST_F(Effects, EmittedParticlesLiveTheirLifeAndGoWithTheEntity)
{
    const uint32_t id = AddPicture("particle_spark", 4, 4, 1, [](int, int, int) { return Opaque(250, 250, 0); });
    Entity* e = Make(kEntityParticles);
    ParticleEntity::SetPicture(world, *e, id, 0, 0, 4, 4);
    e->Place(world.GetScreen(), 1);
    EXPECT_EQ(ParticleEntity::Emit(*e, 12), 12);
    // Particles start from the entity's position, here x 60.
    EXPECT_EQ(ParticleEntity::Payload(*e)->particles->originX, 60);
    int alive = 12;
    // The twelve were emitted together and have the same life of 100, so after 99 steps none is
    // missing and the next step removes them at once, leaving an empty list.
    for (int step = 0; step < 99; ++step)
        alive = ParticleEntity::Step(*e);
    EXPECT_EQ(alive, 12);
    EXPECT_EQ(ParticleEntity::Step(*e), 0);
    EXPECT_EQ(ParticleEntity::Payload(*e)->particles, nullptr);
    ParticleEntity::Emit(*e, 3);  // freed with the entity
    world.DeleteEntity(e->GetId());
}

// The release callback gets nothing but the item's data, so the log is reached through this
// pointer. It has to be set before a list can be released and may be cleared only when both
// entities are gone.
std::vector<std::string>* released = nullptr;
void Release(void* data) { released->push_back(static_cast<const char*>(data)); }

TEST_F(Effects, AnItemListReleasesEachItemOnceInOrder)
{
    std::vector<std::string> log;
    released = &log;
    static char a[] = "a", b[] = "b", c[] = "c";
    // The array comes from new[] because the entity frees it when the last argument of SetItems is
    // 1. The third item has no callback and must be passed over, so it leaves no trace in the log.
    auto* items = new ListItem[3]{{0, a, 0, &Release}, {0, b, 0, &Release}, {0, c, 0, nullptr}};
    Entity* e = Make(kEntityItemList);
    ItemListEntity::SetItems(*e, items, 3, 1);  // takes and frees the array
    EXPECT_EQ(ItemListEntity::GetItemCount(*e), 3);
    EXPECT_EQ(e->GetPicture()->kind, kPictureItemList);
    // This array lives on the stack, so it is handed over with 0 and must not be freed by the
    // entity. Its items are released all the same.
    ListItem again[] = {{0, c, 0, &Release}};
    Entity* f = Make(kEntityItemList);
    ItemListEntity::SetItems(*f, again, 1, 0);
    ItemListEntity::SetItems(*f, again, 1, 0);  // the old list is released first
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
    log.clear();
    world.DeleteEntity(e->GetId());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    world.DeleteEntity(f->GetId());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    released = nullptr;
}

TEST_F(Effects, PointsArePlottedWhereTheyLie)
{
    // Centred at (100, 75) with a size of 200 by 150, the entity has its top left corner at (0,
    // 0), so a point's coordinates are also those on the canvas.
    Entity* e = world.CreateEntity(kEntityPointSet, "", 100, 75, 200, 150, 0.0, 1, 1, 1.0);
    PointSetEntity::CreatePoints(*e);
    ASSERT_NE(PointSetEntity::Payload(*e), nullptr);
    EXPECT_EQ(e->GetPicture()->mode, 2u);
    // The points fill x 10 to 49 in one row, which makes 50 the first column that must stay black.
    for (int i = 0; i < 40; ++i)  // more than one block of the pool
        ASSERT_EQ(PointSetEntity::AddPoint(*e, 10 + i, 20, 0xFFFF0000u), 1);
    EXPECT_EQ(PointSetEntity::Payload(*e)->pool.blockCount, 2u);
    ASSERT_NE(e->Place(world.GetScreen(), 1), 0);
    e->Redraw();
    world.Render(&canvas.dc);
    // The point's colour has red in bits 16 to 23, RGB has it in the lowest byte. Comparing the
    // two shows that the channels are put in the right order on the way to the canvas.
    EXPECT_EQ(canvas.At(10, 20), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(49, 20), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(50, 20), RGB(0, 0, 0));
    EXPECT_EQ(PointSetEntity::AddPoint(*Make(kEntityImage), 1, 1, 0), 0);
}

}  // namespace
