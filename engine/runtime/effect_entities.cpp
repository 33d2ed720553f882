/*
 * Builds, changes and frees the payloads behind three kinds of entity: point sets, item lists and
 * particle pictures. Each creator attaches a new payload to the entity's renewed picture
 * descriptor, and the other functions fetch it back through a check of the entity's kind. Points
 * and particles form linked lists with the newest first. Each FreePayload has to match the way its
 * payload was allocated, and a size of 0 means the payload block itself is not freed.
 */
#include "engine/runtime/effect_entities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/foundation/image_data.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_kinds.h"
#include "engine/runtime/entity_manager.h"

namespace {

// The payload of an entity of this kind, null for another kind or none.
template <class T>
T* PayloadOf(Entity& entity, uint32_t kind)
{
    PictureDescriptor* picture = entity.GetPicture();
    // The payload is an untyped pointer, so the kind is what tells which type it may be cast to.
    // Callers must pass the kind that belongs to T.
    if (entity.GetKind() != kind || !picture || !picture->payload)
        return nullptr;
    return static_cast<T*>(picture->payload);
}

// A descriptor of these kinds is always drawn by its payload, never by size.
void Describe(PictureDescriptor& picture, uint32_t kind, uint32_t resource, void* payload, uint32_t size)
{
    picture.kind = kind;
    picture.resource = resource;
    picture.payload = payload;
    picture.payloadSize = size;
    picture.mode = 2;
}

constexpr int32_t kPointsPerBlock = 32;

struct ItemList {
    std::vector<ListItem> items;
};

}  // namespace

namespace PointSetEntity {

PointSetPayload* Payload(Entity& entity) { return PayloadOf<PointSetPayload>(entity, kEntityPointSet); }

void CreatePoints(Entity& entity)
{
    if (entity.GetKind() != kEntityPointSet)
        return;
    auto* payload = new PointSetPayload;
    // Points are carved from blocks of 32 cells, so adding one seldom needs an allocation.
    payload->pool.Init(int(sizeof(PointRecord)), kPointsPerBlock);
    Describe(entity.RenewPicture(), kPicturePointSet, 0, payload, sizeof(PointSetPayload));
    entity.SetPictureCreated(1);
}

int AddPoint(Entity& entity, int32_t x, int32_t y, uint32_t colour)
{
    PointSetPayload* payload = Payload(entity);
    if (!payload || !payload->pool.first)
        return 0;
    // Points fill the last block of the pool (spare word 0 counts them)
    // before a new block is made.
    PoolBlock* block = payload->pool.first;
    while (block->next)
        block = block->next;
    // The 33rd point finds the count at 32, so a new block is made and the count starts again at
    // 0.
    if (payload->spare[0] >= kPointsPerBlock) {
        block = payload->pool.NewBlock(-1);
        if (!block)
            return 0;
        payload->spare[0] = 0;
    }
    void* cell = BlockPool::Data(block) + std::size_t(payload->spare[0]) * sizeof(PointRecord);
    ++payload->spare[0];
    // The point is built in place inside the block, so it must not be deleted on its own.
    auto* point = new (cell) PointRecord;
    point->x = x;
    point->y = y;
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF2010 gives a
    // 0x80, r 0xFF, g 0x20 and b 0x10.
    point->b = uint8_t(colour), point->g = uint8_t(colour >> 8);
    point->r = uint8_t(colour >> 16), point->a = uint8_t(colour >> 24);
    point->next = payload->points;
    payload->points = point;
    entity.Redraw();
    return 1;
}

void FreePayload(void* payload, uint32_t size)
{
    if (payload && size)
        delete static_cast<PointSetPayload*>(payload);  // the pool frees its blocks
}

}  // namespace PointSetEntity

namespace ItemListEntity {

void SetItems(Entity& entity, ListItem* items, int32_t count, int32_t take)
{
    if (entity.GetKind() != kEntityItemList)
        return;
    auto* list = new ItemList;
    // The entries are copied, so the caller's array is not needed afterwards. A null array or a
    // count below 1 gives an empty list.
    if (items && count > 0)
        list->items.assign(items, items + count);
    Describe(entity.RenewPicture(), kPictureItemList, 0, list, sizeof(ItemList));
    entity.SetPictureCreated(1);
    // With take 1 the function frees the array itself, so it must come from new[].
    if (take == 1)
        delete[] items;
}

int32_t GetItemCount(Entity& entity)
{
    const ItemList* list = PayloadOf<ItemList>(entity, kEntityItemList);
    return list ? int32_t(list->items.size()) : 0;
}

void FreePayload(void* payload, uint32_t size)
{
    auto* list = static_cast<ItemList*>(payload);
    if (!list)
        return;
    // The items' data is released even when size is 0. The list is then cleared, so such a list
    // holds no entries whose data has already gone.
    for (const ListItem& item : list->items)
        if (item.release)
            item.release(item.data);
    list->items.clear();
    if (size)
        delete list;
}

}  // namespace ItemListEntity

namespace ParticleEntity {

ParticlePayload* Payload(Entity& entity) { return PayloadOf<ParticlePayload>(entity, kEntityParticles); }

Entity& SetPicture(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
                   int32_t width, int32_t height)
{
    const ImageData* image = world.FindPicture(imageId);
    // All refusals come before RenewPicture, so an entity that fails a check keeps the picture it
    // had. The copy below works on pixels of four bytes.
    if (entity.GetKind() != kEntityParticles || !image || PixelSize(*image) != 4 || sourceX < 0 || sourceY < 0)
        return entity;
    // The area is cut to the image: from x 80 in an image 100 wide, a width of 50 becomes 20. A
    // start beyond the edge gives 0, not a negative size.
    const int32_t w = std::max(0, std::min(width, int32_t(image->width) - sourceX));
    const int32_t h = std::max(0, std::min(height, int32_t(image->height) - sourceY));
    auto* pixels = new (std::nothrow) uint32_t[std::size_t(w) * std::size_t(h) + 1];
    if (!pixels)
        return entity;
    for (int32_t row = 0; row < h; ++row) {
        // Byte offset of the row's first pixel: with width 100, source 80, 2 and row 1 it is (3 *
        // 100 + 80) * 4 = 1520. The test below keeps the copy inside the image's buffer.
        const std::size_t from = (std::size_t(sourceY + row) * image->width + std::size_t(sourceX)) * 4;
        if (from + std::size_t(w) * 4 > image->bufferSize)
            break;
        std::memcpy(pixels + std::size_t(row) * std::size_t(w), image->pixels + from, std::size_t(w) * 4);
    }
    PictureDescriptor& picture = entity.RenewPicture();
    auto* payload = NewPlainPayload<ParticlePayload>();
    payload->width = w;
    payload->height = h;
    payload->pixels = pixels;
    // Emit and Step call these two through the payload. Any other maker must also allocate with
    // new, because Step and FreePayload delete the particles.
    payload->maker = &MakeParticle;
    payload->step = &StepParticle;
    payload->created = GetLastEngineTime();
    payload->imageFlags = image->flags;
    Describe(picture, kPictureParticles, imageId, payload, sizeof(ParticlePayload));
    picture.width = w;
    picture.height = h;
    entity.SetPictureCreated(1);
    return entity;
}

ParticleRecord* MakeParticle(ParticlePayload& /*payload*/)
{
    auto* particle = new ParticleRecord;
    particle->opacity = 1.0;
    particle->life = 100;
    // Each speed lies between -5 and 4, so a burst spreads to all sides.
    particle->dx = std::rand() % 10 - 5;
    particle->dy = std::rand() % 10 - 5;
    particle->random = std::rand() % 20;
    return particle;
}

int StepParticle(ParticleRecord& particle)
{
    particle.x += particle.dx;
    particle.y += particle.dy;
    // Opacity is taken before life drops: the first step gives 1.0, the hundredth gives 0.01 and
    // returns 0, which removes the particle.
    particle.opacity = particle.life / 100.0;
    --particle.life;
    return particle.life > 0;
}

int Emit(Entity& entity, int32_t count)
{
    ParticlePayload* payload = Payload(entity);
    if (!payload || !payload->maker)
        return 0;
    payload->layer = entity.IsPlaced() ? entity.GetScreenLayer() : 0;
    int made = 0;
    for (; made < count; ++made) {
        ParticleRecord* particle = payload->maker(*payload);
        if (!particle)
            break;
        // The origin is fixed when the particle is made, so later moves of the entity do not
        // change it.
        particle->originX = entity.GetX();
        particle->originY = entity.GetY();
        particle->next = payload->particles;
        payload->particles = particle;
    }
    entity.MarkDirty();
    entity.Redraw();
    return made;
}

int Step(Entity& entity)
{
    ParticlePayload* payload = Payload(entity);
    if (!payload || !payload->step)
        return 0;
    int alive = 0;
    // link points at the pointer that leads to the current particle, so the head and later
    // particles are unlinked alike. After a removal it stays put, since it already leads to the
    // next one.
    for (ParticleRecord** link = &payload->particles; *link;) {
        ParticleRecord* particle = *link;
        if (payload->step(*particle)) {
            ++alive;
            link = &particle->next;
        } else {
            *link = particle->next;
            delete particle;
        }
    }
    entity.MarkDirty();
    entity.Redraw();
    return alive;
}

void FreePayload(void* payload, uint32_t size)
{
    auto* particles = static_cast<ParticlePayload*>(payload);
    if (!particles || !size)
        return;
    delete[] particles->pixels;
    for (ParticleRecord* p = particles->particles; p;) {
        // The next pointer is read before the particle holding it is deleted.
        ParticleRecord* next = p->next;
        delete p;
        p = next;
    }
    // The payload came from NewPlainPayload and goes back through its counterpart, last, because
    // the pixels and the list are reached through it.
    FreePlainPayload(payload, size);
}

}  // namespace ParticleEntity
