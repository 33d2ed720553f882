// What a drawable shows: the picture descriptor of its entity and the
// payloads of the picture kinds, as far as the screen reads them. The
// entities that own and fill these records live above the foundation.
#pragma once
#include <cstdint>

#include "engine/foundation/blend_ops.h"
#include "engine/foundation/block_pool.h"
#include "platform/base/win_types.h"

// Kind codes of PictureDescriptor::kind.
enum : uint32_t {
    kPictureNone = 0,
    kPictureImage = 1,
    kPictureFrameSet = 16,
    kPicturePointSet = 256,
    kPictureItemList = 512,
    kPictureBorrowed = 1024,
    kPictureText = 4096,
    kPictureParticles = 0x10000,
};

struct PictureDescriptor {
    uint32_t kind = kPictureNone;
    uint32_t resource = 0;  // the picture resource shown
    uint32_t payloadSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    void* payload = nullptr;
    uint32_t mode = 0;  // the tint for images, 2 for point sets, item lists and particles
};

struct ImageData;

// Kind 1: a rectangle of an image resource. The screen looks the image up by
// its id whenever it draws, so an unloaded picture is never read.
struct ImagePayload {
    uint32_t imageId = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    COLORREF tint = 0xff00ff;
    uint16_t frame = 0;
    const ImageData* image = nullptr;  // as looked up when the image was set
};

// Kind 16: a played frame sequence.
struct FrameSequenceFrame {
    uint32_t picture = 0;  // image id
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t duration = 0;  // ms
};

struct FrameSequence {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    FrameSequenceFrame* frames = nullptr;
    int32_t frameCount = 0;
    int32_t total = 0;  // ms, the sum of the durations
    int32_t repeat = 0;
    FrameSequence* next = nullptr;
};

// Play flag 0x2: the screen advances the player to the frame time whenever it draws it.
constexpr uint32_t kPlayAdvancedByScreen = 0x2;

struct FrameSequencePlayer {
    int32_t playing = 0;
    FrameSequence* sequence = nullptr;
    uint32_t start = 0;
    int32_t frameIndex = 0;
    int32_t consumed = 0;
    int32_t loopsLeft = 0;
    uint32_t picture = 0;  // the current frame for drawing
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    double speed = 1.0;
    uint32_t playFlags = 0;
};

// Kind 1024: another drawable shown once more.
struct BorrowedPayload {
    int32_t drawable = 0;
    int32_t layer = 0;
};

// Kind 4096: the pixel part of a text entity's canvas, first in its record.
struct TextCanvasSurface {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
    uint32_t bufferSize = 0;  // bytes; nonzero when the canvas owns the pixels
    int32_t reserved = 0;
    COLORREF background = 0;
    COLORREF colourKey = 0xff00ff;
    COLORREF tint = 0xff00ff;  // the whole canvas is tinted with it when drawn
};

// Kind 256: coloured points (PointRecord, from blend_ops.h) kept in a pool.
struct PointSetPayload {
    BlockPool pool;
    PointRecord* points = nullptr;
    int32_t spare[7] = {};
};

// Kind 0x10000: one small picture drawn once per particle.
struct ParticleRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t word0 = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t word1 = 0;
    double angle = 0.0;  // degrees; truncated to whole degrees when drawn
    double opacity = 1.0;
    int32_t words[4] = {};
    int32_t life = 0;
    int32_t word2 = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t random = 0;
    ParticleRecord* next = nullptr;
};

struct ParticlePayload;
using ParticleMaker = ParticleRecord* (*)(ParticlePayload& payload);
using ParticleStep = int (*)(ParticleRecord& particle);

struct ParticlePayload {
    int32_t word0 = 0;
    int32_t width = 0;  // of the particle picture
    int32_t height = 0;
    int32_t word1 = 0;
    uint32_t* pixels = nullptr;  // width x height 32-bit pixels
    ParticleRecord* particles = nullptr;
    void* spare = nullptr;
    void* buffer = nullptr;
    ParticleMaker maker = nullptr;
    ParticleStep step = nullptr;
    int32_t words[3] = {};
    int32_t limit = 10000;
    uint32_t created = 0;  // engine time
    int32_t layer = 0;     // the layer whose coordinates the particles use
    uint32_t imageFlags = 0;  // flag 8: blend by alpha
};
