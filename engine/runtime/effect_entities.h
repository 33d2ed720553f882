// The entity kinds the game itself does not use but the engine offers: point
// sets (kind 256), coloured points that the screen plots; item lists (kind
// 512), which draw nothing and release their items with the entity; and
// particle entities (0x10000), a small picture cut out of an image and drawn
// once per particle. Every operation checks the entity's kind first.
#pragma once
#include <cstdint>

#include "engine/foundation/drawable_picture.h"

class Entity;
class EntityManager;

namespace PointSetEntity {
PointSetPayload* Payload(Entity& entity);
// The kind's picture operation: an empty pool of point records, 32 a block.
void CreatePoints(Entity& entity);
// One more point (scene coordinates, colour bytes B, G, R, A); 0 without a
// point set.
int AddPoint(Entity& entity, int32_t x, int32_t y, uint32_t colour);
void FreePayload(void* payload, uint32_t size);
}  // namespace PointSetEntity

// One item of an item list: its release routine gets the data when the
// entity's picture is freed.
struct ListItem {
    int32_t word0 = 0;
    void* data = nullptr;
    int32_t word1 = 0;
    void (*release)(void* data) = nullptr;
};

namespace ItemListEntity {
// The kind's picture operation: the items are copied; with take 1 the
// caller's array, made with new[], is freed afterwards.
void SetItems(Entity& entity, ListItem* items, int32_t count, int32_t take);
int32_t GetItemCount(Entity& entity);
// Releases every item in order, then the list.
void FreePayload(void* payload, uint32_t size);
}  // namespace ItemListEntity

namespace ParticleEntity {
ParticlePayload* Payload(Entity& entity);
// The kind's picture operation: copies the rectangle out of the picture,
// cut to the picture (never to less than nothing). Nothing changes for an
// id without a picture, a picture that is not of 4-byte pixels or a
// negative origin. Returns the entity.
Entity& SetPicture(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
                   int32_t width, int32_t height);
// A particle with opacity 1.0, life 100 and a random drift of -5 to 4 pixels.
ParticleRecord* MakeParticle(ParticlePayload& payload);
// Moves it by its drift and fades it with its life; nonzero while alive.
int StepParticle(ParticleRecord& particle);
// count new particles from the entity's centre (in its layer's coordinates).
int Emit(Entity& entity, int32_t count);
// One step of every particle; the dead ones go. Returns how many are left.
int Step(Entity& entity);
void FreePayload(void* payload, uint32_t size);
}  // namespace ParticleEntity
