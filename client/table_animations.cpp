/*
 * Advances three kinds of timed action by one step per call, keeping their progress in the action
 * block so that the routines hold no state of their own. The flip narrows an entity to one pixel,
 * swaps its picture and widens it again. The slide spends a growing budget of pixels on the way to
 * its target, and the flash recolours letters at random without ever reporting that it is done.
 * Whoever starts a flip or slide must fill the block's words first, because the steps read them by
 * fixed index.
 */
#include "client/table_animations.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/entity.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/text_entity.h"

namespace {

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, so slides in opposite directions take
// steps of equal size.
int32_t RoundHalfAway(double v) { return int32_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// n pixels from v toward t.
int32_t Toward(int32_t v, int32_t t, int32_t n) { return v < t ? v + n : v - n; }

}  // namespace

// Copies the bits rather than converting the value; a cast to or from the integer word would lose
// the fraction.
float WordFloat(const ApplyBlock& block, int i)
{
    float f;
    std::memcpy(&f, &block.a[i], sizeof f);
    return f;
}

void SetWordFloat(ApplyBlock& block, int i, float value) { std::memcpy(&block.a[i], &value, sizeof value); }

void SetStretchWords(ApplyBlock& block, int32_t width, int32_t step, const ImageRef& picture)
{
    block.a[0] = width;
    block.a[1] = step;
    block.a[2] = int32_t(picture.imageId);
    block.a[3] = picture.sourceX;
    block.a[4] = picture.sourceY;
    block.a[5] = picture.width;
    block.a[6] = picture.height;
    block.a[7] = int32_t(picture.word);
}

// With a full width of 50 and a step of 20 the entity narrows through 30 and 10 to 1, never to 0.
// The next call only swaps the picture, and later calls widen until exactly the full width. One
// further call then finds nothing to do and reports the end.
int StretchAnimStep(Entity* entity, ApplyBlock& block, EntityManager& world, uint32_t)
{
    if (!entity)
        return 1;
    const int32_t width = entity->GetWidth(), full = block.a[0], step = block.a[1];
    if (block.counter == 0) {
        if (width > 1) {
            if (width - step < 1)
                entity->SetSize(1, entity->GetHeight());
            else
                entity->ResizeBy(-step, 0);
        } else {
            block.counter = 1;
            ImageEntity::SetPicture(world, *entity, uint32_t(block.a[2]), block.a[3], block.a[4], block.a[5],
                                    block.a[6], uint32_t(block.a[7]), ImageEntity::GetTint(*entity));
        }
        entity->Redraw();
        return 0;
    }
    if (width >= full)
        return 1;
    if (width + step > full)
        entity->SetSize(full, entity->GetHeight());
    else
        entity->ResizeBy(step, 0);
    entity->Redraw();
    return 0;
}

int MoveAnimStep(Entity* entity, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!entity)
        return 1;
    int32_t x = entity->GetX(), y = entity->GetY();
    const int32_t tx = block.targetX, ty = block.targetY;
    if (x == tx && y == ty)
        return 1;
    // Only whole pixels are moved and the fraction is kept: a budget of 3.7 moves 3 and carries
    // 0.7 over, so slow speeds still add up to movement.
    float budget = WordFloat(block, 8);
    if (budget >= 1.0f) {
        const int32_t n = int32_t(budget);
        if (x == tx) {
            y = std::abs(y - ty) > n ? Toward(y, ty, n) : ty;
            if (y == ty)
                x = tx;
        } else if (y == ty && std::abs(x - tx) > n) {
            x = Toward(x, tx, n);
        } else {
            // Handles slanted paths, and also a level path with at most n pixels left, which lands
            // on the target. With 30 and 40 pixels to go the distance is 50, so n = 10 moves 6 and
            // 8.
            const double dx = double(tx - x), dy = double(ty - y);
            const int32_t d = int32_t(std::sqrt(dx * dx + dy * dy));
            if (n < d) {
                x += RoundHalfAway(dx * n / d);
                y += RoundHalfAway(dy * n / d);
            } else {
                x = tx;
                y = ty;
            }
        }
        entity->MoveTo(x, y);
        entity->Redraw();
        budget -= float(n);
    }
    // The speed builds up: each factor grows by the one after it.
    float w[8];
    for (int i = 0; i < 8; ++i)
        w[i] = WordFloat(block, i);
    // Works from the last factor back to the speed, so each product uses the factor already grown
    // in this call. With words 7 and 6 at 2 and words 5, 4 and 0 at 1, word 6 becomes 4 and so do
    // words 5, 4 and 0. A zero switches its stage off.
    if (w[6] != 0.0f && w[7] != 0.0f)
        w[6] = w[7] * w[6];
    if (w[5] != 0.0f && w[6] != 0.0f)
        w[5] = w[6] * w[5];
    if (w[4] != 0.0f && w[5] != 0.0f)
        w[4] = w[5] * w[4];
    if (w[4] != 0.0f)
        w[0] = w[4] * w[0];
    if (w[3] != 0.0f)
        w[0] = w[0] + w[3];
    // Zero means no limit. The lower limit is applied last and wins if the two contradict each
    // other.
    if (w[2] != 0.0f && w[0] > w[2])
        w[0] = w[2];
    if (w[1] != 0.0f && w[0] < w[1])
        w[0] = w[1];
    for (int i = 0; i < 8; ++i)
        SetWordFloat(block, i, w[i]);
    // The speed earned now is spent by the next call; the first call moves only what word 8 held
    // at the start.
    SetWordFloat(block, 8, budget + w[0]);
    return 0;
}

// Returns 0 on every path, even without an entity, so the flash runs until something else removes
// it.
int ColorFlashStep(Entity* entity, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!entity)
        return 0;
    const COLORREF old = COLORREF(block.a[2] & 0xff) << 16 | COLORREF(block.a[1] & 0xff) << 8 |
                         COLORREF(block.a[0] & 0xff);
    const int low = std::rand() % 256;
    const int middle = std::rand() % 256;
    const int high = std::rand() % 256;
    const COLORREF next = COLORREF(high) << 16 | COLORREF(middle) << 8 | COLORREF(low);
    // These two colours are skipped for this call. The words stay untouched and still name the
    // colour the letters have.
    if (next == 0xff00ff || next == 0xffffff)
        return 0;
    TextEntity::ReplaceColour(*entity, old, next);
    // The words must follow the drawn colour, or the next ReplaceColour would look for one that is
    // no longer there.
    block.a[0] = low;
    block.a[1] = middle;
    block.a[2] = high;
    entity->Redraw();
    return 0;
}
