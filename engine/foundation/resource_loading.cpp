// Loading a record's data: pictures, palettes, scripts and raw bytes.
#include <cstring>
#include <memory>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/file_read.h"
#include "engine/foundation/picture_decoder.h"
#include "engine/foundation/pps_decoder.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/script_loader.h"
#include "engine/script/script_value.h"

// Picks the loader by type hash. True does not promise data: an unreadable raw file also gives
// true, with data left null, so its callers do not end the process over it. Pictures, scripts and
// palettes give false when they fail.
bool ResourceManager::LoadRecord(ResourceRecord& record)
{
    bool ok = true;
    bool keepsData = true;
    if (record.data) {
        ok = true;
    } else if (record.typeHash == kTypeHashImage) {
        ok = LoadPicture(record) != 0;
    } else if (record.typeHash == kTypeHashScript) {
        keepsData = false;
        ok = false;
        // Without a script engine ok stays false, so the engine has to be set before a script
        // record is first accessed.
        if (scriptEngine_) {
            DWORD length = record.length;
            std::unique_ptr<char[]> bytes(ReadResourceBytes(record.path.c_str(), record.flags, record.offset, &length));
            if (bytes)
                ok = scriptEngine_->LoadScripts(ScriptValue::FromText(std::string_view(bytes.get(), length))) != -1;
        }
    } else if (record.typeHash == kTypeHashQuad) {
        keepsData = false;
        ok = LoadPaletteResource(record);
    } else {
        // Raw bytes; a file that cannot be read leaves the data empty and is
        // tried again on the next access.
        DWORD length = record.length;
        record.data = ReadResourceBytes(record.path.c_str(), record.flags, record.offset, &length);
        // A length of 0 is replaced by the real byte count, and unloading keeps that count.
        if (record.data)
            record.length = length;
    }
    // Loaded once: later accesses do not read the file again. (A palette or
    // script keeps no data, so only the flag tells.)
    if (ok && (record.data || !keepsData))
        record.flags |= kResLoadNow;
    return ok;
}

// Once the file is open, the wanted range is checked against its size before memory is taken. A
// bad range, a failed allocation and a short read all meet at the same exit below, which logs and
// returns null with *length unchanged. On success the caller owns the buffer and frees it with
// delete[].
char* ResourceManager::ReadResourceBytes(const char* path, DWORD, DWORD offset, DWORD* length)
{
    std::FILE* file = OpenEngineFile(path, "rb");
    if (!file) {
        LogFileOpenFailed(path);
        return nullptr;
    }
    std::unique_ptr<char[]> data;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    DWORD want = length ? *length : 0;
    // An offset equal to the size is accepted: with want 0 the result is an empty read, a buffer
    // holding just the closing zero.
    bool fits = size >= 0 && static_cast<unsigned long>(size) >= offset;
    if (fits && want == 0)
        want = static_cast<DWORD>(static_cast<unsigned long>(size) - offset);
    // The earlier fits test guards the subtraction from wrapping. With size 100 and offset 40, a
    // want of 0 has become 60, and a want of 61 is refused. The upper bound keeps want + 1 from
    // wrapping where size_t has 32 bits.
    fits = fits && static_cast<unsigned long>(size) - offset >= want && want < 0xffffffffu;
    if (fits) {
        data.reset(new (std::nothrow) char[std::size_t{want} + 1]);
        // The allocation does not throw, so data is tested for null before anything is read into
        // it.
        fits = data && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(data.get(), 1, want, file) == want;
    }
    // Closed before the result is judged, so success and failure both give the handle back.
    std::fclose(file);
    if (!fits) {
        LogFileOpenFailed(path);
        return nullptr;
    }
    data[want] = 0;
    if (length)
        *length = want;
    return data.release();
}

// Three routes lead to a decoded picture: a .pps record is read and decoded here, another format
// with a nonzero length is read into memory first, and one with length 0 is decoded by path. The
// last route does not use offset, so a picture of another format inside a larger file needs its
// length set.
int ResourceManager::LoadPicture(ResourceRecord& record)
{
    auto image = std::make_unique<ImageData>();
    image->resId = record.primaryKey;
    image->colourKey = kDefaultColourKey;
    image->flags = kImageTransparent;
    int ok = 0;
    if (record.extensionHash == kExtensionHashPps) {
        DWORD length = record.length;
        std::unique_ptr<char[]> bytes(ReadResourceBytes(record.path.c_str(), record.flags, record.offset, &length));
        // No log line is needed here, because ReadResourceBytes and DecodePpsPicture each log
        // their own failures.
        ok = bytes && DecodePpsPicture(reinterpret_cast<const BYTE*>(bytes.get()), length, *image, record.path.c_str());
    } else if (record.length != 0) {
        DWORD length = record.length;
        std::unique_ptr<char[]> bytes(ReadResourceBytes(record.path.c_str(), record.flags, record.offset, &length));
        ok = bytes && DecodePictureMemory(reinterpret_cast<const BYTE*>(bytes.get()), length,
                                          ExtensionFromHash(record.extensionHash), *image);
        if (!ok)
            WriteGameLog("资源包图片%u,%u,%u加载失败!", record.primaryKey, record.secondKey, record.thirdKey);
    } else {
        char extension[260];
        GetFileExtLower(record.path.c_str(), extension);
        ok = DecodePictureFile(record.path.c_str(), extension, *image);
        if (!ok)
            WriteGameLog("图片%s加载失败!", record.path.c_str());
    }
    // Only a whole picture becomes the record's data.
    if (ok)
        record.data = image.release();
    return ok;
}

int ResourceManager::DecodePpsPicture(const BYTE* bytes, std::size_t size, ImageData& image, const char* path)
{
    if (!bytes)
        return 0;
    // Decoding goes into a copy, which carries over the resId that DecodePps does not fill. The
    // caller's image is assigned only after the palette check, so a refusal leaves it as it was.
    ImageData decoded = image;
    std::string paletteName, error;
    if (!DecodePps(bytes, size, decoded, &paletteName, &error)) {
        WriteGameLog("pps:文件%s已损坏(%s),未载入", path ? path : "", error.c_str());
        return 0;
    }
    if (decoded.flags & kImageGlobalPalette) {
        QuadPalette* palette = FindPalette(paletteName.c_str());
        // The palette may be larger than the picture needs but not smaller: 256 entries serve a
        // 16-colour picture, while 8 do not. Both texts take exactly one %s, the palette name,
        // because they share one log call.
        const char* problem = !palette                             ? "pps:结构加载错误,全局调色板%s未在内存中!"
                              : palette->count < decoded.colourCount ? "pps:结构加载错误,全局调色板%s长度不匹配!"
                                                                    : nullptr;
        if (problem) {
            WriteGameLog(problem, paletteName.c_str());
            // Decoding has already succeeded at this point, so the decoded picture must be
            // released before it is dropped.
            FreeImageData(decoded);
            return 0;
        }
        // Borrowed: the palette map keeps the colours until the last release.
        decoded.palette = palette->colours;
    }
    image = decoded;
    return 1;
}

// The palette stays owned by the map. Adding others does not move it, so the pointer holds until
// the palettes are cleared.
QuadPalette* ResourceManager::FindPalette(const char* name)
{
    auto found = palettes_.find(name ? name : "");
    return found == palettes_.end() ? nullptr : found->second.get();
}

QuadPalette* ResourceManager::LoadPaletteFile(const char* file, int pathMode)
{
    char path[260];
    if (pathMode == 1)
        MakeBasePath(path, file);
    else
        std::snprintf(path, sizeof path, "%s", file ? file : "");
    auto palette = std::make_unique<QuadPalette>();
    // A file that cannot be read or is broken is logged and stores nothing.
    if (!palette->LoadFile(path))
        return nullptr;
    // The key is the name stored inside the file, not the file name, since .pps pictures ask for
    // their palette by that name.
    std::string name = palette->name;
    auto [at, inserted] = palettes_.emplace(name, std::move(palette));
    return at->second.get();  // a palette of that name already stored stays
}

bool ResourceManager::LoadPaletteResource(ResourceRecord& record)
{
    DWORD length = record.length;
    std::unique_ptr<char[]> bytes(ReadResourceBytes(record.path.c_str(), record.flags, record.offset, &length));
    if (!bytes)
        return false;
    auto palette = std::make_unique<QuadPalette>();
    std::string error;
    if (!palette->LoadMemory(reinterpret_cast<const BYTE*>(bytes.get()), length, &error)) {
        WriteGameLog("quad:调色板文件%s已损坏(%s),未载入", record.path.c_str(), error.c_str());
        return false;
    }
    std::string name = palette->name;
    // When the name is already stored, the first palette stays, so pictures that borrowed its
    // colours keep valid pointers, and the record still counts as loaded. Unloading the record
    // later does not take the palette out of the map.
    palettes_.emplace(name, std::move(palette));
    return true;
}
