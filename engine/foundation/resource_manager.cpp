/*
 * Registers files as named records, finds them again by three hashes of the name and loads their
 * data on first access. Registration stores a record under the first free hash, which becomes its
 * id. Access by id or name goes through LoadOnDemand, which calls the loader unless the loaded
 * flag is set. Unloading frees the data and clears that flag but keeps the record, so the next
 * access loads again; removal drops the record too. The registry owns the data, so pointers to it
 * end with an unload, a removal or the last release.
 */
#include "engine/foundation/resource_manager.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/engine_text.h"
#include "engine/foundation/name_hash.h"
#include "platform/gui/message_box.h"

namespace {

constexpr std::size_t kTextLimit = 259;

// With its closing zero the cut text fits the 260-byte path buffers used here.
std::string Cut(const std::string& text) { return text.size() > kTextLimit ? text.substr(0, kTextLimit) : text; }

// Extension, type text: the pairs the registry knows, in the order entered.
constexpr const char* kExtensionTypes[][2] = {
    {".pps", ".imge"},   {".png", ".imge"},   {".jpg", ".imge"},    {".gif", ".imge"},  {".bmp", ".imge"},
    {".mng", ".imge"},   {".ico", ".imge"},   {".tga", ".imge"},    {".tif", ".imge"},  {".pcx", ".imge"},
    {".wbmp", ".imge"},  {".wmf", ".imge"},   {".mp3", ".sound"},   {".wav", ".sound"}, {".ogg", ".sound"},
    {".mid", ".sound"},  {".txt", ".text"},   {".doc", ".text"},    {".ini", ".ini"},   {".qni", ".ini"},
    {".avi", ".vedio"},  {".rm", ".vedio"},   {".rmvb", ".vedio"},  {".mpeg", ".vedio"}, {".qns", ".script"},
    {".lua", ".script"}, {".swf", ".flash"},  {".flv", ".flash"},   {".htm", ".http"},  {".asp", ".http"},
    {".html", ".http"},  {".aspx", ".http"},  {".jsp", ".http"},    {".php", ".http"},  {".cgi", ".http"},
};

}  // namespace

ResourceKey MakeResourceKey(const char* fullName) { return {HashRS(fullName), HashJS(fullName), Hash31(fullName)}; }

ResourceManager& ResourceManager::Instance()
{
    static ResourceManager manager;
    return manager;
}

ResourceManager::ResourceManager() : baseDir_(GetModuleDir())
{
    for (const auto& pair : kExtensionTypes)
        extensionTypes_.emplace(HashRS(pair[0]), HashRS(pair[1]));  // a second entry keeps the first type
    textRenderer_.Init();
    timerCapacity_ = 10;
    // Taken with calloc, so the destructor has to give it back with free, not delete[].
    timerIds_ = static_cast<DWORD*>(std::calloc(static_cast<std::size_t>(timerCapacity_), sizeof(DWORD)));
}

ResourceManager::~ResourceManager()
{
    // At process exit: free what the records and blocks still hold.
    UnloadEverything();
    std::free(timerIds_);
}

int ResourceManager::AddRef() { return ++refCount_; }

// A call with a count of 0 or 1 does the full cleanup, and the count never goes below 0. The
// object itself lives on and can be used again.
void ResourceManager::Release()
{
    if (refCount_ > 1) {
        --refCount_;
        return;
    }
    refCount_ = 0;
    UnloadEverything();
    FreeBass();
}

void ResourceManager::UnloadEverything()
{
    ClearTimerIds();
    // Records go before the palettes, because pictures may hold pointers into a palette's colours.
    for (auto& [id, record] : records_)
        unload_(record);
    records_.clear();
    palettes_.clear();
    ForgetCursors();
    FreeAllMemRes();
}

void ResourceManager::SetBaseDir(const char* dir) { baseDir_ = Cut(dir ? dir : ""); }

// The buffer at out must hold 260 bytes.
void ResourceManager::MakeBasePath(char* out, const char* file) const
{
    std::string name = file ? file : "";
    LowerAscii(name.data());
    // No separator is put between the parts, so the base directory has to end with one: "data" and
    // "a.pps" would give "dataa.pps".
    std::string path = Cut(baseDir_ + name);
    std::memcpy(out, path.c_str(), path.size() + 1);
}

DWORD ResourceManager::RegisterFile(const char* file, const char* stem, const char* type, BOOL loadNow, int pathMode)
{
    char extension[260];
    char ownStem[260];
    GetFileExtLower(file ? file : "", extension);
    if (!stem) {
        GetFileStem(file ? file : "", ownStem);
        stem = ownStem;
    }
    // The type text brings its own dot: stem "hero" and type ".imge" give "hero.imge", the name
    // FindImageId builds for "hero".
    std::string fullName = Cut(std::string(stem) + (type ? type : ""));
    char path[260];
    if (pathMode == 1)
        MakeBasePath(path, file);
    else
        std::snprintf(path, sizeof path, "%s", file ? file : "");
    ResourceKey key = MakeResourceKey(fullName.c_str());
    return RegisterResource(key.k1, key.k2, key.k3, path, loadNow ? kResLoadNow : 0, HashRS(type ? type : ""),
                            HashRS(extension), 0, 0);
}

// All three hashes must agree, so another name that shares just the primary key is not taken for
// this one. Only rotations are tried, so callers must keep the order that MakeResourceKey gives.
ResourceRecord* ResourceManager::FindByKeys(const ResourceKey& key)
{
    const DWORD rotations[3][3] = {{key.k1, key.k2, key.k3}, {key.k2, key.k3, key.k1}, {key.k3, key.k1, key.k2}};
    for (const auto& r : rotations) {
        auto found = records_.find(r[0]);
        if (found != records_.end() && found->second.secondKey == r[1] && found->second.thirdKey == r[2])
            return &found->second;
    }
    return nullptr;
}

DWORD ResourceManager::RegisterResource(DWORD k1, DWORD k2, DWORD k3, const char* path, DWORD flags, DWORD typeHash,
                                        DWORD extensionHash, DWORD offset, DWORD length)
{
    // The same name registered before, under whichever rotation it got:
    // release it first, so that nothing points at its data any more and a
    // lookup finds the new record.
    if (ResourceRecord* old = FindByKeys({k1, k2, k3}))
        RemoveResource(old->primaryKey);
    auto taken = [&](DWORD k) { return records_.count(k) != 0; };
    ResourceRecord record;
    // The three keys are rotated together, in the order FindByKeys compares. With keys 5, 7, 9 and
    // 5 taken by another name, the record is stored as 7, 9, 5 and its id is 7.
    if (!taken(k1))
        record.primaryKey = k1, record.secondKey = k2, record.thirdKey = k3;
    else if (!taken(k2))
        record.primaryKey = k2, record.secondKey = k3, record.thirdKey = k1;
    else if (!taken(k3))
        record.primaryKey = k3, record.secondKey = k1, record.thirdKey = k2;
    else {
        char text[512];
        std::snprintf(text, sizeof text, "资源名哈希冲突%s,%u,%u,%u", path ? path : "", k1, k2, k3);
        WriteGameLog("%s", text);
        // This call does not return, so past this point the record has a key that is free in the
        // map.
        FatalMissing(text);
    }
    record.extensionHash = extensionHash;
    record.typeHash = typeHash;
    record.flags = flags;
    record.path = Cut(path ? path : "");
    record.offset = offset;
    record.length = length;
    // LoadRecord goes by data, not by the flag, so the flag set just above does not stop the load.
    if ((flags & kResLoadNow) && !LoadRecord(record))
        FatalMissing(record.path.c_str());
    DWORD id = record.primaryKey;
    records_.emplace(id, std::move(record));
    return id;
}

// Only searches and loads nothing; 0 stands for a null or unknown name. The const_cast is needed
// because FindByKeys hands out a writable record, but nothing is changed through it here.
DWORD ResourceManager::FindResId(const char* fullName) const
{
    if (!fullName)
        return 0;
    ResourceRecord* record = const_cast<ResourceManager*>(this)->FindByKeys(MakeResourceKey(fullName));
    return record ? record->primaryKey : 0;
}

DWORD ResourceManager::FindImageId(const char* stem) const
{
    return FindResId((std::string(stem ? stem : "") + ".imge").c_str());
}

// Null passes through, so callers can hand over a failed search as it is. A false from LoadRecord
// ends the process, so a record that comes back has not failed to load as a picture, script or
// palette.
ResourceRecord* ResourceManager::LoadOnDemand(ResourceRecord* record)
{
    if (!record || (record->flags & kResLoadNow))
        return record;
    if (!LoadRecord(*record))
        FatalMissing(record->path.c_str());
    return record;
}

ResourceRecord* ResourceManager::GetRecord(DWORD id)
{
    auto found = records_.find(id);
    return LoadOnDemand(found == records_.end() ? nullptr : &found->second);
}

ResourceRecord* ResourceManager::GetRecordByName(const char* fullName)
{
    if (!fullName)
        return nullptr;
    // Held over both the search and the load, so two threads asking for the same name do not load
    // it twice.
    CriticalLockGuard guard(nameLock_);
    return LoadOnDemand(FindByKeys(MakeResourceKey(fullName)));
}

// Null can mean an unknown id, a raw file that could not be read, or a script or palette, which
// keeps no data in its record.
void* ResourceManager::GetResData(DWORD id)
{
    ResourceRecord* record = GetRecord(id);
    return record ? record->data : nullptr;
}

void* ResourceManager::GetResDataByName(const char* fullName)
{
    ResourceRecord* record = GetRecordByName(fullName);
    return record ? record->data : nullptr;
}

ImageData* ResourceManager::GetImageByName(const char* stem)
{
    // The cast relies on names ending in ".imge" being registered with the picture type hash.
    // RegisterFile derives both from the same text; callers of RegisterResource must keep them
    // matched.
    return static_cast<ImageData*>(GetResDataByName((std::string(stem ? stem : "") + ".imge").c_str()));
}

void ResourceManager::UnloadResource(DWORD id)
{
    auto found = records_.find(id);
    if (found != records_.end())
        unload_(found->second);
}

void ResourceManager::RemoveResource(DWORD id)
{
    auto found = records_.find(id);
    if (found == records_.end())
        return;
    // The record has no destructor that frees data, so erasing it without this call would leak the
    // data.
    unload_(found->second);
    records_.erase(found);
}

void ResourceManager::DefaultUnload(ResourceRecord& record)
{
    if (record.data) {
        // The type hash decides how the memory is given back: pictures were made with new, raw
        // buffers with new[]. Changing typeHash while data is held would pair the wrong delete.
        if (record.typeHash == kTypeHashImage) {
            auto* image = static_cast<ImageData*>(record.data);
            FreeImageData(*image);
            delete image;
        } else {
            delete[] static_cast<char*>(record.data);
        }
    }
    record.data = nullptr;
    // LoadOnDemand loads again only with this flag cleared. Path, offset and length stay for that
    // reload.
    record.flags &= ~kResLoadNow;
}

void ResourceManager::FatalMissing(const char* text)
{
    WriteGameLog("资源载入错误:%s未找到", text);
    char message[600];
    std::snprintf(message, sizeof message, "资源:%s未能正确的载入,请重新下载游戏!", text);
    MessageBox(nullptr, message, nullptr, MB_OK);
    // Must follow the last use of text, which may point into a record's path that this call
    // destroys. If other references remain, only the count drops here, and the destructor run by
    // exit does the unloading.
    Release();
    // A missing resource is a failed start: say so to whoever started us.
    std::exit(1);
}
