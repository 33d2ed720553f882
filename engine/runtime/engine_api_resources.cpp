// The engine API's resources: the resource folder, picture packages with
// their colour keys, whole folders of packages, palettes, cursors, image
// references, managed memory, and pictures drawn into text entities.
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/quad_palette.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace {

// Reaches packages, palettes, cursors and managed memory through the one shared ResourceManager.
// Registering a picture yields an id, and PictureRecord turns an id back into picture data or
// null, which the colour key, the image references and the drawing all build on. The registry's
// base folder is shared state: SetResourceFolder leaves it changed for later loads, while
// LoadFolderPackages changes it for one pass and puts it back.
ResourceManager& Registry() { return ResourceManager::Instance(); }

// The picture record of an image resource; null for any other id.
ImageData* PictureRecord(uint32_t id)
{
    ResourceRecord* record = id ? Registry().GetRecord(id) : nullptr;
    // The record's data has no type of its own, so the type hash must match before the cast.
    return record && record->typeHash == kTypeHashImage ? static_cast<ImageData*>(record->data) : nullptr;
}

// The picture made transparent where it has the key colour; pixels that
// were not drawn elsewhere become drawn.
void ApplyColourKey(ImageData& image, COLORREF key)
{
    image.flags |= kImageTransparent;
    if (IsPaletted(image)) {
        if (!image.palette)
            return;
        QuadPalette palette;
        palette.Set(image.palette, image.colourCount, "");
        // The nearest palette entry is taken, so the key need not be in the palette exactly; every
        // pixel with that index then counts as the key.
        const int index = palette.FindNearest(key);
        image.colourKey = DWORD(index);
        // Without alpha bytes there is nothing to rewrite in the pixels, and the stored index
        // alone marks the key.
        if (!(image.flags & kImageAlpha))
            return;
        // Pixels are pairs of index and alpha. The test on i + 1 keeps a leftover odd byte from
        // being read as a pair.
        for (DWORD i = 0; i + 1 < image.bufferSize; i += 2) {
            BYTE& alpha = image.pixels[i + 1];
            if (image.pixels[i] == index)
                alpha = 0;
            else if (alpha == 0)
                alpha = 255;
        }
        return;
    }
    image.flags |= kImageAlpha;
    image.colourKey = key;
    // Only whole pixels are visited: a buffer of 10 bytes gives i = 0 and 4, and the last two
    // bytes are left alone.
    for (DWORD i = 0; i + 3 < image.bufferSize; i += 4) {
        BYTE* p = image.pixels + i;  // blue, green, red, alpha
        // A COLORREF has red in its lowest byte, the reverse of the pixel order. Blue 0x10, green
        // 0x20 and red 0x30 give 0x102030.
        const COLORREF colour = COLORREF(p[2]) | COLORREF(p[1]) << 8 | COLORREF(p[0]) << 16;
        // The match is exact here, unlike the palette case. Partly transparent pixels of other
        // colours keep their alpha; only 0 is raised to 255.
        if (colour == key)
            p[3] = 0;
        else if (p[3] == 0)
            p[3] = 255;
    }
}

ImageRef RefOf(uint32_t id, const ImageData* image, int32_t frame)
{
    if (!id || !image)
        return ImageRef{};
    // A frame count of 0 is taken as 1, which also keeps the remainder below from dividing by
    // zero.
    const int32_t frames = image->frameCount ? image->frameCount : 1;
    // Wraps the frame in both directions: with 4 frames, 5 gives 1, and -1 gives (-1 + 4) % 4 = 3.
    const int32_t n = ((frame % frames) + frames) % frames;
    // The sixth word stays 0: a pixel address does not fit a word, and
    // nothing reads it.
    return ImageRef{id, 0, n * int32_t(image->height), int32_t(image->width), int32_t(image->height), 0};
}

// A file name that ends in ".pps" in any case.
bool IsPackageName(const std::string& name)
{
    // The length test keeps the pointer inside the name and rejects a file called just ".pps".
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".pps") == 0;
}

}  // namespace

// A null subfolder selects the module's own folder. The result is 1 in every case; whether the
// folder exists is not tested.
int ZuzoZizoSystem::SetResourceFolder(const char* subFolder)
{
    const std::string base = std::string(GetModuleDir()) + (subFolder ? subFolder : "") + "\\";
    Registry().SetBaseDir(base.c_str());
    return 1;
}

uint32_t ZuzoZizoSystem::LoadImagePackage(const char* file, int32_t loadNow, const char* name, COLORREF colourKey,
                                          int pathMode)
{
    const uint32_t id = Registry().RegisterFile(file, name, ".imge", loadNow, pathMode);
    if (!id || colourKey == kDefaultColourKey)
        return id;
    // The key is applied to the registered picture itself, so every user of this id sees the
    // change. If the id has no picture record, the id is still returned and no key is set.
    if (ImageData* image = PictureRecord(id))
        ApplyColourKey(*image, colourKey);
    return id;
}

uint32_t ZuzoZizoSystem::RegisterImage(const char* file, const char* name, uint32_t /*unused*/, int pathMode)
{
    char stem[260];
    if (!name) {
        GetFileStem(file ? file : "", stem);
        name = stem;
    }
    // A name that is already registered gives the existing id, and the file is not registered
    // again.
    if (const uint32_t id = Registry().FindImageId(name))
        return id;
    return Registry().RegisterFile(file, name, ".imge", TRUE, pathMode);
}

void ZuzoZizoSystem::LoadFolderPackages(const char* folder, int32_t loadNow)
{
    // Kept as a copy, because SetResourceFolder below replaces the registry's folder.
    const std::string savedBase = Registry().GetBaseDir();
    std::string dir = std::string(GetModuleDir()) + (folder ? folder : "");
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    // The registry must point at the same folder that is walked below, since packages are loaded
    // by their bare file names.
    SetResourceFolder(folder);
    std::error_code error;
    const std::filesystem::path native = platform::FindFileNoCase(platform::NativePath(dir.c_str()));
    // The error code versions are used so that a missing or unreadable folder ends the loop
    // without an exception, and the base folder is still restored.
    for (std::filesystem::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            continue;
        // File names are converted from UTF-8 to GBK before they are compared or registered.
        const std::string name = platform::Utf8ToGbk(it->path().filename().string());
        if (!IsPackageName(name))
            continue;
        char stem[260];
        GetFileStem(name.c_str(), stem);
        // A package registered before (by name or by an earlier pass) stays
        // as it is: registering it again would free pixels still in use.
        if (Registry().FindImageId(stem))
            continue;
        // The name is rebuilt with a lower-case ending, so "Hero.PPS" is requested as "Hero.pps".
        LoadImagePackage((std::string(stem) + ".pps").c_str(), loadNow, nullptr, kDefaultColourKey, 1);
    }
    Registry().SetBaseDir(savedBase.c_str());
}

int ZuzoZizoSystem::LoadPalette(const char* file, int pathMode)
{
    return Registry().LoadPaletteFile(file, pathMode) ? 1 : 0;
}

void ZuzoZizoSystem::LoadCursorFile(const char* file, const char* name, int pathMode)
{
    char stem[260];
    // An empty name is replaced by the file's stem too, whereas RegisterImage replaces only a null
    // one.
    if (!name || !*name) {
        GetFileStem(file ? file : "", stem);
        name = stem;
    }
    Registry().LoadCursorFile(file, name, pathMode);
}

ImageRef ZuzoZizoSystem::GetImageRef(uint32_t imageId, int32_t frame)
{
    return RefOf(imageId, PictureRecord(imageId), frame);
}

ImageRef ZuzoZizoSystem::GetImageRefByName(const char* name, int32_t frame)
{
    const uint32_t id = Registry().FindImageId(name);
    return RefOf(id, PictureRecord(id), frame);
}

ImageData* ZuzoZizoSystem::GetImageData(uint32_t imageId) { return PictureRecord(imageId); }

MemArray* ZuzoZizoSystem::NewMemArray(int32_t growthStep)
{
    void* block = NewManagedBlock(int32_t(sizeof(MemArray)), nullptr, 0);
    if (!block)
        return nullptr;
    // The block is raw memory, so the array is constructed in place before its growth step is set.
    auto* array = new (block) MemArray{};
    array->growthStep = growthStep;
    return array;
}

void* ZuzoZizoSystem::NewManagedBlock(int32_t size, void (*freeRoutine)(void*), uint32_t /*unused*/)
{
    return Registry().NewMemRes(size, freeRoutine);
}

TextRenderer* ZuzoZizoSystem::GetTextRenderer() { return &Registry().GetTextRenderer(); }

ScriptLoader* ZuzoZizoSystem::GetScriptEngine() { return Registry().GetScriptEngine(); }

// Turns the top left corner into a centre: left 10 with width 40 gives x 30. Odd sizes round down,
// so width 5 adds 2.
int ZuzoZizoSystem::DrawImageOnEntity(int32_t entityId, int32_t left, int32_t top, int32_t width, int32_t height,
                                      uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                      int32_t sourceHeight, uint32_t unused, double angle, double alpha,
                                      COLORREF tint, uint32_t unused2)
{
    return DrawImageOnEntityCentred(entityId, left + width / 2, top + height / 2, width, height, imageId, sourceX,
                                    sourceY, sourceWidth, sourceHeight, unused, angle, alpha, tint, unused2);
}

int ZuzoZizoSystem::DrawImageOnEntityCentred(int32_t entityId, int32_t x, int32_t y, int32_t width,
                                             int32_t height, uint32_t imageId, int32_t sourceX, int32_t sourceY,
                                             int32_t sourceWidth, int32_t sourceHeight, uint32_t /*unused*/,
                                             double angle, double alpha, COLORREF tint, uint32_t /*unused2*/)
{
    Entity* entity = FindEntity(entityId);
    if (!entity) {
        WriteGameLog("画平面错误,目标不存在!");
        return 0;
    }
    TextCanvas* canvas = TextEntity::Canvas(*entity);
    // The picture is looked up only if the entity has a canvas; if either is missing the result is
    // 0, without a log entry.
    const ImageData* picture = canvas ? PictureRecord(imageId) : nullptr;
    if (!picture)
        return 0;
    // A size of 0 means the size of the source rectangle, so that side is drawn unscaled.
    if (width == 0)
        width = sourceWidth;
    if (height == 0)
        height = sourceHeight;
    return TextEntity::BlitCentred(*canvas, *picture, x, y, width, height, sourceX, sourceY, sourceWidth,
                                   sourceHeight, angle, alpha, tint)
               ? kEngineDone
               : 0;
}
